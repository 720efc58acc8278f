#pragma once

#include "features/practice/scenes/archer_pose.h"

#include <QList>
#include <QString>

#include <utility>

// The shot-sequence animation over one loop, t from 0 to 1 (ten seconds).
class ShotSequenceTimeline
{
public:
    struct StepStart
    {
        double start;
        QString label;
    };

    static const QList<StepStart> &steps();
    // The label of the last step that starts at or before t ("Stance" below 0.1).
    static QString labelAt(double t);
    static ArcherPose poseAt(double t, double seconds);
    static std::pair<QString, ArcherPose> at(double t, double seconds) { return {labelAt(t), poseAt(t, seconds)}; }

    ShotSequenceTimeline() = delete;
};

#pragma once

#include "data/models/form_metric.h"
#include "data/models/pose.h"

#include <QList>
#include <QPair>

#include <stdexcept>

// Raised when a pose cannot be scored: a joint the metrics need is missing, or the
// bow arm's angle is undefined (shoulder or wrist on the elbow). Callers drop that
// photo or frame.
class FormScoringError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The scored form of one pose of an archer at full draw, photographed side-on.
struct FormResult
{
    // Always the six metrics, in the order "Bow arm", "Shoulders level", "Draw elbow",
    // "Head position", "Stance", "Torso lean" (results built by hand may differ).
    QList<FormMetric> metrics;
    // Unrounded measurements, in a fixed key order (see rawKeys()).
    QList<QPair<QString, double>> raw;
    // The joints seen with a score of 0.3 or more, in source-image pixels.
    Landmarks landmarks;
    // Mean score of the joints the metrics used, times 100.
    double confidence = 0;

    // Scores a pose for an experience level ("youth", "beginner", anything else) and
    // handedness (right-handed: the bow is in the left hand). Throws FormScoringError.
    static FormResult from(const Pose &pose, const QString &experience, bool rightHanded);

    // 100 - deviation / tolerance × 40, clamped to 0..100.
    static double score(double deviation, double tolerance);
    // The angle at b between b→a and b→c in degrees; NaN when a ray has zero length.
    static double angle(QPointF a, QPointF b, QPointF c);

    // Mean of the metric scores; NaN for no metrics.
    double overall() const;
    // The raw value of a key, or NaN when absent.
    double rawValue(const QString &key) const;
};

// One metric per name across many frames: the median score (upper middle for an even
// count) with the texts of the frame nearest it.
QList<FormMetric> blendMetrics(const QList<FormResult> &results);

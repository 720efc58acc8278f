/*
 * Describes one loop of the shot animation as overlapping eased windows over t, with the step
 * labels looked up separately by start time.
 */
#include "features/practice/scenes/shot_sequence_timeline.h"

#include <cmath>

const QList<ShotSequenceTimeline::StepStart> &ShotSequenceTimeline::steps()
{
    static const QList<StepStart> starts{
        {0.0, QStringLiteral("Stance")},
        {0.1, QStringLiteral("Set")},
        {0.26, QStringLiteral("Draw")},
        {0.36, QStringLiteral("Anchor")},
        {0.48, QStringLiteral("Transfer & hold")},
        {0.6, QStringLiteral("Aim")},
        {0.7, QStringLiteral("Expansion & release")},
        {0.84, QStringLiteral("Follow-through")},
        {0.95, QStringLiteral("Call the shot")},
    };
    return starts;
}

QString ShotSequenceTimeline::labelAt(double t)
{
    QString label = steps().first().label;
    // Later matches overwrite earlier ones, so the table must stay in ascending order.
    for (const StepStart &step : steps()) {
        if (step.start <= t)
            label = step.label;
    }
    return label;
}

ArcherPose ShotSequenceTimeline::poseAt(double t, double seconds)
{
    // Brings raise, draw and release back to 0 by t = 1, so the loop restarts without a jump.
    const double reset = easeWindow(t, 0.95, 1.0);
    ArcherPose pose;
    pose.raise = easeWindow(t, 0.10, 0.24) * (1 - reset);
    pose.draw = easeWindow(t, 0.26, 0.36) * (1 - reset);
    pose.shake = easeWindow(t, 0.44, 0.50) * (1 - easeWindow(t, 0.69, 0.71));
    pose.release = easeWindow(t, 0.70, 0.80) * (1 - reset);
    // Flight isn't reset; the arrow is hidden from 0.99 instead, before the value returns to 0.
    pose.flight = easeWindow(t, 0.705, 0.80);
    pose.knee = 0.1;
    pose.breath = std::sin(1.1 * seconds);
    pose.arrow = t >= 0.12 && t < 0.99;
    pose.bow = true;
    return pose;
}

/*
 * Splits the frames of a draw into four consecutive phases and scores them, and separately
 * measures how steady the bow wrist stays. drawPhaseRanges() is the single source of the cuts:
 * both the name lookup for a frame and the per-phase scoring go through it, so they agree when
 * given the same frame count and boundaries. The functions keep no state between calls apart from
 * the fixed list of names, whose order must match the order of the ranges.
 */
#include "data/analysis/draw_phases.h"


#include <algorithm>
#include <cmath>

const QStringList &drawPhaseNames()
{
    static const QStringList names{QStringLiteral("Draw start"), QStringLiteral("Mid-draw"), QStringLiteral("Anchor"),
                                   QStringLiteral("Release")};
    return names;
}

std::array<PhaseRange, 4> drawPhaseRanges(int n, const std::optional<QList<int>> &boundaries)
{
    n = std::max(n, 0);
    if (boundaries && boundaries->size() == 3) {
        const int b0 = boundaries->at(0), b1 = boundaries->at(1), b2 = boundaries->at(2);
        // A boundary frame is the last frame of its phase, hence the + 1. With n = 10 and
        // boundaries 2, 5, 7 the ranges are [0,3), [3,6), [6,8), [8,10). Requiring b2 < n - 1
        // leaves at least one frame for the last phase.
        if (0 <= b0 && b0 < b1 && b1 < b2 && b2 < n - 1)
            return {{{0, b0 + 1}, {b0 + 1, b1 + 1}, {b1 + 1, b2 + 1}, {b2 + 1, n}}};
    }
    // Rounding up makes the last phase the short one: n = 10 gives q = 3 and sizes 3, 3, 3, 1.
    // Clamping to n keeps short draws in range: n = 5 gives 2, 2, 1, 0, so the last phase can be
    // empty.
    const int q = (n + 3) / 4;
    std::array<PhaseRange, 4> ranges;
    for (int i = 0; i < 3; ++i)
        ranges[std::size_t(i)] = {std::min(q * i, n), std::min(q * (i + 1), n)};
    ranges[3] = {std::min(3 * q, n), n};
    return ranges;
}

QString phaseNameForFrame(int frameIndex, int frameCount, const std::optional<QList<int>> &boundaries)
{
    const auto ranges = drawPhaseRanges(frameCount, boundaries);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Ranges are contiguous, so the first one ending beyond the frame holds it. A negative
        // index therefore gets the first name, and an index at or past the frame count falls
        // through to the last.
        if (ranges[i].second > frameIndex)
            return drawPhaseNames().at(qsizetype(i));
    }
    return drawPhaseNames().last();
}

QList<DrawPhaseResult> computeDrawPhasesAt(const QList<FormResult> &frames, const std::optional<QList<int>> &boundaries)
{
    const auto ranges = drawPhaseRanges(int(frames.size()), boundaries);
    QList<DrawPhaseResult> phases;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto [first, end] = ranges[i];
        // Empty phases are skipped, so the result can hold fewer than four entries; identify a
        // phase by its name, not by its position.
        if (end <= first)
            continue;
        const QList<FormResult> slice = frames.mid(first, end - first);
        double sum = 0;
        int scored = 0;
        for (const FormResult &frame : slice) {
            const double overall = frame.overall();
            // A frame without a finite overall score would spoil the mean, so it is left out of
            // both sum and count. It still goes into the metric blend below.
            if (std::isfinite(overall)) {
                sum += overall;
                ++scored;
            }
        }
        DrawPhaseResult phase;
        phase.phase = drawPhaseNames().at(qsizetype(i));
        phase.avgScore = scored > 0 ? sum / scored : 0.0;
        phase.metrics = blendMetrics(slice);
        // Frames without metrics leave the phase without a weakest one.
        phase.weakestScore = phase.avgScore;
        for (qsizetype m = 0; m < phase.metrics.size(); ++m) {
            // The first metric always replaces the starting average; otherwise metrics that all
            // score above the average would leave the phase without a weakest name. On a tie the
            // earlier metric stays.
            if (m == 0 || phase.metrics[m].score < phase.weakestScore) {
                phase.weakestMetric = phase.metrics[m].name;
                phase.weakestScore = phase.metrics[m].score;
            }
        }
        phases.append(phase);
    }
    return phases;
}

QList<DrawPhaseResult> computeDrawPhases(const QList<FormResult> &frames)
{
    return computeDrawPhasesAt(frames, std::nullopt);
}

std::optional<FormMetric> computeGripStability(const QList<std::map<Joint, Keypoint>> &frames, bool bowArmLeft)
{
    const Joint wristJoint = bowArmLeft ? Joint::leftWrist : Joint::rightWrist;
    const Joint shoulderJoint = bowArmLeft ? Joint::leftShoulder : Joint::rightShoulder;
    QList<QPointF> wrists;
    double armSum = 0;
    for (const auto &frame : frames) {
        const auto wrist = frame.find(wristJoint);
        const auto shoulder = frame.find(shoulderJoint);
        // Both joints must be present and seen clearly, so the wrist positions and the arm lengths
        // come from the same frames and share one count.
        if (wrist == frame.end() || shoulder == frame.end() || wrist->second.score < kJointSeenScore
            || shoulder->second.score < kJointSeenScore)
            continue;
        wrists.append(QPointF(wrist->second.x, wrist->second.y));
        armSum += std::hypot(wrist->second.x - shoulder->second.x, wrist->second.y - shoulder->second.y);
    }
    if (wrists.size() < 3)
        return std::nullopt;
    const double arm = armSum / double(wrists.size());
    // The arm length is the divisor below, so a near-zero one would blow the drift up.
    if (arm < 1.0)
        return std::nullopt;
    QPointF centre;
    for (const QPointF &p : std::as_const(wrists))
        centre += p;
    centre /= double(wrists.size());
    double spread = 0;
    for (const QPointF &p : std::as_const(wrists))
        spread += std::hypot(p.x() - centre.x(), p.y() - centre.y());
    spread /= double(wrists.size());
    // Mean distance from the average wrist position, as a percentage of the mean arm length, which
    // makes it independent of image scale: 6 px of wander on a 200 px arm is 3.0.
    const double drift = spread / arm * 100.0;
    const double score = FormResult::score(drift, 20);
    FormMetric metric;
    metric.name = QStringLiteral("Grip stability");
    metric.score = score;
    metric.measured = QStringLiteral("Bow wrist moved an average of ") + QString::number(drift, 'f', 1)
                      + QStringLiteral("% of the bow-arm length across the draw and hold");
    metric.note = drift > 16 ? QStringLiteral("Your bow hand is moving a little before the shot breaks, which can mean "
                                              "some grip torque. Try letting the bow sit in an open, relaxed hand with "
                                              "the pressure running straight back.")
                             : QStringLiteral("Bow hand stayed steady through the draw and hold -- no sign of torque.");
    return metric;
}

#pragma once

#include "data/models/draw_cycle_entry.h"
#include "data/models/pose.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <utility>

// The four phases of a draw, in order.
const QStringList &drawPhaseNames();

// A half-open range of frame indices [first, second).
using PhaseRange = std::pair<int, int>;

// The four phase ranges of n frames: cut after the three boundary frames when they
// are usable (0 <= b0 < b1 < b2 < n - 1), else in equal quarters (n / 4 rounded up).
std::array<PhaseRange, 4> drawPhaseRanges(int frameCount, const std::optional<QList<int>> &boundaries = std::nullopt);
QString phaseNameForFrame(int frameIndex, int frameCount, const std::optional<QList<int>> &boundaries = std::nullopt);

// One result per phase that holds frames: mean overall score, blended metrics and
// the weakest of them ("" and the phase's mean when the frames carry no metrics).
QList<DrawPhaseResult> computeDrawPhasesAt(const QList<FormResult> &frames, const std::optional<QList<int>> &boundaries);
QList<DrawPhaseResult> computeDrawPhases(const QList<FormResult> &frames);

// How far the bow wrist wanders across the frames, as a share of the bow-arm length.
// None with fewer than 3 usable frames or an arm shorter than a pixel.
std::optional<FormMetric> computeGripStability(const QList<std::map<Joint, Keypoint>> &frames, bool bowArmLeft);

#pragma once

#include "features/tuning/bow_tuning_systems.h"
#include "features/tuning/tuning_workflows.h"

#include <optional>

// A copy of a workflow step whose advice speaks in the terms of the bow's tuning
// system; the same step when no rule applies. Only advice texts change, never which
// answers carry advice.
TuningStep adaptStepForBow(const TuningStep &step, const QString &workflowId,
                           const std::optional<BowTuningSystem> &system);

// True for the steps whose page shows a bow-specific tip under the advice.
bool bowSpecificTipApplies(const QString &workflowId, const QString &stepId);

// The rules behind adaptStepForBow, one per kind of step.
class BowStepAdvice
{
public:
    // The kind of reading a step's answers describe.
    enum class Kind { paper, bareShaft, walkBack, broadhead };

    struct Direction
    {
        std::optional<bool> nockLeft; // none: no sideways component
        std::optional<bool> nockHigh; // paper readings only
    };

    static TuningStep _timing(const TuningStep &step, const BowTuningSystem &system);
    static TuningStep _centerShot(const TuningStep &step, const BowTuningSystem &system);
    static TuningStep _tearStep(const TuningStep &step, const BowTuningSystem &system, Kind kind);
    static TuningStep _broadheadFinish(const TuningStep &step, const BowTuningSystem &system);
    static TuningStep _limbs(const TuningStep &step, const BowTuningSystem &system);
    static TuningStep _yoke(const TuningStep &step, const BowTuningSystem &system);

    static Direction _direction(const QString &answer, Kind kind);
    static QString _horizontalAdvice(const BowTuningSystem &system, Kind kind, bool left);
    static QString _lead(Kind kind, bool left);
    // "Mathews's" -> "Mathews'", "Hoyt" -> "Hoyt's".
    static QString _poss(const QString &brand);
    // Sixteenths in lowest terms: 0.8125 -> "13/16 in", 1.25 -> "1 1/4 in", 2.0 -> "2 in".
    static QString _inches(double value);
};

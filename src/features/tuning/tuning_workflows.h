#pragma once

#include "data/models/archer_profile.h"
#include "data/models/bow_profile.h"
#include "data/models/tuning_session.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// How a step's answers are drawn: plain tiles (`none`) or one small drawing per answer.
enum class StepDiagram { none, paperTear, bareShaftLanding, bareShaftEntry, walkBack, broadheadGroup };
// `level` marks the sight-level step as one done with a level.
enum class StepTool { none, level };

// "StepDiagram.paperTear", "StepTool.level".
QString stepDiagramName(StepDiagram diagram);
QString stepToolName(StepTool tool);

// What a workflow checks depends on the bow: only a compound has cams, cables and a
// peep, so only a compound's set-up asks about cam timing and peep height.
enum class BowKind { compound, noCams };

// The kind of bow an archer of that profile style shoots: recurve, barebow and
// traditional bows have no cams; any other style, or none, counts as a compound.
BowKind bowKindForStyle(const QString &archerStyle);
// The kind of a bow: its owner's style, else (no owner among `archers`) `fallback`'s.
BowKind bowKindOf(const BowProfile &bow, const QList<ArcherProfile> &archers,
                  const std::optional<ArcherProfile> &fallback);

// Answer text -> advice text, in the catalog's order.
using AdviceMap = QList<std::pair<QString, QString>>;
// One step's entry of a session's steps map ("status", "result", ...).
using StepEntry = QMap<QString, QString>;
namespace tuningsteps {
// The key of a step entry that holds the archer's answer.
inline const QString resultKey = QStringLiteral("result");
} // namespace tuningsteps

// One question of a tuning workflow with its fixed answers. An answer that has advice
// means something on the bow needs changing; every other answer is a good one.
struct TuningStep
{
    QString id{};
    QString title{};
    QString question{};
    QStringList options{};
    StepDiagram diagram = StepDiagram::none;
    bool hasPhoto = false;
    bool tearPhoto = false;
    std::optional<QString> photoHint{};
    StepTool tool = StepTool::none;
    AdviceMap advice{};
    // Only asked for a compound (cams, a peep).
    bool compoundOnly = false;

    // The advice for an answer, nothing for a good answer.
    std::optional<QString> adviceFor(const QString &answer) const;
    bool hasAdvice(const QString &answer) const;
    // True when an answer is given and it is not an advice key (exact text).
    bool isGood(const std::optional<QString> &answer) const;
    // Passed: status "ok", "open" or "skipped", or no status and a good result.
    bool isPassed(const std::optional<StepEntry> &entry) const;
    // The same step with other advice.
    TuningStep copyWith(const AdviceMap &newAdvice) const;

    bool operator==(const TuningStep &) const = default;
};

// One built-in guided workflow: an ordered list of steps.
struct TuningWorkflow
{
    QString id{};
    QString title{};
    QString summary{};
    QList<TuningStep> steps{};
    bool advanced = false;

    // The built-in catalog, in the order every list shows it.
    static const QList<TuningWorkflow> &all();
    // The first workflow with that id; nothing for an id the catalog does not hold
    // (a session synced from another installation can carry one).
    static std::optional<TuningWorkflow> byId(const QString &id);
    // The same, with only the steps that apply to a bow of that kind.
    static std::optional<TuningWorkflow> byId(const QString &id, BowKind kind);

    // This workflow with only the steps that apply to a bow of that kind, in order.
    TuningWorkflow forBow(BowKind kind) const;

    // The step with that id, nothing when the workflow has none.
    const TuningStep *step(const QString &stepId) const;
    // Every step "ok", or without status and with a good result.
    bool isClean(const TuningSteps &steps) const;
    // Index of the first step not passed; the number of steps when all are.
    int firstOpenStep(const TuningSteps &steps) const;
};

/*
 * Answers the questions behind guided tuning: which steps a bow is asked, what advice an answer
 * brings and how far a session has got. The owner's style gives a BowKind, and forBow uses it to
 * drop compound-only steps from a copy of a catalog workflow. Judging an answer rests on
 * adviceFor, since an answer without advice is good. isPassed and isClean apply that to stored
 * entries, where a stored status takes precedence over the answer.
 */
#include "features/tuning/tuning_workflows.h"

QString stepDiagramName(StepDiagram diagram)
{
    static const char *const names[] = {"none", "paperTear", "bareShaftLanding", "bareShaftEntry", "walkBack",
                                        "broadheadGroup"};
    // The enum value is the index, so the names must stay in the enum's order: paperTear is 1 and
    // gives "StepDiagram.paperTear".
    return QStringLiteral("StepDiagram.") + QLatin1String(names[static_cast<int>(diagram)]);
}

QString stepToolName(StepTool tool)
{
    return QStringLiteral("StepTool.") + (tool == StepTool::level ? QStringLiteral("level") : QStringLiteral("none"));
}

BowKind bowKindForStyle(const QString &archerStyle)
{
    static const QStringList withoutCams = {QStringLiteral("Recurve (Olympic)"), QStringLiteral("Barebow"),
                                            QStringLiteral("Traditional")};
    return withoutCams.contains(archerStyle) ? BowKind::noCams : BowKind::compound;
}

BowKind bowKindOf(const BowProfile &bow, const QList<ArcherProfile> &archers,
                  const std::optional<ArcherProfile> &fallback)
{
    for (const ArcherProfile &archer : archers)
        if (bow.archerId && archer.id == bow.archerId)
            return bowKindForStyle(archer.style);
    return fallback ? bowKindForStyle(fallback->style) : BowKind::compound;
}

std::optional<QString> TuningStep::adviceFor(const QString &answer) const
{
    for (const auto &[key, text] : advice)
        if (key == answer)
            return text;
    return std::nullopt;
}

bool TuningStep::hasAdvice(const QString &answer) const
{
    return adviceFor(answer).has_value();
}

bool TuningStep::isGood(const std::optional<QString> &answer) const
{
    // The answer is not checked against options, so unknown text counts as good too.
    return answer && !hasAdvice(*answer);
}

bool TuningStep::isPassed(const std::optional<StepEntry> &entry) const
{
    if (!entry)
        return false;
    const auto status = entry->constFind(QStringLiteral("status"));
    if (status == entry->constEnd()) {
        const auto result = entry->constFind(tuningsteps::resultKey);
        return isGood(result == entry->constEnd() ? std::nullopt : std::optional<QString>(*result));
    }
    // Any other status fails the step, even when its stored result is good.
    return *status == QLatin1String("ok") || *status == QLatin1String("open") || *status == QLatin1String("skipped");
}

TuningStep TuningStep::copyWith(const AdviceMap &newAdvice) const
{
    TuningStep copy = *this;
    copy.advice = newAdvice;
    return copy;
}

std::optional<TuningWorkflow> TuningWorkflow::byId(const QString &id)
{
    for (const TuningWorkflow &workflow : all())
        if (workflow.id == id)
            return workflow;
    return std::nullopt;
}

std::optional<TuningWorkflow> TuningWorkflow::byId(const QString &id, BowKind kind)
{
    std::optional<TuningWorkflow> workflow = byId(id);
    return workflow ? std::optional<TuningWorkflow>(workflow->forBow(kind)) : std::nullopt;
}

TuningWorkflow TuningWorkflow::forBow(BowKind kind) const
{
    TuningWorkflow fitted = *this;
    if (kind != BowKind::compound)
        fitted.steps.removeIf([](const TuningStep &step) { return step.compoundOnly; });
    return fitted;
}

const TuningStep *TuningWorkflow::step(const QString &stepId) const
{
    // The pointer leads into this workflow's own steps, so it must not outlive the workflow, for
    // example a temporary from byId.
    for (const TuningStep &candidate : steps)
        if (candidate.id == stepId)
            return &candidate;
    return nullptr;
}

bool TuningWorkflow::isClean(const TuningSteps &entries) const
{
    for (const TuningStep &step : steps) {
        const auto found = entries.constFind(step.id);
        if (found == entries.constEnd())
            return false;
        const auto status = found->constFind(QStringLiteral("status"));
        if (status != found->constEnd()) {
            // Stricter than isPassed: "open" and "skipped" let the archer move on but do not make
            // the bow clean.
            if (*status != QLatin1String("ok"))
                return false;
            continue;
        }
        const auto result = found->constFind(tuningsteps::resultKey);
        if (!step.isGood(result == found->constEnd() ? std::nullopt : std::optional<QString>(*result)))
            return false;
    }
    return true;
}

int TuningWorkflow::firstOpenStep(const TuningSteps &entries) const
{
    for (int i = 0; i < steps.size(); ++i) {
        const auto found = entries.constFind(steps[i].id);
        if (!steps[i].isPassed(found == entries.constEnd() ? std::nullopt : std::optional<StepEntry>(*found)))
            return i;
    }
    // One past the last index, so callers must check it before using it on steps.
    return int(steps.size());
}

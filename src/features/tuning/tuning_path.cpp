/*
 * Holds the fixed, ordered list of tuning stages and works out how far a bow has come along it.
 * forBow turns the bow's sessions into one step per stage and sets the flags done, gap and
 * current; the queries that take a path read those flags and never look at sessions again. A path
 * is therefore a snapshot, to be built anew after a session changes.
 */
#include "features/tuning/tuning_path.h"

#include "features/tuning/tuning_workflows.h"

#include <algorithm>

const QList<TuningStage> &TuningPath::stages()
{
    // The order here is the order of the path, and each id has to equal the workflow id stored in
    // the sessions. A stage that leaves out the last field has an empty summaryWithoutCams, so
    // summaryFor falls back to its summary.
    static const QList<TuningStage> list = {
        {QStringLiteral("setup"), QStringLiteral("Initial setup"),
         QStringLiteral("Cam timing, centre shot, nocking point, peep and sight levels -- the basics everything else "
                        "depends on."),
         false,
         QStringLiteral("Centre shot, nocking point and sight levels -- the basics everything else depends on.")},
        {QStringLiteral("paper"), QStringLiteral("Paper tuning"),
         QStringLiteral("Shoot through paper and fix what the tear shows. Photograph it and the app reads it for you."),
         false},
        {QStringLiteral("bareshaft"), QStringLiteral("Bare-shaft tuning"),
         QStringLiteral("Fine-tune spine and rest position by comparing bare and fletched arrows."), true},
        {QStringLiteral("walkback"), QStringLiteral("Walk-back tuning"),
         QStringLiteral("Confirm the tune holds at distance: the arrows should fall straight down a line."), true},
    };
    return list;
}

QList<TuningPathStep> TuningPath::forBow(qint64 bowId, const QList<TuningSession> &sessions, BowKind kind)
{
    QList<TuningPathStep> path;
    bool currentTaken = false;
    for (const TuningStage &stage : stages()) {
        // Without a workflow for the id no session can count as clean, so a finished stage then
        // shows a gap.
        const std::optional<TuningWorkflow> workflow = TuningWorkflow::byId(stage.id, kind);
        TuningPathStep step{stage};
        bool anyClean = false;
        for (const TuningSession &session : sessions) {
            if (session.bowId != bowId || session.workflow != stage.id || !session.finishedAt)
                continue;
            step.done = true;
            if (workflow && workflow->isClean(session.steps))
                anyClean = true;
        }
        // One clean finished session is enough to close the gap, whatever the other sessions of
        // the stage left out.
        step.gap = step.done && !anyClean;
        // With setup and bareshaft done, paper becomes current and walkback stays neither done nor
        // current.
        step.current = !step.done && !currentTaken;
        currentTaken = currentTaken || step.current;
        path.append(step);
    }
    return path;
}

bool TuningPath::isComplete(const QList<TuningPathStep> &path)
{
    // An empty path counts as complete.
    return std::all_of(path.cbegin(), path.cend(), [](const TuningPathStep &s) { return s.done; });
}

int TuningPath::doneCount(const QList<TuningPathStep> &path)
{
    return int(std::count_if(path.cbegin(), path.cend(), [](const TuningPathStep &s) { return s.done; }));
}

std::optional<TuningPathStep> TuningPath::currentStep(const QList<TuningPathStep> &path)
{
    for (const TuningPathStep &step : path)
        if (step.current)
            return step;
    return std::nullopt;
}

bool TuningPath::anyGaps(const QList<TuningPathStep> &path)
{
    return std::any_of(path.cbegin(), path.cend(), [](const TuningPathStep &s) { return s.gap; });
}

bool TuningPath::isOnPath(const QString &workflowId)
{
    return stage(workflowId).has_value();
}

std::optional<TuningStage> TuningPath::stage(const QString &id)
{
    for (const TuningStage &stage : stages())
        if (stage.id == id)
            return stage;
    return std::nullopt;
}

std::optional<TuningStage> TuningPath::stageAfter(const QString &workflowId)
{
    const QList<TuningStage> &list = stages();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == workflowId)
            return i + 1 < list.size() ? std::optional<TuningStage>(list[i + 1]) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<TuningStage> TuningPath::stageToDoAfter(const QString &workflowId, const QList<TuningPathStep> &path)
{
    const auto at = std::find_if(path.cbegin(), path.cend(), [&](const TuningPathStep &s) { return s.stage.id == workflowId; });
    const auto open = [&](const TuningPathStep &s) { return !s.done && s.stage.id != workflowId; };
    // The search may start at the stage itself because open rejects it, even when the path still
    // shows it as not done. After bareshaft, with setup and walkback not done, it finds walkback;
    // with walkback done it wraps round to setup. An id that is not in the path goes straight to
    // the first stage not done.
    const auto after = at == path.cend() ? path.cend() : std::find_if(at, path.cend(), open);
    const auto found = after != path.cend() ? after : std::find_if(path.cbegin(), path.cend(), open);
    return found == path.cend() ? std::nullopt : std::optional<TuningStage>(found->stage);
}

QString TuningPath::shortName(const TuningStage &stage)
{
    QString name = stage.title;
    // The space goes with the word, so "Paper tuning" becomes "Paper" without a trailing blank.
    name.remove(QStringLiteral(" tuning"));
    name.remove(QStringLiteral("Initial "));
    // Labels start with a capital, as every other label does ("Setup", not "setup").
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString TuningPath::stateWord(const TuningPathStep &step)
{
    if (step.done)
        return step.gap ? QStringLiteral("finished, with skipped steps") : QStringLiteral("done");
    return step.current ? QStringLiteral("next") : QStringLiteral("later");
}

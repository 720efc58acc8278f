#pragma once

#include "data/models/tuning_session.h"
#include "features/tuning/tuning_workflows.h"

#include <QList>
#include <QString>

#include <optional>

// One stage of the recommended order in which a bow is tuned; its id is the id of
// the workflow that carries it out.
struct TuningStage
{
    QString id;
    QString title;
    QString summary;
    bool advanced = false;
    // The summary for a bow without cams, where its steps differ; empty otherwise.
    QString summaryWithoutCams = {};

    // The summary naming the steps a session of this stage asks on a bow of `kind`.
    QString summaryFor(BowKind kind) const
    {
        return kind == BowKind::noCams && !summaryWithoutCams.isEmpty() ? summaryWithoutCams : summary;
    }

    bool operator==(const TuningStage &) const = default;
};

// The progress of one stage for one bow, worked out afresh on every call.
struct TuningPathStep
{
    TuningStage stage;
    bool done = false;    // at least one finished session of the stage
    bool gap = false;     // done, but none of the finished sessions is clean
    bool current = false; // the first stage, in order, that is not done
};

// The four-stage tuning path of a bow, computed from its sessions. No state.
class TuningPath
{
public:
    static const QList<TuningStage> &stages();

    // Always four steps, in stage order; `sessions` may hold every bow's sessions. A
    // stage is clean by the steps that apply to a bow of `kind`.
    static QList<TuningPathStep> forBow(qint64 bowId, const QList<TuningSession> &sessions,
                                        BowKind kind = BowKind::compound);
    static bool isComplete(const QList<TuningPathStep> &path);
    static int doneCount(const QList<TuningPathStep> &path);
    static std::optional<TuningPathStep> currentStep(const QList<TuningPathStep> &path);
    static bool anyGaps(const QList<TuningPathStep> &path);
    static bool isOnPath(const QString &workflowId);
    static std::optional<TuningStage> stageAfter(const QString &workflowId);
    // The stage to offer once a session of `workflowId` is finished: the first one after
    // it in `path` that is not done, else the first earlier one not done; none when
    // every other stage is done.
    static std::optional<TuningStage> stageToDoAfter(const QString &workflowId, const QList<TuningPathStep> &path);
    static std::optional<TuningStage> stage(const QString &id);

    // "setup", "Paper", "Bare-shaft", "Walk-back".
    static QString shortName(const TuningStage &stage);
    // "done", "finished, with skipped steps", "next" or "later".
    static QString stateWord(const TuningPathStep &step);
};

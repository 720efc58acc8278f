#pragma once

#include "features/tuning/tuning_workflows.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class TuningRepository;

// The rules of one step of a guided tuning session: what a photo read writes, the
// notes the step page shows and the choices of the step bar and the summary.
namespace tuningsteps {

// The patch a photo read merges into the step's entry. A confidence of 0.8 or more
// stores the answer; below that (or one that is not a number, read as 0) it is only
// suggested.
StepEntry photoReadPatch(const QString &label, const QString &reasoning, double confidence,
                         const QString &extra = {}, bool plainReasoning = false);

// The earlier attempts of a step, oldest first ("attempts" JSON text of the entry).
QList<StepEntry> attemptsOf(const std::optional<StepEntry> &entry);

// The entry after the new-attempt button: only "attempts", with the current answer
// appended (result, reading and lengthDia when present, photo when not empty, "at").
// None when the entry has no result.
std::optional<StepEntry> newAttemptEntry(const std::optional<StepEntry> &entry, const QDateTime &now);

// How the current attempt compares with the last one; none without attempts or result.
std::optional<QString> _trendNote(const TuningStep &step, const std::optional<StepEntry> &entry);

struct PriorResult
{
    std::optional<QString> reading;
    QString result;
    QDateTime startedAt;
};
// The answer of the latest-started other session of this bow and workflow that
// answered the step; none without a bow.
std::optional<PriorResult> _priorStepResult(const TuningRepository &repository, std::optional<qint64> bowId,
                                            const QString &workflowId, const QString &stepId,
                                            std::optional<qint64> currentId);

// The question with the phone-level sentence replaced by a bubble-level one.
QString _forThisDevice(const QString &question);

// Whether "left" or "right" occurs as a word in an option or advice of the step.
bool stepMentionsSides(const TuningStep &step);

// The main button of the step bar.
enum class StepBarKind { noResult, needsChange, good };
struct StepBarChoice
{
    StepBarKind kind = StepBarKind::noResult;
    QString mainLabel;
    // The text button beside Back: "Skip this step", "Move on anyway", or empty.
    QString sideLabel;
    // The status leaving the step writes through the side button, or through the
    // main button for a good result.
    QString leaveStatus;
};
StepBarChoice stepBar(const TuningStep &step, const std::optional<StepEntry> &entry, bool lastStep);

// One row of the summary page.
enum class SummaryState { dialedIn, leftOpen, skipped, notDone };
struct SummaryRow
{
    SummaryState state = SummaryState::notDone;
    QString title;    // "2. Centre shot"
    QString label;    // "Dialed in", "Left open", "Skipped", "Not done"
    QString subtitle; // label · result · "3 attempts"
};
SummaryRow summaryRow(const TuningStep &step, int index, const std::optional<StepEntry> &entry);

// The entry of a step in a steps map, none when absent.
std::optional<StepEntry> entryOf(const TuningSteps &steps, const QString &stepId);
// The steps map with `patch` merged into the step's entry (keys are never removed).
TuningSteps withPatch(const TuningSteps &steps, const QString &stepId, const StepEntry &patch);

// "Dec 13, 2026".
QString sessionDate(const QDateTime &time);

} // namespace tuningsteps

/*
 * Works on the string map kept for each step of a session: photo reads and new attempts produce
 * new entries or patches, while the trend note, step bar and summary only read them. Functions
 * return new values and leave their input as it was; the caller stores them. The result key drives
 * most decisions, and its absence means the step is unanswered. Earlier tries live in the same map
 * as JSON text, written by newAttemptEntry and read back by attemptsOf.
 */
#include "features/tuning/tuning_step_rules.h"

#include "data/tuning_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace tuningsteps {

namespace {

// These keys name fields in the step entries and in the attempts JSON, so values written under one
// name can't be found after it is changed.
const QString kReading = QStringLiteral("reading");
const QString kSuggest = QStringLiteral("suggest");
const QString kLength = QStringLiteral("lengthDia");
const QString kPhoto = QStringLiteral("photo");
const QString kAttempts = QStringLiteral("attempts");
const QString kStatus = QStringLiteral("status");

// A key that holds an empty string still counts as present; callers that need text check for
// emptiness themselves.
std::optional<QString> valueOf(const std::optional<StepEntry> &entry, const QString &key)
{
    if (!entry)
        return std::nullopt;
    const auto found = entry->constFind(key);
    return found == entry->constEnd() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<double> numberOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

StepEntry photoReadPatch(const QString &label, const QString &reasoning, double confidence, const QString &extra,
                         bool plainReasoning)
{
    // A confidence that is not a number reads as 0: nothing to round.
    const double sure = std::isnan(confidence) ? 0.0 : confidence;
    // The percentage is for display only. The choice below uses the unrounded value, so 0.796 is
    // shown as 80% and is still only a guess.
    const long long pct = std::llround(sure * 100.0);
    // A reasoning that opens with the label (the device's own description of the tear)
    // names it already: the label is not said twice.
    const QString told = reasoning.startsWith(label)
                             ? reasoning
                             : label + QStringLiteral(" --") + (reasoning.isEmpty() ? QString() : QLatin1Char(' ') + reasoning);
    const QString more = plainReasoning ? QString() : extra;
    StepEntry patch;
    if (sure >= 0.8) {
        patch[resultKey] = label;
        patch[kReading] = told + QStringLiteral(" Confidence ") + QString::number(pct) + QStringLiteral("%.") + more;
        // Merging a patch never removes keys, so an empty suggestion is written to overwrite the
        // guess of an earlier, less certain read.
        patch[kSuggest] = QString();
    } else {
        patch[kReading] = QStringLiteral("Best guess: ") + told + QStringLiteral(" Only ") + QString::number(pct)
                          + QStringLiteral("% sure, so check it below.") + more;
        // The result key is left out here, so after the merge an answer already in the entry stays
        // as it was.
        patch[kSuggest] = label;
    }
    return patch;
}

QList<StepEntry> attemptsOf(const std::optional<StepEntry> &entry)
{
    QList<StepEntry> attempts;
    const std::optional<QString> text = valueOf(entry, kAttempts);
    if (!text || text->isEmpty())
        return attempts;
    // Text that is not a JSON array gives an empty list, the same as no attempts.
    const QJsonArray list = QJsonDocument::fromJson(text->toUtf8()).array();
    for (const QJsonValue &item : list) {
        StepEntry attempt;
        // An item that is not an object becomes an empty attempt and still counts towards the
        // attempt number. Values that are not strings turn into empty text.
        const QJsonObject object = item.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            attempt[it.key()] = it.value().toString();
        attempts.append(attempt);
    }
    return attempts;
}

std::optional<StepEntry> newAttemptEntry(const std::optional<StepEntry> &entry, const QDateTime &now)
{
    const std::optional<QString> result = valueOf(entry, resultKey);
    if (!result)
        return std::nullopt;
    QJsonArray list;
    // The list is rebuilt from the parsed attempts, so the new text holds string values only, and
    // unreadable earlier text starts a new list.
    for (const StepEntry &attempt : attemptsOf(entry)) {
        QJsonObject object;
        for (auto it = attempt.begin(); it != attempt.end(); ++it)
            object[it.key()] = it.value();
        list.append(object);
    }
    QJsonObject record{{resultKey, *result}};
    if (const auto reading = valueOf(entry, kReading))
        record[kReading] = *reading;
    if (const auto length = valueOf(entry, kLength))
        record[kLength] = *length;
    if (const auto photo = valueOf(entry, kPhoto); photo && !photo->isEmpty())
        record[kPhoto] = *photo;
    record[QStringLiteral("at")] = now.toString(Qt::ISODateWithMs);
    list.append(record);
    // This entry is meant to replace the old one. Merged with withPatch it would leave the old
    // result in place, and the step would still count as answered.
    return StepEntry{{kAttempts, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))}};
}

std::optional<QString> _trendNote(const TuningStep &step, const std::optional<StepEntry> &entry)
{
    const QList<StepEntry> attempts = attemptsOf(entry);
    const std::optional<QString> result = valueOf(entry, resultKey);
    if (attempts.isEmpty() || !result)
        return std::nullopt;
    // The current answer is not in the list yet: with two stored attempts it is attempt 3.
    const QString n = QString::number(attempts.size() + 1);
    // newAttemptEntry appends, so the last item is the most recent try.
    const StepEntry &last = attempts.last();
    const QString lastResult = last.value(resultKey);
    const std::optional<double> a = numberOf(last.contains(kLength) ? std::optional<QString>(last.value(kLength))
                                                                    : std::nullopt);
    const std::optional<double> b = numberOf(valueOf(entry, kLength));
    const QString lead = QStringLiteral("Attempt ") + n + QStringLiteral(": ");
    // Without both lengths only the answers can be compared. The good answer is tested first, so a
    // good result seen twice reads as clean and not as "still" the same.
    if (!a || !b) {
        if (step.isGood(result))
            return lead + QStringLiteral("reads clean now -- dialed in for this step.");
        if (*result == lastResult)
            return lead + QStringLiteral("still ") + quoted(*result)
                   + QStringLiteral(" after that adjustment -- try a bigger move in the same direction, or double "
                                    "check it actually happened.");
        return lead + QStringLiteral("changed from ") + quoted(lastResult) + QStringLiteral(" to ") + quoted(*result)
               + QStringLiteral(" after that adjustment -- if that's not the direction you expected, you may have "
                                "overcorrected.");
    }
    // This comes before the size tests, so a bullet hole is reported as clean whatever lengths
    // were measured.
    if (*result == QLatin1String("Bullet hole"))
        return lead + QStringLiteral("clean bullet hole -- dialed in for this distance. Move on to the next step.");
    // A change of up to 0.15 arrow widths counts as no change. From 1.0, a tear of 0.8 has shrunk,
    // 1.2 has grown, and 0.9 is about the same.
    if (*b < *a - 0.15)
        return lead + QStringLiteral("tear shrank from ") + oneDecimal(*a) + QStringLiteral(" to ") + oneDecimal(*b)
               + QStringLiteral(" arrow widths -- that adjustment is working, keep going the same way.");
    if (*b > *a + 0.15)
        return lead + QStringLiteral("tear grew from ") + oneDecimal(*a) + QStringLiteral(" to ") + oneDecimal(*b)
               + QStringLiteral(" arrow widths -- that likely moved the wrong way; reverse the last adjustment.");
    return lead + QStringLiteral("about the same tear size as last time (") + oneDecimal(*a) + QStringLiteral(" -> ")
           + oneDecimal(*b) + QStringLiteral(" arrow widths) -- try a somewhat bigger move.");
}

std::optional<PriorResult> _priorStepResult(const TuningRepository &repository, std::optional<qint64> bowId,
                                            const QString &workflowId, const QString &stepId,
                                            std::optional<qint64> currentId)
{
    if (!bowId)
        return std::nullopt;
    std::optional<PriorResult> best;
    for (const TuningSession &session : repository.forBow(*bowId)) {
        // Without a current id no session is left out as the current one.
        if (session.workflow != workflowId || (currentId && session.id == currentId))
            continue;
        const std::optional<StepEntry> entry = entryOf(session.steps, stepId);
        const std::optional<QString> result = valueOf(entry, resultKey);
        // A session that never answered the step is passed over, so an older one that did answer
        // can still supply the result.
        if (!result)
            continue;
        // Comparing start times makes the repository's order matter only for equal times, where
        // the session met first stays.
        if (best && !(session.startedAt > best->startedAt))
            continue;
        best = PriorResult{valueOf(entry, kReading), *result, session.startedAt};
    }
    return best;
}

QString _forThisDevice(const QString &question)
{
    QString text = question;
    // The sentence has to match the question's wording to the letter, leading space included;
    // otherwise the question comes back unchanged. Reword it in both places together.
    return text.replace(
        QStringLiteral(" The phone can be the reference level: lay it on the sight bar or against the riser."),
        QStringLiteral(" Use a bubble level as the reference."));
}

bool stepMentionsSides(const TuningStep &step)
{
    // The word boundaries let "Nock left" and "left-handed" match but not "upright" or "leftover".
    static const QRegularExpression sides(QStringLiteral("\\b(left|right)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString &option : step.options)
        if (sides.match(option).hasMatch())
            return true;
    // The advice keys are searched as well as the texts, so a side named in either is enough.
    for (const auto &[key, text] : step.advice)
        if (sides.match(key).hasMatch() || sides.match(text).hasMatch())
            return true;
    return false;
}

StepBarChoice stepBar(const TuningStep &step, const std::optional<StepEntry> &entry, bool lastStep)
{
    const std::optional<QString> result = valueOf(entry, resultKey);
    if (!result)
        return {StepBarKind::noResult, QStringLiteral("Choose what you saw"), QStringLiteral("Skip this step"),
                QStringLiteral("skipped")};
    // Advice for the result is what asks for a change; a result without advice falls through to
    // good, without asking isGood. The status "open" is for moving on regardless, and summaryRow
    // later shows it as left open.
    if (step.hasAdvice(*result))
        return {StepBarKind::needsChange,
                step.hasPhoto ? QStringLiteral("I made the change -- shoot again")
                              : QStringLiteral("I made the change -- check again"),
                QStringLiteral("Move on anyway"), QStringLiteral("open")};
    return {StepBarKind::good, lastStep ? QStringLiteral("Review summary") : QStringLiteral("Next step"), QString(),
            QStringLiteral("ok")};
}

SummaryRow summaryRow(const TuningStep &step, int index, const std::optional<StepEntry> &entry)
{
    SummaryRow row;
    // The index counts from 0, so index 1 gives "2. ".
    row.title = QString::number(index + 1) + QStringLiteral(". ") + step.title;
    const std::optional<QString> status = valueOf(entry, kStatus);
    const std::optional<QString> result = valueOf(entry, resultKey);
    // A stored status outranks the result: a good answer with status "open" is still shown as left
    // open. Only without a status does the answer decide, and one that isn't good then ends up as
    // not done.
    if (status == QStringLiteral("ok") || (!status && step.isGood(result))) {
        row.state = SummaryState::dialedIn;
        row.label = QStringLiteral("Dialed in");
    } else if (status == QStringLiteral("open")) {
        row.state = SummaryState::leftOpen;
        row.label = QStringLiteral("Left open");
    } else if (status == QStringLiteral("skipped")) {
        row.state = SummaryState::skipped;
        row.label = QStringLiteral("Skipped");
    } else {
        row.state = SummaryState::notDone;
        row.label = QStringLiteral("Not done");
    }
    QStringList parts{row.label};
    if (result)
        parts << *result;
    // The current answer counts as one attempt on top of the earlier ones. Two earlier tries and
    // an answer give "3 attempts"; one earlier try and no answer gives 1, which is not shown.
    const qsizetype count = attemptsOf(entry).size() + (result ? 1 : 0);
    if (count >= 2)
        parts << QString::number(count) + QStringLiteral(" attempts");
    row.subtitle = parts.join(QStringLiteral(" · "));
    return row;
}

std::optional<StepEntry> entryOf(const TuningSteps &steps, const QString &stepId)
{
    const auto found = steps.constFind(stepId);
    return found == steps.constEnd() ? std::nullopt : std::optional<StepEntry>(*found);
}

TuningSteps withPatch(const TuningSteps &steps, const QString &stepId, const StepEntry &patch)
{
    TuningSteps copy = steps;
    // A step not in the map yet starts from an empty entry, so the patch then creates it.
    StepEntry entry = copy.value(stepId);
    for (auto it = patch.begin(); it != patch.end(); ++it)
        entry[it.key()] = it.value();
    copy[stepId] = entry;
    return copy;
}

QString sessionDate(const QDateTime &time)
{
    // The locale is fixed so that the month name doesn't follow the device's language. The day is
    // taken in the time's own zone, without conversion.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time.date(), QStringLiteral("MMM d, yyyy"));
}

} // namespace tuningsteps

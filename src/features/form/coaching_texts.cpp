/*
 * Turns form and draw-cycle results into the plain text a coaching request carries, and turns a
 * failure into a sentence for the archer or a line for a log. The measurement text is built first,
 * and a block about the previous session is then appended to it when that session has a note. The
 * failure functions take an exception_ptr, rethrow it to sort it by type, and call themselves
 * again on the error held inside a QUnhandledException. Nothing here keeps state.
 */
#include "features/form/coaching_texts.h"

#include "cloud/coaching_client.h"
#include "data/models/coaching_log_entry.h"
#include "features/form/form_history.h"
#include "features/form/pose/pose_estimator.h"

#include <QLocale>
#include <QStringList>
#include <QUnhandledException>

namespace coaching_texts {

namespace {

// The month name follows the application's default locale, and the year is left out.
QString monthAndDay(const QDateTime &when)
{
    return QLocale().toString(when.date(), QStringLiteral("MMM d"));
}

} // namespace

QString formSummary(const QList<FormMetric> &metrics)
{
    QStringList lines;
    for (const FormMetric &metric : metrics)
        lines << metric.name + QStringLiteral(": ") + QString::number(roundedScore(metric.score))
                     + QStringLiteral("/100 -- ") + metric.measured;
    return lines.join(QLatin1Char('\n'));
}

QString cutNote(const QString &note)
{
    // The length counts QChar units: a note of exactly 400 comes back whole, one of 401 becomes
    // its first 400 plus the ellipsis.
    if (note.size() <= previousNoteLength)
        return note;
    return note.left(previousNoteLength) + QChar(0x2026);
}

QString withPreviousFormCheck(const QString &summary, const std::optional<FormCheckEntry> &previous)
{
    // With no earlier note there is nothing to compare against, so the request to compare is left
    // out too.
    if (!previous || !previous->coachingNote || previous->coachingNote->isEmpty())
        return summary;
    return summary + QStringLiteral("\n\nPrevious form check (") + monthAndDay(previous->recordedAt)
           + QStringLiteral(", overall ") + QString::number(roundedScore(previous->overall))
           + QStringLiteral("/100) found:\n") + cutNote(*previous->coachingNote)
           + QStringLiteral("\n\nCompare this check against that where relevant -- note what changed, not just "
                            "what's wrong.");
}

QString drawCycleMeasurements(const DrawCycleEntry &entry)
{
    QStringList lines;
    for (const DrawPhaseResult &phase : entry.phases)
        lines << phase.phase + QStringLiteral(": ") + QString::number(roundedScore(phase.avgScore))
                     + QStringLiteral("/100 -- weakest ") + phase.weakestMetric + QStringLiteral(" (")
                     + QString::number(roundedScore(phase.weakestScore)) + QStringLiteral("/100)");
    QString text = lines.join(QLatin1Char('\n'));
    if (entry.gripMetric)
        text += QLatin1Char('\n') + entry.gripMetric->name + QStringLiteral(": ")
                + QString::number(roundedScore(entry.gripMetric->score)) + QStringLiteral("/100 -- ")
                + entry.gripMetric->measured;
    return text;
}

QString withPreviousDrawCycle(const QString &measurements, const std::optional<DrawCycleEntry> &previous)
{
    if (!previous || !previous->coachingNote || previous->coachingNote->isEmpty())
        return measurements;
    // An entry may have no weakest phase; its name is then left blank in the sentence.
    const auto weakest = previous->weakestPhase();
    return measurements + QStringLiteral("\n\nPrevious draw-cycle analysis (") + monthAndDay(previous->recordedAt)
           + QStringLiteral(", overall ") + QString::number(roundedScore(previous->overall))
           + QStringLiteral("/100, weakest phase ") + (weakest ? weakest->phase : QString())
           + QStringLiteral(") found:\n") + cutNote(*previous->coachingNote)
           + QStringLiteral("\n\nCompare this session against that where relevant -- note what changed, not just "
                            "what's wrong.");
}

QString failureMessage(std::exception_ptr error)
{
    // A null pointer or an unrecognised type leaves this value as it is, so both end in the
    // general sentence.
    CoachingFailure failure = CoachingFailure::server;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const CoachingException &e) {
        failure = e.failure();
    } catch (const QUnhandledException &e) {
        // Qt wraps a foreign exception thrown in a worker in QUnhandledException, so the coaching
        // failure may sit inside it. A null inner pointer ends the recursion at the general
        // sentence.
        return failureMessage(e.exception());
    } catch (...) {
    }
    switch (failure) {
    case CoachingFailure::offline: return QStringLiteral("You're offline -- connect to the internet and try again.");
    case CoachingFailure::signedOut: return QStringLiteral("Please sign in again (Profile tab), then try again.");
    case CoachingFailure::timeout: return QStringLiteral("That took too long -- check your connection and try again.");
    case CoachingFailure::server: break;
    }
    return QStringLiteral("Couldn't get your coaching notes -- try again in a moment.");
}

QString analysisFailureMessage(std::exception_ptr error, const QString &fallback)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PoseEstimatorError &e) {
        // Other kinds of pose error leave the try block and give the fallback.
        if (e.kind() == PoseEstimatorError::Kind::modelMissing)
            return e.message();
    } catch (const QUnhandledException &e) {
        if (e.exception())
            return analysisFailureMessage(e.exception(), fallback);
    } catch (...) {
    }
    return fallback;
}

QString errorText(std::exception_ptr error)
{
    // QUnhandledException derives from std::exception, so its handler has to stand before the
    // general one; otherwise the wrapped error's text would be lost.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const CoachingException &e) {
        return e.text();
    } catch (const QUnhandledException &e) {
        return e.exception() ? errorText(e.exception()) : QStringLiteral("QUnhandledException");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace coaching_texts

CoachingLogEntry logEntry(std::optional<qint64> archerId, const QString &kind, const QString &note,
                          const QDateTime &createdAt)
{
    // An empty archerId is passed on as it is, and fields not set here keep the defaults of
    // CoachingLogEntry.
    CoachingLogEntry entry;
    entry.archerId = archerId;
    entry.kind = kind;
    entry.response = note;
    entry.createdAt = createdAt;
    return entry;
}

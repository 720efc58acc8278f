/*
 * Builds the short texts for practice sessions, maintenance reminders and program progress. Data
 * and the current time come in as arguments, so the same input gives the same answer under one
 * locale. reminderSubtitle relies on reminderDue, which keeps wording and state in agreement.
 */
#include "features/coaching/hub_rules.h"

#include "data/practice/guided_drills.h"
#include "features/coaching/coaching_dates.h"

#include <algorithm>

namespace hub {

namespace {
constexpr qint64 recentMonthS = 30LL * 24 * 3600;
const QString dot = QStringLiteral(" \u00b7 ");
} // namespace

QString recentPracticeLine(const QList<PracticeSessionEntry> &sessions, const QDateTime &now)
{
    const QDateTime since = now.addSecs(-recentMonthS);
    qsizetype count = 0;
    qint64 arrows = 0;
    for (const PracticeSessionEntry &session : sessions) {
        // Strictly later, so a session exactly 30 days old is not counted.
        if (session.startedAt > since) {
            ++count;
            arrows += session.totalArrows;
        }
    }
    if (count == 0)
        return QStringLiteral("No practice sessions in the last 30 days -- start a routine above and it lands here.");
    return QString::number(count) + (count == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions"))
           + QStringLiteral(" in the last 30 days (") + QString::number(arrows) + QStringLiteral(" arrows).");
}

QString sessionTitle(const PracticeSessionEntry &session)
{
    if (session.totalArrows == 0 && isGuidedRoutineLabel(session.formatLabel)) {
        // Rounds up to whole minutes: 60 seconds give 1 and 61 give 2. The clamp shows 0 seconds
        // as 1 minute and stops at 999.
        const int minutes = std::clamp((session.clockSeconds + 59) / 60, 1, 999);
        return session.formatLabel + dot + QString::number(minutes) + QStringLiteral(" min");
    }
    return session.formatLabel + dot + QString::number(session.totalArrows)
           + (session.totalArrows == 1 ? QStringLiteral(" arrow") : QStringLiteral(" arrows"));
}

bool reminderDue(const MaintenanceReminder &reminder, const QDateTime &now)
{
    // Compares with the start of today, so a reminder dated today is not yet due at any hour,
    // while one from yesterday evening is.
    return reminder.nextDate < QDateTime(now.date(), QTime(0, 0));
}

QString reminderSubtitle(const MaintenanceReminder &reminder, const QDateTime &now)
{
    if (reminderDue(reminder, now))
        return QStringLiteral("Due ") + monthDay(reminder.nextDate);
    return QStringLiteral("Next ") + monthDay(reminder.nextDate) + dot + reminder.intervalText();
}

QString programDoneLine(qsizetype done, qsizetype total)
{
    return QString::number(done) + QStringLiteral(" of ") + QString::number(total) + QStringLiteral(" sessions done");
}

} // namespace hub

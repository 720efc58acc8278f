#pragma once

#include "data/models/maintenance_reminder.h"
#include "data/models/practice_session_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The texts and choices of the coaching hub's practice cards, without a window.
namespace hub {

inline constexpr int shownSessions = 5;

// "3 sessions in the last 30 days (96 arrows)." or the empty-month line.
QString recentPracticeLine(const QList<PracticeSessionEntry> &sessions, const QDateTime &now);
// "<label> · 12 arrows", or "<label> · 3 min" for a guided routine that counted none.
QString sessionTitle(const PracticeSessionEntry &session);
// Due once its next date lies before today's local midnight.
bool reminderDue(const MaintenanceReminder &reminder, const QDateTime &now);
// "Due Dec 13" or "Next Dec 13 · every 7 days".
QString reminderSubtitle(const MaintenanceReminder &reminder, const QDateTime &now);
// "4 of 12 sessions done".
QString programDoneLine(qsizetype done, qsizetype total);

} // namespace hub

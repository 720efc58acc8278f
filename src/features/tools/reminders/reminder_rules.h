#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The rules of the reminder form, without a window.
namespace reminders {

struct Idea
{
    QString label;
    int days = 0;
};

// The idea chips of a category: the practice ideas for "practice", else maintenance.
const QList<Idea> &ideasFor(const QString &category);

// The interval typed as a whole number of days of at least 1, else nothing (1.5 and
// "abc" are not intervals).
std::optional<int> wholeDays(const QString &text);

// What still blocks a save, in order: "what the reminder is for", "how often, in days".
QStringList missingParts(const QString &title, const QString &interval);

// The range of the next-date picker: 365 days back to 1095 days ahead of `now`,
// widened to hold a stored next date outside it.
std::pair<QDate, QDate> pickerRange(const QDateTime &now, const QDateTime &next);

} // namespace reminders

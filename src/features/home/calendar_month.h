#pragma once

#include <QDate>
#include <QList>

#include <functional>
#include <optional>

// One day cell of the Home calendar.
struct CalendarDay
{
    QDate date;
    bool today = false;
    bool selected = false;
    bool hasEvents = false;
    bool marked = false;
    bool hasReminder = false;

    // A dot for events shows only on days that are not marked.
    bool showsDot() const { return hasEvents && !marked; }
    bool operator==(const CalendarDay &) const = default;
};

// The grid of one month with weeks starting on Sunday: blank cells before the first
// day, then one cell per day with its flags.
struct CalendarMonth
{
    using DayTest = std::function<bool(const QDate &day)>;

    QDate first;
    int leadingBlanks = 0;
    QList<CalendarDay> days;

    // `month` is any day of the month to show.
    static CalendarMonth build(const QDate &month, const std::optional<QDate> &selected, const QDate &today,
                               const DayTest &hasEvents, const DayTest &isMarked, const DayTest &hasReminder);

    int dayCount() const { return int(days.size()); }
    // The first day of the month before and after `month`'s.
    static QDate previousMonth(const QDate &month);
    static QDate nextMonth(const QDate &month);
};

#include "features/home/calendar_month.h"

// Builds the grid of one month, asking the caller's tests for the event, mark and reminder flags
// of each day, and steps from any date to the first day of a neighbouring month.
CalendarMonth CalendarMonth::build(const QDate &month, const std::optional<QDate> &selected, const QDate &today,
                                   const DayTest &hasEvents, const DayTest &isMarked, const DayTest &hasReminder)
{
    CalendarMonth grid;
    grid.first = QDate(month.year(), month.month(), 1);
    // A month that starts on Wednesday (3) gets 3 blanks, and one that starts on Sunday gets 7 % 7
    // = 0.
    grid.leadingBlanks = grid.first.dayOfWeek() % 7; // Sunday is 7 in Qt, 0 here
    const int count = grid.first.daysInMonth();
    grid.days.reserve(count);
    for (int d = 1; d <= count; ++d) {
        CalendarDay day;
        day.date = QDate(grid.first.year(), grid.first.month(), d);
        day.today = day.date == today;
        day.selected = selected && *selected == day.date;
        // Calling an empty std::function throws, so each test is checked first; a missing one
        // leaves its flag false.
        day.hasEvents = hasEvents && hasEvents(day.date);
        day.marked = isMarked && isMarked(day.date);
        day.hasReminder = hasReminder && hasReminder(day.date);
        grid.days.append(day);
    }
    return grid;
}

QDate CalendarMonth::previousMonth(const QDate &month)
{
    return QDate(month.year(), month.month(), 1).addMonths(-1);
}

QDate CalendarMonth::nextMonth(const QDate &month)
{
    return QDate(month.year(), month.month(), 1).addMonths(1);
}

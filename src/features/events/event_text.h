#pragma once

#include <QDate>
#include <QRegularExpression>
#include <QString>

#include <optional>

// Text helpers every event source shares.

// Runs of white space (any Unicode space, the no-break space too) become one blank;
// the ends are trimmed. A null text gives "".
QString cleanEventText(const QString &text);

// The month 1-12 of a word by its first three letters ("Sept" -> 9), or nothing.
std::optional<int> monthNumber(const QString &word);

// A date from year, month and day with calendar carrying: day 32 of January is
// 1 February, month 13 is January of the next year, day or month 0 steps back one.
// Nothing when the result lies before year 1.
std::optional<QDate> normalizedDate(int year, int month, int day);

// A compiled pattern of the events module: "\d" means an ASCII digit, "\s" any Unicode
// white space including the no-break space (write it outside character classes).
QRegularExpression eventPattern(const QString &pattern, bool ignoreCase = false);

struct DateRange
{
    QDate start;
    std::optional<QDate> end;
    bool operator==(const DateRange &) const = default;
};

// Reads the first date, or date range, written in free text: numeric m/d/yyyy dates
// first, otherwise month names with days. `today` gives the year when the text has
// none. Nothing when the text holds no readable date.
std::optional<DateRange> parseDateRange(const QString &text, const QDate &today);

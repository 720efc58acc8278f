/*
 * Turns loosely written event text into calendar dates. parseDateRange first folds long dashes and
 * white space, because its patterns expect plain hyphens and single blanks, then looks for numeric
 * dates and turns to month names if it finds none. Both routes build their dates with
 * normalizedDate, which carries days and months that are out of range. The patterns are function
 * statics, built by eventPattern at first use and shared by later calls.
 */
#include "features/events/event_text.h"

namespace {

// Spelled out because Qt's Unicode property option would widen "\d" along with "\s".
const QString &unicodeSpaceClass()
{
    static const QString space = QStringLiteral(
        "[\\t\\n\\x{0B}\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]");
    return space;
}

std::optional<int> groupNumber(const QRegularExpressionMatch &match, int group)
{
    // An optional group that took no part gives nothing rather than 0, so a missing year can be
    // told from a written one.
    if (!match.hasCaptured(group) || match.capturedLength(group) == 0)
        return std::nullopt;
    return match.capturedView(group).toInt();
}

} // namespace

QString cleanEventText(const QString &text)
{
    return text.simplified();
}

std::optional<int> monthNumber(const QString &word)
{
    static const char *const keys[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString key = word.left(3).toLower();
    for (int i = 0; i < 12; ++i) {
        if (key == QLatin1String(keys[i]))
            return i + 1;
    }
    return std::nullopt;
}

std::optional<QDate> normalizedDate(int year, int month, int day)
{
    // Months are counted from January of year 0. Month 13 of 2026 gives 24324, which splits into
    // year 2027 and month 1; month 0 gives 24311, December 2025.
    const qint64 months = qint64(year) * 12 + (month - 1);
    // C++ division rounds toward zero, so a negative count is shifted by 11 to round down: -1
    // becomes year -1, month 12, not year 0, month 0.
    const qint64 y = months >= 0 ? months / 12 : (months - 11) / 12;
    const int m = int(months - y * 12) + 1;
    if (y < 1 || y > 9999)
        return std::nullopt;
    // Counting from the first of the month lets the day carry: 31 February 2026 is 1 February plus
    // 30 days, 3 March. The year is checked again because day 0 of January in year 1 steps out of
    // range.
    const QDate date = QDate(int(y), m, 1).addDays(day - 1);
    if (!date.isValid() || date.year() < 1)
        return std::nullopt;
    return date;
}

QRegularExpression eventPattern(const QString &pattern, bool ignoreCase)
{
    QString expanded = pattern;
    expanded.replace(QStringLiteral("\\s"), unicodeSpaceClass());
    QRegularExpression expression(expanded, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                       : QRegularExpression::NoPatternOption);
    expression.optimize();
    return expression;
}

std::optional<DateRange> parseDateRange(const QString &input, const QDate &today)
{
    static const QRegularExpression numeric = eventPattern(QStringLiteral("(\\d{1,2})/(\\d{1,2})/(\\d{4})"));
    static const QRegularExpression named =
        eventPattern(QStringLiteral("([A-Za-z]{3,9})\\.? (\\d{1,2})(?:st|nd|rd|th)?,? ?(\\d{4})?"), true);
    static const QRegularExpression anyYear = eventPattern(QStringLiteral("\\b(20\\d\\d)\\b"));
    static const QRegularExpression dayRange = eventPattern(QStringLiteral("[A-Za-z]{3,9}\\.? \\d{1,2} ?- ?(\\d{1,2})"), true);

    QString text = input;
    text.replace(QChar(0x2013), QLatin1Char('-')).replace(QChar(0x2014), QLatin1Char('-'));
    text = cleanEventText(text);

    // Numeric dates outrank month names and are taken as written.
    {
        QRegularExpressionMatchIterator it = numeric.globalMatch(text);
        std::optional<QRegularExpressionMatch> first, last;
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (!first)
                first = match;
            last = match;
        }
        if (first) {
            const auto dateOf = [](const QRegularExpressionMatch &m) {
                return normalizedDate(m.capturedView(3).toInt(), m.capturedView(1).toInt(), m.capturedView(2).toInt());
            };
            const std::optional<QDate> start = dateOf(*first);
            if (!start)
                return std::nullopt;
            DateRange range{*start, std::nullopt};
            // Equal offsets mean the text holds a single numeric date, so the range has no end.
            // Dates between the first and the last are ignored.
            if (last->capturedStart() != first->capturedStart()) {
                range.end = dateOf(*last);
                if (!range.end)
                    return std::nullopt;
            }
            return range;
        }
    }

    struct Kept
    {
        int month;
        int day;
        std::optional<int> year;
    };
    QList<Kept> kept;
    QRegularExpressionMatchIterator it = named.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (const std::optional<int> month = monthNumber(match.captured(1)))
            kept.append({*month, match.capturedView(2).toInt(), groupNumber(match, 3)});
    }
    if (kept.isEmpty())
        return std::nullopt;

    // Dates without a year take it from the first month-name date that has one, else from a
    // standalone 20xx in the text, else from today.
    int fallbackYear = today.year();
    bool yearFromLaterMatch = false;
    bool found = false;
    for (const Kept &k : kept) {
        if (k.year) {
            fallbackYear = *k.year;
            yearFromLaterMatch = true;
            found = true;
            break;
        }
    }
    if (!found) {
        const QRegularExpressionMatch match = anyYear.match(text);
        if (match.hasMatch())
            fallbackYear = match.capturedView(1).toInt();
    }

    const Kept &head = kept.first();
    std::optional<QDate> start = normalizedDate(head.year.value_or(fallbackYear), head.month, head.day);
    if (!start)
        return std::nullopt;
    std::optional<QDate> end;
    if (kept.size() >= 2) {
        const Kept &tail = kept.last();
        end = normalizedDate(tail.year.value_or(fallbackYear), tail.month, tail.day);
        if (!end)
            return std::nullopt;
        // "Dec 30 - Jan 2, 2027": the start took its year from the end, so it lies in the year before.
        if (!head.year && yearFromLaterMatch && *start > *end) {
            // In that example both dates first get 2027, which puts 30 December after 2 January,
            // so the start is rebuilt in 2026.
            start = normalizedDate(head.year.value_or(fallbackYear) - 1, head.month, head.day);
            if (!start)
                return std::nullopt;
        }
    } else {
        const QRegularExpressionMatch match = dayRange.match(text);
        if (match.hasMatch()) {
            const int endDay = match.capturedView(1).toInt();
            // "Dec 30 - 2": an end day below the start day lies in the next month.
            const int month = start->month() + (endDay < start->day() ? 1 : 0);
            // Month 13 is fine here: normalizedDate turns it into January of the next year.
            end = normalizedDate(start->year(), month, endDay);
            if (!end)
                return std::nullopt;
        }
    }
    // "Dec 30 - Jan 2" read in 2026 first ends on 2 January 2026 and is moved to 2027 here.
    // Numeric ranges have returned earlier and skip this step.
    if (end && *end < *start) {
        const QDate later = end->addYears(1);
        if (!later.isValid())
            return std::nullopt;
        end = later;
    }
    return DateRange{*start, end};
}

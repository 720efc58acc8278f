/*
 * Works out how a round is laid out and holds the ranking, number and date helpers that the result
 * texts share. RoundShape::of takes its figures from the format when the id is known and otherwise
 * derives them from what the archers recorded. Dates start from the locale's own patterns, which
 * are trimmed and not replaced, so the order of day and month stays local.
 */
#include "features/scoring/results/round_shape.h"

#include <algorithm>
#include <cmath>

RoundShape RoundShape::of(const ShootRound &round)
{
    RoundShape shape;
    const RoundFormat &format = RoundFormat::byId(round.format);
    // The lookup returns a format for any id, so comparing ids tells whether it is the one asked
    // for.
    const bool known = format.id() == round.format;
    if (round.isThreeD()) {
        shape.threeD = true;
        shape.formatName = format.name();
        return shape;
    }
    // The shape keeps a pointer to the format and does not own it.
    if (known) {
        shape.format = &format;
        shape.ends = format.ends();
        shape.arrowsPerEnd = format.arrowsPerEnd();
        shape.maxValue = format.max();
        shape.possible = format.perfect();
        shape.formatName = format.name();
        return shape;
    }
    shape.formatName = round.format;
    bool anyEnds = false;
    bool anyScores = false;
    for (const RoundArcher &archer : round.archers) {
        anyEnds = anyEnds || !archer.ends.empty();
        anyScores = anyScores || !archer.scores.empty();
        // The highest recorded index sets the count: with ends 0 and 6 recorded the shape has 7
        // ends, gaps included. This relies on the ends being sorted by index.
        if (!archer.ends.empty())
            shape.ends = std::max(shape.ends, archer.ends.rbegin()->first + 1);
        for (const auto &[index, end] : archer.ends)
            shape.arrowsPerEnd = std::max(shape.arrowsPerEnd, int(end.size()));
    }
    // Needs recorded scores as well as no ends, so a round with nothing recorded stays end by end.
    shape.threeD = !anyEnds && anyScores;
    return shape;
}

QString RoundShape::legLabel(int endIndex) const
{
    return format ? format->legForEnd(endIndex).label() : QString();
}

QList<RoundArcher> rankedByTotal(const QList<RoundArcher> &archers)
{
    QList<RoundArcher> ranked = archers;
    // The strict comparison is needed for a valid sort order, and the stable sort is what leaves
    // ties in place.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RoundArcher &a, const RoundArcher &b) { return a.total() > b.total(); });
    return ranked;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

long long roundedHalfAway(double value)
{
    return std::llround(value);
}

namespace {

// The long date pattern cut down to abbreviated weekday and month names.
QString shortenedNames(QString pattern)
{
    pattern.replace(QStringLiteral("dddd"), QStringLiteral("ddd"));
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern;
}

// The long date pattern without its weekday: "MMMM d, yyyy" from "dddd, MMMM d, yyyy".
QString withoutWeekday(QString pattern)
{
    const int at = pattern.indexOf(QStringLiteral("dddd"));
    if (at < 0)
        return pattern;
    int end = at + 4;
    // Separators after the weekday go with it, up to the next pattern letter or an apostrophe,
    // which opens quoted literal text that must stay whole.
    while (end < pattern.size() && !pattern[end].isLetter() && pattern[end] != QLatin1Char('\''))
        ++end;
    pattern.remove(at, end - at);
    return pattern.trimmed();
}

} // namespace

QString formatDate(const QDateTime &time, DatePattern pattern, const QLocale &locale)
{
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    const QString longDate = locale.dateFormat(QLocale::LongFormat);
    switch (pattern) {
    case DatePattern::dayMonthYear:
        return locale.toString(time, shortenedNames(longDate));
    case DatePattern::hourMinute:
        return locale.toString(time, shortTime);
    case DatePattern::mediumDateShortTime:
        // The weekday has to be removed first, because shortening turns "dddd" into "ddd" and the
        // search would then miss it.
        return locale.toString(time, shortenedNames(withoutWeekday(longDate))) + QLatin1Char(' ')
               + locale.toString(time, shortTime);
    }
    return {};
}

QString roundDateLine(const ShootRound &round)
{
    return formatDate(round.startedAt, DatePattern::dayMonthYear) + QLatin1Char(' ')
           + formatDate(round.startedAt, DatePattern::hourMinute);
}

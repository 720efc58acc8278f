/*
 * Formats a date or time by choosing a Qt pattern for the skeleton and letting the locale fill in
 * its own names. The QDateTime overload handles jm itself and passes the date part on for the
 * other skeletons. The order of date parts is fixed by the patterns, while the time pattern comes
 * from the locale.
 */
#include "support/date_skeletons.h"

namespace {

QString datePattern(DateSkeleton skeleton)
{
    switch (skeleton) {
    case DateSkeleton::MMMd: return QStringLiteral("MMM d");
    case DateSkeleton::MMMEd: return QStringLiteral("ddd, MMM d");
    case DateSkeleton::MMM: return QStringLiteral("MMM");
    case DateSkeleton::yMMMd: return QStringLiteral("MMM d, yyyy");
    case DateSkeleton::yMMMEd: return QStringLiteral("ddd, MMM d, yyyy");
    case DateSkeleton::yMMMM: return QStringLiteral("MMMM yyyy");
    case DateSkeleton::jm: break;
    }
    return {};
}

QString timePattern(const QLocale &locale)
{
    // The locale's short time, without seconds.
    return locale.timeFormat(QLocale::ShortFormat).remove(QStringLiteral(":ss"));
}

} // namespace

QString formatSkeleton(const QDate &date, DateSkeleton skeleton, const QLocale &locale)
{
    // A bare date has no time of day, so jm gives empty text.
    if (skeleton == DateSkeleton::jm)
        return {};
    return locale.toString(date, datePattern(skeleton));
}

QString formatSkeleton(const QDateTime &time, DateSkeleton skeleton, const QLocale &locale)
{
    if (skeleton == DateSkeleton::jm)
        return locale.toString(time.time(), timePattern(locale));
    return formatSkeleton(time.date(), skeleton, locale);
}

/*
 * Formats dates through the default QLocale: month and day names follow the locale, while the
 * patterns here fix the order of the parts.
 */
#include "features/coaching/coaching_dates.h"

#include <QLocale>

QString monthDay(const QDateTime &time) { return monthDay(time.date()); }
QString monthDay(const QDate &date) { return QLocale().toString(date, QStringLiteral("MMM d")); }
QString yearMonthDay(const QDateTime &time) { return yearMonthDay(time.date()); }
QString yearMonthDay(const QDate &date) { return QLocale().toString(date, QStringLiteral("MMM d, yyyy")); }
QString weekdayDate(const QDate &date) { return QLocale().toString(date, QStringLiteral("ddd, MMM d, yyyy")); }

QString dateAndTime(const QDateTime &time)
{
    // Just the time of day uses the locale's own short pattern.
    const QLocale locale;
    return yearMonthDay(time) + QLatin1Char(' ') + locale.toString(time.time(), locale.timeFormat(QLocale::ShortFormat));
}

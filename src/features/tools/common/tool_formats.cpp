/*
 * Formats dates, times and whole numbers through one shared US English locale, which is created on
 * first use and then reused.
 */
#include "features/tools/common/tool_formats.h"

#include <QLocale>

namespace toolfmt {
namespace {
const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}
} // namespace

QString monthDay(const QDateTime &time)
{
    return usEnglish().toString(time, QStringLiteral("MMM d"));
}

QString date(const QDateTime &time)
{
    return usEnglish().toString(time, QStringLiteral("MMM d, yyyy"));
}

QString time(const QDateTime &time)
{
    return usEnglish().toString(time, QStringLiteral("h:mm AP"));
}

QString dateTime(const QDateTime &time)
{
    // The qualified name is needed because the parameter called time hides the function of that
    // name.
    return date(time) + QLatin1Char(' ') + toolfmt::time(time);
}

QString whole(long long value)
{
    return usEnglish().toString(value);
}
} // namespace toolfmt

/*
 * Adds ".0" to a number whose text looks whole, so 10 gives "10.0", while 1e+30, inf and nan stay
 * as they are.
 */
#include "support/shortest_number.h"

#include <QLocale>

QString shortestNumber(double value)
{
    QString text = QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf"))
        && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

/*
 * Formats numbers and file names independently of the system locale.
 */
#include "features/tools/calculators/calc_text.h"

#include <QRegularExpression>

#include <cmath>

namespace calc {

const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// A value such as -0.3 rounds to negative zero, which would print as "-0"; the comparison replaces
// it with plain zero.
QString whole(double value)
{
    const double r = std::round(value);
    return QString::number(r == 0 ? 0.0 : r, 'f', 0);
}

// Decides on the finished text: -0.04 with one decimal prints "-0.0", has nothing left once signs,
// zeros and points are removed, and so loses its minus. "-0.1" keeps it.
QString fixed(double value, int decimals)
{
    const QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && QString(text).remove(QRegularExpression(QStringLiteral("[-0.]"))).isEmpty())
        return text.mid(1);
    return text;
}

QString grouped(double value)
{
    const double r = std::round(value);
    QLocale locale = usEnglish();
    return locale.toString(r == 0 ? 0.0 : r, 'f', 0);
}

QString safeFileName(const QString &text, const QString &extension, const QString &fallback)
{
    static const QRegularExpression run(QStringLiteral("[^A-Za-z0-9]+"));
    QString base = QString(text).replace(run, QStringLiteral("_"));
    if (base.isEmpty())
        base = fallback;
    return base + QLatin1Char('.') + extension;
}

} // namespace calc

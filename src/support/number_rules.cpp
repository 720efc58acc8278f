/*
 * Reads, formats and checks typed numbers. parseDecimal is the common reader behind parseNum and
 * checkNumber, so both accept the same texts, while checkNumber adds the limits and builds its
 * messages with formatBound.
 */
#include "support/number_rules.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr double largestNumber = 1000000.0;

} // namespace

std::optional<double> parseDecimal(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A comma is a decimal separator, not a grouping one: "1,5" reads as 1.5 and "1,234" as 1.234,
    // while "1,234.5" ends up with two points and is rejected.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    // "nan" and "inf" read as numbers but are not ones a user means.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double parseNum(const QString &text, double fallback)
{
    return parseDecimal(text).value_or(fallback);
}

QString fmt(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString exactText(std::optional<double> value, int minDecimals)
{
    if (!value)
        return {};
    const QString shortest = QString::number(*value, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : shortest.size() - point - 1;
    // fmt is used only when the shortest text has too few decimals, so it pads and does not round:
    // 28.5 with a minimum of 2 becomes "28.50".
    return decimals >= minDecimals ? shortest : fmt(*value, minDecimals);
}

QString formatBound(double bound)
{
    // The size limit keeps the cast to a 64-bit integer in range.
    if (std::trunc(bound) == bound && std::fabs(bound) < 1e15)
        return QString::number(static_cast<qint64>(bound));
    return QString::number(bound, 'g', QLocale::FloatingPointShortest);
}

std::optional<QString> checkNumber(const QString &text, const NumberRules &rules)
{
    // Blank text is settled before parsing, so an optional field left empty is accepted and not
    // reported as a wrong number.
    if (text.trimmed().isEmpty()) {
        if (rules.required)
            return QStringLiteral("Required");
        return std::nullopt;
    }
    const std::optional<double> parsed = parseDecimal(text);
    if (!parsed)
        return QStringLiteral("Enter a number");
    const double value = *parsed;
    if (std::fabs(value) > largestNumber)
        return QStringLiteral("That number is too large");

    const QString unit = rules.unit.trimmed();
    const QString unitPart = unit.isEmpty() ? QString() : QStringLiteral(" ") + unit;
    const QString zeroMessage = rules.label + QStringLiteral(" can't be zero") + unitPart;

    // With a minimum of 1, an entry of 0 gets the zero message and 0.5 gets "is too small". With a
    // minimum of 0, -1 gets only "must be at least 0".
    if (rules.min && value < *rules.min) {
        if (value == 0)
            return zeroMessage;
        const QString atLeast = QStringLiteral(" must be at least ") + formatBound(*rules.min) + unitPart;
        if (*rules.min <= 0)
            return rules.label + atLeast;
        return rules.label + QStringLiteral(" is too small;") + atLeast;
    }
    if (rules.max && value > *rules.max)
        return rules.label + QStringLiteral(" must be at most ") + formatBound(*rules.max) + unitPart;
    // Zero is refused here only when no bound is set; with a bound, the range checks above decide.
    if (value == 0 && !rules.min && !rules.max)
        return zeroMessage;
    return std::nullopt;
}

QString filterDecimalInput(const QString &text, bool allowNegative)
{
    QString result;
    result.reserve(text.size());
    bool separatorWritten = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            result.append(c);
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (!separatorWritten) {
                result.append(QLatin1Char('.'));
                // Later separators are dropped but their digits stay, so "1.2,3" becomes "1.23".
                separatorWritten = true;
            }
        } else if (c == QLatin1Char('-') && allowNegative && result.isEmpty()) {
            result.append(c);
        }
    }
    return result;
}

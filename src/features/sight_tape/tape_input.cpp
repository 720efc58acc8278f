/*
 * Turns typed distances and ranges into numbers and back into text, and converts a tape step
 * between yards and meters. The parsers skip pieces they cannot read, so unusable input gives an
 * empty list.
 */
#include "features/sight_tape/tape_input.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

double roundHalfAway(double value)
{
    return std::round(value);
}

std::vector<double> TapeInput::distances(const QString &text)
{
    static const QRegularExpression split(QStringLiteral("[,;\\s]+"));
    std::vector<double> out;
    for (const QString &piece : text.split(split)) {
        bool ok = false;
        const double v = piece.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v <= 0)
            continue;
        // Repeats are dropped and typed order is kept: "30, 20 30" gives 30, 20.
        if (std::find(out.begin(), out.end(), v) == out.end())
            out.push_back(v);
    }
    return out;
}

QString TapeInput::distancesText(const std::vector<double> &values)
{
    QStringList parts;
    // Whole values print as integers because 'g' may choose exponent form; the 1e15 limit keeps
    // the cast within qint64.
    for (double v : values)
        parts << (v == std::floor(v) && std::abs(v) < 1e15 ? QString::number(qint64(v))
                                                            : QString::number(v, 'g', QLocale::FloatingPointShortest));
    return parts.join(QStringLiteral(", "));
}

std::vector<std::pair<double, double>> TapeInput::ranges(const QString &text)
{
    static const QRegularExpression split(QStringLiteral("[,;]+"));
    // The separator is a run of the listed characters, so "20-30" and "20 to 30" both match, while
    // "20 30" and "-5" are skipped.
    static const QRegularExpression piece(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*(?:[-\u2013to]+\\s*(\\d+(?:\\.\\d+)?))?\\s*$"));
    std::vector<std::pair<double, double>> out;
    for (const QString &p : text.split(split)) {
        const QRegularExpressionMatch m = piece.match(p);
        if (!m.hasMatch())
            continue;
        const double a = m.captured(1).toDouble();
        if (m.captured(2).isEmpty()) {
            out.emplace_back(a, a);
        } else {
            const double b = m.captured(2).toDouble();
            // Reversed input is put in order: "30-20" becomes 20, 30.
            out.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    return out;
}

QString TapeInput::rangesText(const std::vector<std::pair<double, double>> &ranges)
{
    QStringList parts;
    for (const auto &[lo, hi] : ranges) {
        if (lo == hi)
            parts << QString::number(qint64(roundHalfAway(lo)));
        else
            parts << QStringLiteral("%1-%2").arg(qint64(roundHalfAway(lo))).arg(qint64(roundHalfAway(hi)));
    }
    return parts.join(QStringLiteral(", "));
}

double convertTapeStep(bool toMeters, double step)
{
    const double x = toMeters ? step * 0.9144 : step / 0.9144;
    // From 2.5 up, x / 5 is at least 0.5, so the result is never 0: 3 yd is 2.74 m and becomes 5.
    // Smaller steps become 1 or 2.
    if (x >= 2.5)
        return roundHalfAway(x / 5) * 5;
    return std::clamp(roundHalfAway(x), 1.0, 2.0);
}

/*
 * Stretches sight marks from inches of pin travel to inches of tape on a wheel, and judges whether
 * the result goes round the wheel without overlapping. One factor, turns per inch times the
 * circumference, drives the length, the scaled marks and the note, and the fit test compares that
 * length with a single circumference. Nothing is kept between calls.
 */
#include "features/sight_tape/dial_tape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
}

double DialTape::wheelFactor(const TapeStyle &style)
{
    return style.wheelTurnsPerInch * std::numbers::pi * style.wheelDiameterIn;
}

double DialTape::lengthIn(const std::vector<TapeMark> &marks, const TapeStyle &style)
{
    if (marks.empty())
        return 0;
    double lo = marks.front().markIn;
    double hi = lo;
    for (const TapeMark &m : marks) {
        lo = std::min(lo, m.markIn);
        hi = std::max(hi, m.markIn);
    }
    // Length runs from 0 unless a mark lies below it: marks from 0.5 to 2 count as 2 in, marks
    // from -0.5 to 2 as 2.5 in, before the factor.
    const double origin = lo < 0 ? lo : 0;
    return (hi - origin) * wheelFactor(style);
}

bool DialTape::fits(const std::vector<TapeMark> &marks, const TapeStyle &style)
{
    return lengthIn(marks, style) <= std::numbers::pi * style.wheelDiameterIn + 1e-9;
}

std::vector<TapeMark> DialTape::scaleMarks(const std::vector<TapeMark> &marks, const TapeStyle &style)
{
    const double k = wheelFactor(style);
    std::vector<TapeMark> scaled;
    scaled.reserve(marks.size());
    for (const TapeMark &m : marks)
        scaled.push_back({m.distance, m.markIn * k});
    // A counter-clockwise tape is mirrored about its largest mark and walked backwards, so
    // ascending marks stay ascending: 0, 1, 3 becomes 0, 2, 3.
    if (style.wheelDirection == WheelDirection::clockwise || scaled.empty())
        return scaled;
    double most = scaled.front().markIn;
    for (const TapeMark &m : scaled)
        most = std::max(most, m.markIn);
    std::vector<TapeMark> turned;
    turned.reserve(scaled.size());
    for (auto it = scaled.rbegin(); it != scaled.rend(); ++it)
        turned.push_back({it->distance, most - it->markIn});
    return turned;
}

QString DialTape::note(const std::vector<TapeMark> &marks, const TapeStyle &style)
{
    const double length = lengthIn(marks, style);
    const double d = style.wheelDiameterIn;
    QString text = QStringLiteral("%1x a slider's spacing. The tape is %2 in long; one trip round the %3 in wheel is %4 in.")
                       .arg(QString::number(wheelFactor(style), 'f', 2), QString::number(length, 'f', 2),
                            QString::number(d, 'f', 2), QString::number(std::numbers::pi * d, 'f', 2));
    if (!fits(marks, style))
        text += QStringLiteral(" It is longer than the wheel, so it would overlap itself: use a bigger wheel, fewer "
                               "turns per inch, or a shorter range.");
    return text;
}

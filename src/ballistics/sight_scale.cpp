/*
 * Converts sight travel into readings on the sight's scale, working in decimal marks and
 * translating click notation on the way in and out.
 */
#include "ballistics/sight_scale.h"

#include <QString>

#include <cmath>

bool SightScale::valid() const
{
    return std::isfinite(markPitch) && std::abs(markPitch) > 1e-9 && markDivisions >= 1;
}

int SightScale::_clickDigits() const
{
    // Ten divisions need one digit (9), twenty need two (19). Widening first keeps the subtraction
    // from overflowing.
    const int width = int(QString::number(qint64(markDivisions) - 1).size());
    return width < 1 ? 1 : width;
}

double SightScale::toDecimal(double sightNumber) const
{
    return clickNotation ? clickToDecimal(sightNumber) : sightNumber;
}

double SightScale::decimalToClick(double decimal) const
{
    if (markDivisions < 1)
        return std::nan("");
    const double sign = decimal < 0 ? -1 : 1;
    const double a = std::abs(decimal);
    const double whole = std::floor(a);
    // With 20 divisions, 3.35 has 7 clicks and is written 3.07; clickToDecimal turns it back.
    const double clicks = std::round((a - whole) * markDivisions);
    return sign * (whole + clicks / std::pow(10.0, _clickDigits()));
}

double SightScale::clickToDecimal(double click) const
{
    if (markDivisions < 1)
        return std::nan("");
    const double sign = click < 0 ? -1 : 1;
    const double a = std::abs(click);
    const double whole = std::floor(a);
    const double clicks = std::round((a - whole) * std::pow(10.0, _clickDigits()));
    return sign * (whole + clicks / markDivisions);
}

double SightScale::roundTo(double value, double step)
{
    if (!std::isfinite(value) || !(step > 0))
        return std::nan("");
    const double sign = value < 0 ? -1 : 1;
    // Working on the absolute value sends halves away from zero, and 1e-9 lifts halves that landed
    // just below: -1.25 by 0.5 gives -1.5.
    return sign * std::floor(std::abs(value) / step + 0.5 + 1e-9) * step;
}

double SightScale::markAfter(double zeroReading, double travelIn) const
{
    if (!valid())
        return std::nan("");
    const double n = markDivisions;
    const double c = toDecimal(zeroReading) + travelIn * markPitch;
    if (!clickNotation)
        return roundTo(c, 1 / n);
    // The nudge follows the sign for the same reason as in roundTo, and decimalToClick then
    // receives a whole number of steps.
    const double steps = c >= 0 ? std::round(c * n + 1e-9) : std::round(c * n - 1e-9);
    return decimalToClick(steps / n);
}

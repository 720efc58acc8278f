/*
 * Works out an arrow's weight, speed and balance from its parts. Measurements win where they
 * exist: totalGrains() prefers the weighed value and foc() the balance point, while partsGrains()
 * and focFromParts() ignore both. Speed, grains per pound and front share all build on
 * totalGrains().
 */
#include "ballistics/arrow_build.h"

#include <cmath>

double ArrowBuild::partsGrains() const
{
    return gpi * lengthIn + frontGrains() + rearGrains();
}

double ArrowBuild::totalGrains() const
{
    return weighedGrains.value_or(partsGrains());
}

bool ArrowBuild::sameParts(const ArrowBuild &o) const
{
    return lengthIn == o.lengthIn && gpi == o.gpi && pointGrains == o.pointGrains && insertGrains == o.insertGrains
           && collarGrains == o.collarGrains && nockGrains == o.nockGrains && vaneGrains == o.vaneGrains
           && wrapGrains == o.wrapGrains && vaneCount == o.vaneCount;
}

double ArrowBuild::speedFps(double knownFps, double knownGrains) const
{
    const double total = totalGrains();
    // For example, 300 fps at 400 grains becomes 300 * sqrt(500 / 600), about 274 fps, at 500
    // grains. Without usable inputs the known speed comes back unchanged.
    if (knownFps > 0 && knownGrains > 0 && total > 0)
        return knownFps * std::sqrt((knownGrains + 100) / (total + 100));
    return knownFps;
}

double ArrowBuild::grainsPerPound(double drawWeightLb) const
{
    return drawWeightLb > 0 ? totalGrains() / drawWeightLb : 0;
}

double ArrowBuild::frontShare() const
{
    // The total may be a weighed one, while the front is summed from parts.
    const double total = totalGrains();
    return total > 0 ? frontGrains() / total * 100 : 0;
}

double ArrowBuild::focOf(double gpi, double lengthIn, double frontGrains, double rearGrains)
{
    const double l = lengthIn;
    const double total = gpi * l + frontGrains + rearGrains;
    // The negated tests also turn NaN into 0.
    if (!(total > 0) || !(l > 0))
        return 0;
    // Moments about the nock end, divided by the total, give the balance point. With 8 gpi, 30 in,
    // 150 grains front and 30 rear: 8115 / 420 is 19.32 in, 4.32 in ahead of the middle, so 14.4%.
    return ((gpi * l * l / 2 + frontGrains * l + rearGrains * 0.5) / total - l / 2) / l * 100;
}

double ArrowBuild::focFromParts() const
{
    return focOf(gpi, lengthIn, frontGrains(), rearGrains());
}

double ArrowBuild::foc() const
{
    if (balancePointIn && lengthIn > 0)
        return (*balancePointIn - lengthIn / 2) / lengthIn * 100;
    return focFromParts();
}

QString ArrowBuild::focNote() const
{
    const double f = foc();
    if (f < 8)
        return QStringLiteral("Low for most uses. Target and 3D archers usually run about 8 to 12%.");
    if (f >= 8 && f <= 12)
        return QStringLiteral("In the usual range for target and 3D (about 8 to 12%).");
    if (!(f <= 16))
        return QStringLiteral("Very high. It helps broadhead flight but costs speed and drops the arrow faster.");
    // Exactly 12 was already taken by the target band.
    return QStringLiteral("In the usual range for hunting (about 12 to 16%).");
}

ArrowBuild ArrowBuild::withPoint(double grains) const
{
    ArrowBuild copy = *this;
    copy.pointGrains = grains;
    // The balance point was measured with the old point, so foc() must go back to the parts.
    copy.balancePointIn.reset();
    // A weighed 420 grains becomes 445 when a 100 grain point gives way to 125.
    if (weighedGrains)
        copy.weighedGrains = *weighedGrains + grains - pointGrains;
    return copy;
}

ArrowBuild ArrowBuild::of(const ArrowParts &parts)
{
    const ArrowWeightParts &w = parts.weights;
    ArrowBuild b;
    b.lengthIn = parts.lengthIn.value_or(0);
    b.gpi = parts.gpi.value_or(0);
    b.pointGrains = parts.point();
    b.insertGrains = w.insert();
    b.collarGrains = w.collar();
    b.nockGrains = w.nock();
    b.vaneGrains = w.vane();
    b.wrapGrains = w.wrap();
    b.vaneCount = w.count();
    b.balancePointIn = parts.balancePointIn;
    b.weighedGrains = parts.weighedGrains;
    return b;
}

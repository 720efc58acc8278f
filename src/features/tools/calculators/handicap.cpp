/*
 * Models arrow hits as a circular spread around the centre and derives from it the score expected
 * at a handicap. tableScore rounds that expectation into a whole table entry, and forScore
 * searches those entries backwards for the handicap of a given score. The spread depends on
 * handicap and distance, the ring chances on spread, face size and arrow radius.
 */
#include "features/tools/calculators/handicap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double stepFactor = 1.035;
constexpr double handicapOffset = 6;
constexpr double baseSpreadRad = 5e-4;
constexpr double distanceTermPerMetre = 0.00365;
constexpr double yardToMetre = 0.9144;
constexpr double inchToCm = 2.54;
constexpr double arrowRadiusIndoorCm = 0.465;
constexpr double arrowRadiusOutdoorCm = 0.275;
constexpr double indoorLimitYd = 25;

} // namespace

bool Handicap::indoor(const RoundFormat &format)
{
    for (const RoundLeg &leg : format.legList())
        if (leg.distanceYd() > indoorLimitYd)
            return false;
    return format.metres() != 50 && format.metres() != 70;
}

double Handicap::expectedScore(const RoundFormat &format, double h)
{
    const double a = indoor(format) ? arrowRadiusIndoorCm : arrowRadiusOutdoorCm;
    // Handicap 0 gives 1.035^6, about 1.229, and each further point multiplies the spread by
    // 1.035.
    const double k = std::pow(stepFactor, h + handicapOffset);
    double total = 0;
    for (const RoundLeg &leg : format.legList()) {
        const double d = leg.metres() >= 1 ? leg.metres() : leg.distanceYd() * yardToMetre;
        // The factor 100 turns metres into centimetres, the unit of the ring radii. At 18 m and
        // handicap 0, sigma is about 1.18 cm.
        const double sigma = d * 100 * k * baseSpreadRad * std::exp(distanceTermPerMetre * d);
        double perArrow = 0;
        double inside = 0;
        for (const Ring &ring : format.rings()) {
            // The arrow radius is added to r below because a shaft that touches a line scores the
            // higher ring.
            const double r = ring.radius * leg.faceRadiusIn() * inchToCm;
            const double p = 1 - std::exp(-((r + a) * (r + a)) / (sigma * sigma));
            // Rings must come innermost first, since p covers the whole disc and the part already
            // counted is subtracted. Chances of 0.4 and 0.7 for values 10 and 9 give 4 + 2.7 =
            // 6.7.
            perArrow += ring.value * (p - inside);
            inside = p;
        }
        total += format.arrowsPerEnd() * leg.ends() * perArrow;
    }
    return total;
}

int Handicap::tableScore(const RoundFormat &format, int h)
{
    return std::min(int(std::ceil(expectedScore(format, h))), format.perfect());
}

std::optional<int> Handicap::forScore(const RoundFormat &format, int score)
{
    if (score < 0 || score > format.perfect())
        return std::nullopt;
    // The table only falls as the handicap rises (a wider spread never scores more),
    // so the first handicap whose table score is at most the score is found by
    // halving the range; none up to the highest gives the highest.
    int first = lowest;
    int last = highest;
    while (first < last) {
        // Rounding down keeps middle below last, so both branches shrink the range and the loop
        // ends.
        const int middle = first + (last - first) / 2;
        if (tableScore(format, middle) <= score)
            last = middle;
        else
            first = middle + 1;
    }
    return first;
}

bool Handicap::supports(const RoundFormat &format)
{
    static const QStringList unsupported{QStringLiteral("3d"), QStringLiteral("vegas"), QStringLiteral("nfaa5"),
                                         QStringLiteral("field"), QStringLiteral("ifaa_field")};
    if (unsupported.contains(format.id()))
        return false;
    for (const RoundLeg &leg : format.legList())
        if (!(leg.distanceYd() > 0))
            return false;
    return format.rings().size() >= 3;
}

const QList<RoundFormat> &Handicap::formats()
{
    static const QList<RoundFormat> list = [] {
        QList<RoundFormat> kept;
        for (const RoundFormat &format : RoundFormat::all())
            if (supports(format))
                kept.append(format);
        return kept;
    }();
    return list;
}

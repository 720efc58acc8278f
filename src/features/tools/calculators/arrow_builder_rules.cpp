/*
 * Turns an arrow build into the texts of a result card and writes chosen parts back into an arrow
 * profile. Weight and balance come from ArrowBuild itself; speed, energy and momentum all go
 * through speedOf(), so they are present or missing together. The functions keep no state and can
 * be called in any order.
 */
#include "features/tools/calculators/arrow_builder_rules.h"

#include "features/tools/calculators/calc_text.h"

#include <algorithm>
#include <cmath>

using calc::fixed;

namespace arrow_builder {

bool complete(const ArrowBuild &b)
{
    return b.lengthIn > 0 && b.gpi > 0 && b.pointGrains > 0;
}

// Adds the current weight just when it is positive and not listed: 110 lands between 100 and 125,
// while 100 is not doubled. The comparison is exact, so 100.5 becomes an entry of its own.
std::vector<double> pointWeights(double current)
{
    std::vector<double> list{60, 70, 85, 100, 125, 150, 175, 200};
    if (current > 0 && std::find(list.begin(), list.end(), current) == list.end())
        list.push_back(current);
    std::sort(list.begin(), list.end());
    return list;
}

namespace {

// The single gate for the speed-based texts: without a complete build and a usable reference there
// is no estimate, and the callers show a dash.
std::optional<double> speedOf(const ArrowBuild &b, const BuildReference &ref)
{
    if (!complete(b) || !ref.available())
        return std::nullopt;
    return b.speedFps(ref.bowSpeedFps, ref.arrowGrains);
}

} // namespace

QString speedText(const ArrowBuild &b, const BuildReference &ref)
{
    const auto v = speedOf(b, ref);
    return v ? calc::whole(*v) : QStringLiteral("-");
}

// Weight times speed squared over a fixed divisor: 400 grains at 280 fps give 400 * 280 * 280 /
// 450240, shown as "69.7".
QString energyText(const ArrowBuild &b, const BuildReference &ref)
{
    const auto v = speedOf(b, ref);
    return v ? fixed(b.totalGrains() * *v * *v / 450240, 1) : QStringLiteral("-");
}

// Linear in speed, unlike the energy: 400 grains at 280 fps give 400 * 280 / 225218, shown as
// "0.50".
QString momentumText(const ArrowBuild &b, const BuildReference &ref)
{
    const auto v = speedOf(b, ref);
    return v ? fixed(b.totalGrains() * *v / 225218, 2) : QStringLiteral("-");
}

QStringList resultLines(const ArrowBuild &b, std::optional<double> drawWeightLb, const BuildReference &ref)
{
    QStringList lines;
    // A balance point counts as measured only with a length to relate it to.
    const bool measured = b.balancePointIn.has_value() && b.lengthIn > 0;
    lines << calc::whole(b.totalGrains()) + QStringLiteral(" gr finished")
                 + (b.weighedGrains ? QStringLiteral(" (weighed)") : QString());
    if (b.weighedGrains)
        lines << QStringLiteral("The parts alone add up to ") + calc::whole(b.partsGrains()) + QStringLiteral(" gr.");
    lines << QStringLiteral("Front of centre ") + fixed(b.foc(), 1) + QLatin1Char('%')
                 + (measured ? QStringLiteral(" (measured)") : QString());
    lines << b.focNote();
    if (measured)
        lines << QStringLiteral("From the parts alone it works out to ") + fixed(b.focFromParts(), 1)
                     + QStringLiteral("%.");
    lines << calc::whole(b.frontShare()) + QStringLiteral("% of the weight is in the front (point, insert, collar)");
    if (drawWeightLb && *drawWeightLb > 0) {
        const double g = b.grainsPerPound(*drawWeightLb);
        // Compares the rounded figure, so that the verdict matches the number shown: 4.96 reads
        // "5.0" and passes, 4.94 reads "4.9" and does not.
        lines << fixed(g, 1) + QStringLiteral(" gr per lb at ") + fixed(*drawWeightLb, 0) + QStringLiteral(" lb. ")
                     + (std::round(g * 10) / 10 >= 5
                            ? QStringLiteral("Above the usual 5 gr per lb minimum.")
                            : QStringLiteral("Under the 5 gr per lb most bow makers set as a minimum: a lighter "
                                             "arrow can damage the bow."));
    }
    if (speedOf(b, ref))
        lines << QStringLiteral("About %1 fps, %2 ft-lb, %3 lb-s from your bow (estimated from %4 fps with %5).")
                     .arg(speedText(b, ref), energyText(b, ref), momentumText(b, ref), fixed(ref.bowSpeedFps, 0),
                          ref.arrowName);
    return lines;
}

QStringList tallestResultLines(const ArrowBuild &build, std::optional<double> drawWeightLb,
                               const BuildReference &ref)
{
    // Works on a copy. An incomplete build has all three required values replaced together, which
    // gives the speed line a chance to show as well.
    ArrowBuild sample = build;
    if (!complete(sample)) {
        sample.lengthIn = 30;
        sample.gpi = 10;
        sample.pointGrains = 100;
    }
    // Three quarters of the length from the nock: a measured front of centre of 25 %,
    // whose note ("Very high. ...") is the longest.
    sample.balancePointIn = sample.lengthIn * 0.75;
    return resultLines(sample, drawWeightLb, ref);
}

// Starts from a copy of the arrow, so that fields not covered by the parts keep their values.
ArrowProfile applied(const ArrowProfile &arrow, const ArrowParts &parts)
{
    const ArrowWeightParts &w = parts.weights;
    ArrowProfile out = arrow;
    out.lengthIn = parts.lengthIn.value_or(0);
    out.gpi = parts.gpi;
    out.pointGrains = parts.pointGrains;
    out.insertGrains = w.insertGrains;
    out.collarGrains = w.collarGrains;
    out.nockGrains = w.nockGrains;
    out.vaneGrains = w.vaneGrains;
    out.vaneCount = w.vaneCount;
    out.wrapGrains = w.wrapGrains;
    // A weighed arrow keeps its weight as typed; a built one stores its whole grains.
    out.totalWeightGrains = parts.weighedGrains.value_or(std::round(ArrowBuild::of(parts).totalGrains()));
    return out;
}

} // namespace arrow_builder

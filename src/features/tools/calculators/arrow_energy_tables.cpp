/*
 * Prepares what an arrow energy page shows: input texts become bounded numbers, an arrow setup
 * becomes a table of downrange rows, and the rows become sentences. The table comes from
 * ArrowPerformance and is cached, while the text functions merely format the rows they are given.
 * Summary and readout therefore agree with a table as long as they receive the rows that cache
 * returned.
 */
#include "features/tools/calculators/arrow_energy_tables.h"

#include "features/tools/calculators/calc_text.h"
#include "support/number_rules.h"

#include <algorithm>
#include <cmath>

using calc::fixed;

// A missing category compares unequal to "broadhead", so the vane count decides; any count below
// 4, zero included, gives the three-vane text.
QString fletchingFor(int vaneCount, const std::optional<QString> &pointCategory)
{
    if (pointCategory == QStringLiteral("broadhead"))
        return QStringLiteral("3 x 2 in + fixed broadhead");
    return vaneCount < 4 ? QStringLiteral("3 x 3 in vanes") : QStringLiteral("4 x 2 in low profile");
}

// Remembers one set of inputs, so alternating between two setups recomputes every time. Whatever
// else comes to influence the table must join Inputs, or a stale list would be returned.
PerformanceRows PerformanceTableCache::rows(const ArrowSetup &setup, bool metric, double peepHeightIn,
                                            double aimDistance)
{
    // Filled by position in the field order of Inputs, where the aim distance precedes the peep
    // height, the reverse of this method's parameters.
    const Inputs inputs{setup.speedFps, setup.weightGrains, setup.diameterIn, setup.dragCoefficient,
                        metric,         aimDistance,        peepHeightIn};
    if (_inputs && *_inputs == inputs && _rows)
        return _rows;
    _inputs = inputs;
    // Makes a new list and leaves the old one untouched, so a holder of the earlier pointer can go
    // on reading it.
    _rows = std::make_shared<const std::vector<PerformanceRow>>(
        ArrowPerformance::table(setup, metric, peepHeightIn, aimDistance));
    ++_computed;
    return _rows;
}

namespace arrow_energy {

// The default applies to unreadable text only; a readable number is clamped instead, so 2 becomes
// 5 and 250 becomes 100.
double zeroDistance(const QString &text)
{
    return std::clamp(parseDecimal(text).value_or(20.0), 5.0, 100.0);
}

double peepHeight(const QString &text)
{
    return std::clamp(parseDecimal(text).value_or(4.5), 1.0, 12.0);
}

// Carrying the speed over slows a heavier arrow: from 280 fps at 400 grains, 500 grains gives 280
// * sqrt(500 / 600), about 255.6 fps. Weights that are not positive skip the formula.
double speedFor(double x, std::optional<double> typedSpeed, double mainSpeed, double mainWeight)
{
    if (typedSpeed && *typedSpeed > 0)
        return *typedSpeed;
    if (mainSpeed > 0 && mainWeight > 0 && x > 0)
        return mainSpeed * std::sqrt((mainWeight + 100) / (x + 100));
    return mainSpeed;
}

// 400 offers 450, while 20 is raised to 100 and 880 is held at 900.
double compareWeightStart(double mainWeight)
{
    return std::clamp(mainWeight + 50, 100.0, 900.0);
}

// Needs five rows because it quotes the fifth as well as the last; with fewer it returns an empty
// text.
QString summary(const ArrowSetup &setup, const std::vector<PerformanceRow> &rows, const QString &unit)
{
    if (rows.size() < 5)
        return {};
    // Uses the same divisors as the arrow builder's energy and momentum texts, so a change belongs
    // in both places.
    const double energy = setup.weightGrains * setup.speedFps * setup.speedFps / 450240;
    const double momentum = setup.weightGrains * setup.speedFps / 225218;
    const PerformanceRow &last = rows.back();
    const PerformanceRow &fifth = rows[4];
    return QStringLiteral("Leaves the bow with %1 ft-lb of energy and %2 lb-s of momentum.")
               .arg(fixed(energy, 1), fixed(momentum, 3))
           + QLatin1Char(' ')
           + QStringLiteral("At %1 %2 it keeps %3% of that energy, having slowed by %4 fps.")
                 .arg(QString::number(last.distance), unit, calc::whole(last.energyRetained * 100),
                      fixed(setup.speedFps - last.speedFps, 0))
           + QLatin1Char(' ')
           + QStringLiteral("It takes %1 s to reach %2 %3 and %4 s to reach %5 %3.")
                 .arg(fixed(fifth.timeS, 2), QString::number(fifth.distance), unit, fixed(last.timeS, 2),
                      QString::number(last.distance));
}

QString tableNote(double zero, const QString &unit)
{
    return QStringLiteral("Level drop is how far the arrow falls below the line it leaves the bow along if fired "
                          "level; you aim up to cancel it, so it is not how far you miss. \"vs aim\" is the miss from "
                          "your aim point with the sight set for %1 %2 (+ high, - low). Drift is for a 10 mph "
                          "crosswind.")
        .arg(fixed(zero, 1), unit);
}

QString readout(const QString &label, const PerformanceRow &row, const QString &unit)
{
    QString text;
    if (!label.isEmpty())
        text = label + QStringLiteral("  ");
    return text + QString::number(row.distance) + QLatin1Char(' ') + unit
           + QStringLiteral("   %1 ft-lb · %2 lb-s · %3 fps · %4 s · drop %5 in · drift %6 in")
                 .arg(fixed(row.energyFtLb, 1), fixed(row.momentum, 3), fixed(row.speedFps, 0), fixed(row.timeS, 2),
                      fixed(row.dropIn, 1), fixed(row.driftIn, 1));
}

} // namespace arrow_energy

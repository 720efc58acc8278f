/*
 * Tabulates one arrow's flight at ten distances and gives each quantity its display unit and
 * decimals. table() checks the set-up, builds one engine from it and asks that engine for every
 * row.
 */
#include "ballistics/arrow_performance.h"

#include "ballistics/ballistics_units.h"
#include "ballistics/trajectory_engine.h"

QString ArrowStatInfo::unit(ArrowStat stat)
{
    switch (stat) {
    case ArrowStat::energy: return QStringLiteral("ft-lb");
    case ArrowStat::momentum: return QStringLiteral("lb-s");
    case ArrowStat::speed: return QStringLiteral("fps");
    case ArrowStat::time: return QStringLiteral("s");
    case ArrowStat::drop:
    case ArrowStat::aim:
    case ArrowStat::drift: return QStringLiteral("in");
    }
    return {};
}

int ArrowStatInfo::decimals(ArrowStat stat)
{
    switch (stat) {
    case ArrowStat::momentum: return 3;
    case ArrowStat::speed: return 0;
    case ArrowStat::time: return 2;
    default: return 1;
    }
}

std::vector<PerformanceRow> ArrowPerformance::table(const ArrowSetup &setup, bool metric, double peepHeightIn,
                                                    double aimDistance)
{
    // Negating the whole test means that a NaN in one of these fields also gives an empty table.
    if (!(setup.speedFps > 0 && setup.weightGrains > 0 && setup.diameterIn > 0 && setup.dragCoefficient > 0))
        return {};
    const TrajectoryEngine engine(setup.speedFps, setup.weightGrains, setup.diameterIn, 0, setup.dragCoefficient, 30,
                                  peepHeightIn);
    // impactVsAimIn() gets metres, so 20 yards is passed as 18.288, while downrange() and
    // windDriftIn() take the plain distance with the metric flag.
    const double u = BallisticsUnits::unitFactor(metric);
    const double launchEnergy = BallisticsUnits::kineticEnergyFtLb(setup.weightGrains, setup.speedFps);
    std::vector<PerformanceRow> rows;
    for (int d = 10; d <= 100; d += 10) {
        const DownrangePoint p = engine.downrange(metric, d);
        PerformanceRow row;
        row.distance = d;
        row.speedFps = p.speedFps;
        row.energyFtLb = p.energyFtLb;
        row.momentum = p.momentum;
        row.timeS = p.timeS;
        row.dropIn = p.dropIn;
        // Only the size of the drift is kept, not its side.
        row.driftIn = std::abs(engine.windDriftIn(metric, 10, d));
        // A fraction, not a percentage: 60 of 75 ft-lb gives 0.8.
        row.energyRetained = launchEnergy > 0 ? p.energyFtLb / launchEnergy : 0;
        row.aimIn = aimDistance > 0 ? engine.impactVsAimIn(d * u, aimDistance * u) : 0;
        rows.push_back(row);
    }
    return rows;
}

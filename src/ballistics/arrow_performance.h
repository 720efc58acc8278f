#pragma once

#include <QString>

#include <vector>

// One arrow set-up for the downrange table.
struct ArrowSetup
{
    QString label;
    double speedFps = 0;
    double weightGrains = 0;
    double diameterIn = 0;
    double dragCoefficient = 0;

    ArrowSetup copyWith(const QString &newLabel, double newWeightGrains, double newSpeedFps) const
    {
        return {newLabel, newSpeedFps, newWeightGrains, diameterIn, dragCoefficient};
    }
};

struct PerformanceRow
{
    int distance = 0; // yards or metres
    double speedFps = 0;
    double energyFtLb = 0;
    double momentum = 0;
    double timeS = 0;
    double dropIn = 0;
    double aimIn = 0;          // impact against the aim point, 0 without an aim distance
    double driftIn = 0;        // in a 10 mph full crosswind, never negative
    double energyRetained = 0; // fraction of the launch energy
};

enum class ArrowStat { energy, momentum, speed, time, drop, aim, drift };

// Display unit and decimals of each downrange quantity.
struct ArrowStatInfo
{
    static QString unit(ArrowStat stat);
    static int decimals(ArrowStat stat);
};

struct ArrowPerformance
{
    // Ten rows at 10, 20, ... 100; empty unless speed, weight, diameter and
    // drag coefficient are all above 0.
    static std::vector<PerformanceRow> table(const ArrowSetup &setup, bool metric, double peepHeightIn,
                                             double aimDistance);
};

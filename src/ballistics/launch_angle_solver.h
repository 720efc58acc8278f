#pragma once

#include <vector>

// A level flight to be zeroed: drag factor (1/m), launch speed (m/s) and
// horizontal distance (m), flown as FlightIntegrator::flyTo flies it with the
// default step.
struct ZeroingShot
{
    double dragFactor = 0;
    double launchSpeedMs = 0;
    double distanceM = 0;
};

// Level zero angles of many flights at once. Each angle is the 30-step
// bisection on [0, 0.5] rad over the heights of FlightIntegrator::flyTo (the
// midpoint becomes the upper bound when the height at the distance is not
// below 0), with exactly its numbers. The flights of all shots are stepped
// side by side in lanes, so that their independent arithmetic overlaps and
// vectorises; while few shots remain, each also flies the midpoints of its
// next bisection levels before their verdicts are in, to keep the lanes full.
class LaunchAngleSolver
{
public:
    static constexpr int iterations = 30;
    static constexpr double steepestRad = 0.5;

    static std::vector<double> solve(const std::vector<ZeroingShot> &shots);
};

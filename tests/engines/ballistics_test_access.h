#pragma once
// Reaches the private flight routines of TrajectoryEngine for the ballistics tests.

#include "ballistics/trajectory_engine.h"

#include <functional>

struct TrajectoryEngineTestAccess
{
    static double dragFactor(const TrajectoryEngine &e) { return e._dragFactor(); }
    static PlanarArrival flyTo(const TrajectoryEngine &e, double d, double angle) { return e._flyTo(d, angle); }
    static Flight integrate(const TrajectoryEngine &e, double angle, double windZ, double x)
    {
        return e._integrate(angle, windZ, x);
    }
    static double aimAt(const TrajectoryEngine &e, double x, double y) { return e._aimAt(x, y); }
    static double golden(const std::function<double(double)> &f, int n, double a, double b)
    {
        return TrajectoryEngine::_golden(f, n, a, b);
    }
    static double bestScanSpeed(const std::vector<double> &speeds, const std::vector<double> &residuals,
                                double fallback)
    {
        return TrajectoryEngine::_bestScanSpeed(speeds, residuals, fallback);
    }
};

// A typical target compound set-up: 280 fps, 400 grains, 0.246 in shaft, sea
// level, Cd 2.0, 32 in sight radius, 4.5 in peep height.
inline TrajectoryEngine typicalEngine()
{
    return TrajectoryEngine(280, 400, 0.246, 0, 2.0, 32, 4.5);
}

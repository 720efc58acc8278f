#include "ballistics/flight_integrator.h"
#include "ballistics/launch_angle_solver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The level zero angle the plain way: one flight at a time.
double plainZeroAngle(const ZeroingShot &s)
{
    const FlightIntegrator flight(s.dragFactor, s.launchSpeedMs);
    double lo = 0, hi = 0.5;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        if (!(flight.flyTo(s.distanceM, mid).heightM < 0))
            hi = mid;
        else
            lo = mid;
    }
    return (lo + hi) / 2;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectPlainAngles(const std::vector<ZeroingShot> &shots)
{
    const std::vector<double> angles = LaunchAngleSolver::solve(shots);
    ASSERT_EQ(angles.size(), shots.size());
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_TRUE(sameBits(angles[i], plainZeroAngle(shots[i])))
            << "shot " << i << ": k " << shots[i].dragFactor << ", v " << shots[i].launchSpeedMs << ", d "
            << shots[i].distanceM << ": " << angles[i] << " vs " << plainZeroAngle(shots[i]);
}

TEST(BallisticsLaunchAngleSolver, EveryShotGetsThePlainBisectionBitForBit)
{
    const std::vector<ZeroingShot> cases = {
        {0.0014, 85, 18.288},  // a typical 20 yd zero
        {0.0014, 85, 73.152},  // 80 yd
        {0, 85, 50},           // vacuum parabola
        {0.0014, 30, 70},      // out of reach even at 0.5 rad: falls to the floor
        {0.0014, 85, 0},       // zero distance
        {5, 85, 30},           // drag so strong the arrow drops straight down
        {0.0014, 150, 1e-4},   // a distance inside the first step
        {0.0071, 150, 90},
    };
    // Alone (the deepest look-ahead), in pairs, and all together.
    for (const ZeroingShot &s : cases)
        expectPlainAngles({s});
    expectPlainAngles({cases[0], cases[1]});
    expectPlainAngles(cases);
}

TEST(BallisticsLaunchAngleSolver, MoreShotsThanLanesWaitTheirTurnAndKeepTheirOrder)
{
    std::vector<ZeroingShot> shots;
    for (int i = 0; i < 150; ++i)
        shots.push_back({0.001 + 0.00002 * (i % 13), 60.0 + (i % 7) * 10, 5.0 + (i * 37 % 90)});
    expectPlainAngles(shots);
    EXPECT_TRUE(LaunchAngleSolver::solve({}).empty());
}

} // namespace

/*
 * Checks air density, density altitude and station pressure against reference values and at the
 * limits where the input stops making sense. densityFromStation takes pressure in hPa and
 * temperature in kelvin, while the density altitude calls take Celsius. An impossible pressure or
 * temperature must come out of Atmosphere as NaN, whereas TrajectoryEngine::densityAltitudeFrom
 * clamps, so that even NaN yields a number. The last test joins the two classes by turning density
 * into density altitude and back.
 */
#include "common/test_support.h"
#include "ballistics/atmosphere.h"
#include "ballistics/trajectory_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {


TEST(BallisticsAtmosphere, StationDensity)
{
    EXPECT_NEAR(Atmosphere::densityFromStation(std::nullopt, 1013.25, 288.15), 1.2249785586527613, 1e-15);
    EXPECT_NEAR(Atmosphere::densityAltitudeFtFromStation(std::nullopt, 1013.25, 15), 0, 1e-9);

    // Dry: none, 0, negative or NaN humidity.
    const double dry = Atmosphere::densityFromStation(std::nullopt, 900, 300);
    for (double rh : {0.0, -0.5, kNaN})
        EXPECT_EQ(Atmosphere::densityFromStation(rh, 900, 300), dry) << rh;
    // Humid air is lighter.
    EXPECT_LT(Atmosphere::densityFromStation(1.0, 900, 300), dry);
    EXPECT_GT(Atmosphere::densityAltitudeFtFromStation(1.0, 1013.25, 25),
              Atmosphere::densityAltitudeFtFromStation(std::nullopt, 1013.25, 25));
    // A vapour pressure above the station pressure counts as all vapour.
    EXPECT_DOUBLE_EQ(Atmosphere::densityFromStation(1.0, 10, 330), 10 * 100 / (461.495 * 330));

    struct Bad { double p; double t; };
    for (const Bad b : {Bad{0, 288}, Bad{-1, 288}, Bad{1013, 0}, Bad{1013, -5}, Bad{kNaN, 288}, Bad{1013, kNaN}})
        EXPECT_TRUE(std::isnan(Atmosphere::densityFromStation(0.5, b.p, b.t))) << b.p << " " << b.t;
    EXPECT_TRUE(std::isnan(Atmosphere::densityAltitudeFtFromStation(std::nullopt, 0, 15)));
    // Denser than standard: negative density altitude.
    EXPECT_LT(Atmosphere::densityAltitudeFtFromStation(std::nullopt, 1030, 0), 0);
}

TEST(BallisticsAtmosphere, StandardPressure)
{
    EXPECT_EQ(Atmosphere::_pressureRatio(0), 1);
    EXPECT_EQ(Atmosphere::stationPressureFromSeaLevel(0), 1013.25);
    EXPECT_NEAR(Atmosphere::stationPressureFromSeaLevel(1000), 898.7475, 1e-3);
    // At 288.15 / 0.0065 = 44330.77 m the standard temperature reaches zero and above that it
    // would be negative, so the ratio has no real value from here on.
    EXPECT_TRUE(std::isnan(Atmosphere::_pressureRatio(44330.76923076923)));
    EXPECT_TRUE(std::isnan(Atmosphere::_pressureRatio(60000)));
}

TEST(BallisticsAtmosphere, DensityAltitudeFromTemperature)
{
    EXPECT_NEAR(TrajectoryEngine::densityAltitudeFrom(15), 0, 1e-9);
    EXPECT_GT(TrajectoryEngine::densityAltitudeFrom(35), 0);
    EXPECT_LT(TrajectoryEngine::densityAltitudeFrom(-10), 0);
    // Clamped density ratios at the extremes, and never NaN.
    const double densest = Atmosphere::densityAltitudeFtFromRatio(1.5);
    const double thinnest = Atmosphere::densityAltitudeFtFromRatio(0.05);
    // -270 °C is 3.15 K, a density ratio of about 288.15 / 3.15 = 91, which is cut to 1.5. At
    // absolute zero the quotient is infinite and below it negative, yet both must stay at the
    // dense end.
    EXPECT_EQ(TrajectoryEngine::densityAltitudeFrom(-270), densest);
    EXPECT_EQ(TrajectoryEngine::densityAltitudeFrom(-273.15), densest);
    EXPECT_EQ(TrajectoryEngine::densityAltitudeFrom(-400), densest);
    // 288.15 / 10273.15 is about 0.028, which is under the 0.05 floor.
    EXPECT_EQ(TrajectoryEngine::densityAltitudeFrom(10000), thinnest);
    EXPECT_EQ(TrajectoryEngine::densityAltitudeFrom(kNaN), densest);
}

// The density altitude of a temperature gives back, through the flight
// model's density relation, the density of that air.
TEST(BallisticsAtmosphere, DensityAltitudeRoundTripsThroughTheDensityRelation)
{
    for (double c : {-30.0, -5.0, 0.0, 15.0, 27.5, 45.0}) {
        const double rho = Atmosphere::densityFromStation(std::nullopt, 1013.25, c + 273.15);
        const double da = TrajectoryEngine::densityAltitudeFrom(c);
        EXPECT_NEAR(TrajectoryEngine::airDensity(da), rho, 1e-12) << c;
    }
    // The opposite direction: altitude to density ratio and back to the same altitude, including
    // one below sea level.
    for (double ft : {-3000.0, 0.0, 4500.0, 12000.0}) {
        const double ratio = TrajectoryEngine::airDensity(ft) / Atmosphere::seaLevelDensity;
        EXPECT_NEAR(Atmosphere::densityAltitudeFtFromRatio(ratio), ft, 1e-6) << ft;
    }
}

} // namespace

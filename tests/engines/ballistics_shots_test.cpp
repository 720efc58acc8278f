/*
 * Checks a trajectory engine's answers for single shots: the sight setting to use, drift, peak,
 * pin holds, gaps and range tolerance. Most tests build the same typical engine and compare its
 * results with each other or with loose bounds, so they pin down signs, ordering and limits more
 * than exact figures. The leading bool selects metres when true and yards when false, and
 * solveShot takes the wind as a clock position followed by a speed. Impossible requests come back
 * as an empty optional, which is why results are asserted before they are dereferenced.
 */
#include "ballistics/trajectory_engine.h"
#include "ballistics_test_access.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(BallisticsShots, LevelShotShootsForItsOwnDistance)
{
    const TrajectoryEngine e = typicalEngine();
    for (double d : {20.0, 45.0, 70.0}) {
        // At angle 0, with no separate tape engine given, the setting has to reproduce the
        // distance itself.
        EXPECT_NEAR(e.shootForDistance(false, 0, d), d, 1e-3) << d;
        const auto shot = e.solveShot(false, e, 0, d, 12, 0);
        ASSERT_TRUE(shot) << d;
        EXPECT_NEAR(shot->shootFor, d, 1e-3);
        EXPECT_NEAR(shot->driftIn, 0, 1e-9);
        EXPECT_EQ(shot->distance, d);
        EXPECT_EQ(shot->launchFps, 280);
        EXPECT_LT(shot->arrivalFps, 280);
        EXPECT_DOUBLE_EQ(shot->launchEnergyFtLb, TrajectoryEngine::kineticEnergyFtLb(400, 280));
        EXPECT_GT(shot->peakIn, 0);
        // The peak of a level shot lies strictly between the bow and the target.
        EXPECT_GT(shot->peakAlong, 0);
        EXPECT_LT(shot->peakAlong, d);
    }
}

TEST(BallisticsShots, AngledShotsShootForLessAndVeryShortOnesAreUnchanged)
{
    const TrajectoryEngine e = typicalEngine();
    const double up = e.shootForDistance(false, 30, 50);
    const double down = e.shootForDistance(false, -30, 50);
    EXPECT_LT(up, 50);
    EXPECT_LT(down, 50);
    // 50 * cos 30° is about 43.3, so the setting must stay above about 40.3: gravity acts mostly
    // over the horizontal distance, and the 3 units leave room for drag and sight offset.
    EXPECT_GT(up, 50 * std::cos(M_PI / 6) - 3);
    // Horizontal distance under 0.5 m: the distance comes back unchanged.
    EXPECT_EQ(e.shootForDistance(true, 0, 0.4), 0.4);
    // In yards this time: 20 * cos 89° is about 0.35 yd, or 0.32 m, so the steep angle alone
    // brings the shot under the 0.5 m limit.
    EXPECT_EQ(e.shootForDistance(false, 89, 20), 20);
    // A slower tape engine needs a nearer setting for the same hold.
    const TrajectoryEngine tape = e.copyWith({.launchSpeedFps = 250});
    EXPECT_LT(e.shootForDistance(false, 0, 50, tape), 50);
    // Settings never pass 250 units.
    EXPECT_LE(e.shootForDistance(false, 0, 400), 250);

    // One row per distance, in the order given, and one column per angle. Settings must fall
    // strictly along a row as the angle steepens.
    const auto chart = e.cutChart({30, 60}, false);
    ASSERT_EQ(chart.size(), 2u);
    ASSERT_EQ(chart[0].size(), 5u);
    for (const auto &row : chart)
        for (size_t i = 1; i < row.size(); ++i)
            EXPECT_LT(row[i], row[i - 1]);
    // Row 1, column 1 is 60 yd at 20 degrees. The tolerance of 0 demands the very same number that
    // the direct call gives.
    EXPECT_NEAR(chart[1][1], e.shootForDistance(false, 20, 60), 0);
}

TEST(BallisticsShots, WindClockAndCrosswind)
{
    struct Case { double clock; double crosswind; };
    const Case cases[] = {
        {12, 0}, {0, 0}, {6, 0}, {3, 10}, {9, -10}, {15, 10}, {-3, -10}, {1.5, 10 * std::sin(M_PI / 4)},
    };
    // Each clock hour is 30 degrees, so 1.5 is 45 degrees and gives 10 * sin 45°, about 7.07.
    // Hours outside 0 to 12 wrap: 15 acts as 3, and -3 as 9.
    for (const Case &c : cases)
        EXPECT_NEAR(TrajectoryEngine::crosswindComponent(10, c.clock), c.crosswind, 1e-12) << c.clock;

    const TrajectoryEngine e = typicalEngine();
    const auto fromRight = e.solveShot(false, e, 0, 50, 3, 10);
    const auto asFifteen = e.solveShot(false, e, 0, 50, 15, 10);
    const auto fromLeft = e.solveShot(false, e, 0, 50, -3, 10);
    const auto head = e.solveShot(false, e, 0, 50, 12, 10);
    const auto tail = e.solveShot(false, e, 0, 50, 6, 10);
    ASSERT_TRUE(fromRight && asFifteen && fromLeft && head && tail);
    EXPECT_GT(fromRight->driftIn, 0); // pushed to the left
    // Exact equality: 15 o'clock must reduce to 3 before it can affect the flight, or rounding
    // could make the two drifts differ.
    EXPECT_EQ(fromRight->driftIn, asFifteen->driftIn);
    EXPECT_NEAR(fromLeft->driftIn, -fromRight->driftIn, 1e-9);
    EXPECT_NEAR(head->driftIn, 0, 1e-9);
    // A head wind slows the arrow more than a tail wind, so it needs a higher aim and a longer
    // flight.
    EXPECT_GT(head->aimAngleRad, tail->aimAngleRad);
    EXPECT_GT(head->timeS, tail->timeS);
}

TEST(BallisticsShots, WindDrift)
{
    const TrajectoryEngine e = typicalEngine();
    EXPECT_EQ(e.windDriftIn(false, 0, 50), 0);
    // A crosswind this small counts as calm and gives exactly 0, not a tiny drift.
    EXPECT_EQ(e.windDriftIn(false, 1e-6, 50), 0);
    // 0.4 m is too short for a drift to be computed, so even a wind of 10 yields 0.
    EXPECT_EQ(e.windDriftIn(true, 10, 0.4), 0);
    const double drift = e.windDriftIn(false, 10, 50);
    EXPECT_GT(drift, 1);
    EXPECT_LT(drift, 20);
    EXPECT_NEAR(e.windDriftIn(false, -10, 50), -drift, 1e-9);
    EXPECT_GT(e.windDriftIn(false, 10, 70), drift);
}

TEST(BallisticsShots, OutOfReachShotsHaveNoSolution)
{
    const TrajectoryEngine e = typicalEngine();
    // Three ways to have no solution: beyond the arrow's reach, too close at 0.3 m, and a distance
    // that is not finite.
    EXPECT_FALSE(e.solveShot(false, e, 0, 2000, 12, 0));
    EXPECT_FALSE(e.solveShot(true, e, 0, 0.3, 12, 0));
    EXPECT_FALSE(e.solveShot(false, e, 0, std::numeric_limits<double>::infinity(), 12, 0));
}

TEST(BallisticsShots, FixedPinsAndGaps)
{
    const TrajectoryEngine e = typicalEngine();
    EXPECT_TRUE(e.fixedPinHolds({20, 30}, false, {}).empty());
    EXPECT_TRUE(e.fixedPinGaps(false, {}).empty());

    // Each distance picks the pin set for it; impact there is about 0.
    const auto holds = e.fixedPinHolds({40, 20, 60}, false, {60, 20, 40});
    ASSERT_EQ(holds.size(), 3u);
    // Results follow the order of the distances, not that of the pins, which are passed in another
    // order on purpose.
    const double expectedPins[] = {40, 20, 60};
    for (size_t i = 0; i < holds.size(); ++i) {
        EXPECT_EQ(holds[i].pinDistance, expectedPins[i]);
        EXPECT_NEAR(holds[i].holdIn, 0, 0.01);
    }
    // Between pins: the nearer-set pin lands high at a shorter range.
    const auto between = e.fixedPinHolds({35}, false, {30, 40});
    EXPECT_EQ(between[0].distance, 35);
    // 35 is equally far from both pins, so the expected hold is computed from whichever pin was
    // reported. impactVsAimIn takes metres, hence the factor 0.9144.
    EXPECT_NEAR(between[0].holdIn, e.impactVsAimIn(35 * 0.9144, between[0].pinDistance * 0.9144), 0);
    // Positive means the arrow lands above the aim: at 20 yd with the 40 yd pin it is high, at 60
    // yd it is low.
    EXPECT_GT(e.impactVsAimIn(20 * 0.9144, 40 * 0.9144), 0);
    EXPECT_LT(e.impactVsAimIn(60 * 0.9144, 40 * 0.9144), 0);

    // Gaps come back sorted by distance, whatever the input order. The nearest pin is the
    // reference with gap 0, and the others are measured from it.
    const auto gaps = e.fixedPinGaps(false, {50, 20, 30});
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_EQ(gaps[0].distance, 20);
    EXPECT_EQ(gaps[0].gapIn, 0);
    EXPECT_EQ(gaps[1].distance, 30);
    EXPECT_GT(gaps[2].gapIn, gaps[1].gapIn);
    // The 50 yd gap must agree with the tape mark for 50 when the tape starts from 20.
    EXPECT_NEAR(gaps[2].gapIn, e.tape({50}, false, 20)[0].markIn, 1e-12);
}

TEST(BallisticsShots, RangeForgiveness)
{
    const TrajectoryEngine e = typicalEngine();
    const auto zone = e.rangeForgiveness(false, 0, 40, 0.1);
    ASSERT_TRUE(zone);
    EXPECT_NEAR(zone->shootFor, 40, 0.01);
    EXPECT_GT(zone->longLimit, zone->shootFor);
    EXPECT_LT(zone->shortLimit, zone->shootFor);
    EXPECT_GE(zone->forgiveness(), zone->safeEitherWay());
    EXPECT_GT(zone->safeEitherWay(), 0);

    // A zone of no height and a target too close both give no result, not a zero-width range.
    EXPECT_FALSE(e.rangeForgiveness(false, 0, 40, 0));
    EXPECT_FALSE(e.rangeForgiveness(true, 0, 0.3, 0.1));
    // The top edge of a tall zone far out needs a setting of 250 or more.
    EXPECT_FALSE(e.rangeForgiveness(false, 0, 100, 40));
}

} // namespace

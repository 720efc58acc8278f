/*
 * Checks that the calibrations recover drag and launch speed from sight marks, downrange speeds
 * and flight times, and that the faster searches give the same bits as plain ones. Synthetic
 * measurements come from a known engine, and a second engine with wrong values must be fitted back
 * to it. Where a test compares with EXPECT_EQ, it rebuilds the search step by step, so the
 * iteration counts, brackets and order of summation written here are part of the contract.
 * Changing one of them in the engine means changing it here too.
 */
#include "ballistics/bisection_tree.h"
#include "ballistics/golden_search.h"
#include "ballistics/trajectory_engine.h"
#include "ballistics_test_access.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Access = TrajectoryEngineTestAccess;

// Sighted marks as the true arrow would give them.
std::vector<SightedMark> marksOf(const TrajectoryEngine &truth, const std::vector<double> &distances, double zero)
{
    // The distances are in yards, and the tape's mark relative to the zero distance serves as the
    // measured sight travel.
    std::vector<SightedMark> marks;
    for (const TapeMark &m : truth.tape(distances, false, zero))
        marks.push_back({m.distance, m.markIn});
    return marks;
}

TEST(BallisticsCalibration, GoldenSectionFindsTheMinimumWithNPlusTwoEvaluations)
{
    int calls = 0;
    // Two points are evaluated to start with and one more in each of the 40 rounds, which makes
    // 42. Each round keeps about 0.618 of the bracket, so a width of 4 shrinks to roughly 2e-8,
    // well inside the tolerance.
    const double x = Access::golden([&](double v) { ++calls; return (v - 1.3) * (v - 1.3); }, 40, 0, 4);
    EXPECT_NEAR(x, 1.3, 1e-6);
    EXPECT_EQ(calls, 42);
}

TEST(BallisticsCalibration, SearchesThatLookAheadTakeThePlainPath)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::function<double(double)> functions[] = {
        [](double v) { return (v - 1.3) * (v - 1.3); },
        [](double v) { return std::floor(v * 3); },                  // plateaus: ties move up
        [=](double v) { return v > 2.5 ? nan : std::sin(v * 5); },  // several minima, non-numbers
    };
    // Both searches may evaluate points they later discard, but their decisions must match the
    // one-at-a-time search. Results are therefore compared exactly, also on functions where ties
    // and NaN decide the direction.
    for (const auto &f : functions) {
        for (int n : {0, 1, 2, 7, 30}) {
            // The batched form gets a list of points and must return the values in the same order.
            auto many = [&](const std::vector<double> &xs) {
                std::vector<double> ys;
                for (double x : xs)
                    ys.push_back(f(x));
                return ys;
            };
            EXPECT_EQ(GoldenSearch::runAhead(many, n, 0, 4), Access::golden(f, n, 0, 4)) << n;
        }
        for (int depth : {1, 2, 3, 5}) {
            double lo = 0, hi = 4;
            for (int i = 0; i < 17; ++i) {
                // The negated comparison sends NaN to the upper side, just like a value that is
                // too large. Writing it as f(mid) >= 0.2 would move the lower end on NaN instead.
                const double mid = (lo + hi) / 2;
                (!(f(mid) < 0.2) ? hi : lo) = mid;
            }
            const double plain = (lo + hi) / 2;
            // 17 halvings do not divide evenly by depth 2, 3 or 5, so the last batch is a short
            // one. With depth 5 there are three full batches and then 2 remaining halvings.
            const double ahead = BisectionTree::run(0, 4, 17, depth, [&](const std::vector<double> &mids) {
                std::vector<bool> upper;
                for (double m : mids)
                    upper.push_back(!(f(m) < 0.2));
                return upper;
            });
            EXPECT_EQ(ahead, plain) << depth;
        }
    }
}

TEST(BallisticsCalibration, DragIsThePlainBisectionOverPinHeights)
{
    const TrajectoryEngine start = typicalEngine().copyWith({.dragCoefficient = 1.5});
    // A travel of 0.01 in is too small for any drag in the bracket, so the upper end keeps moving
    // down towards 0. A travel of 100 in is too large and pushes the result towards 10.
    for (double travel : {4.4, 0.01, 100.0}) {
        double lo = 0, hi = 10;
        // 40 halvings reduce the bracket of 10 to about 1e-11. The comparison below is exact, so
        // the count and the bracket must equal those in calibrateDrag.
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            const TrajectoryEngine e = start.copyWith({.dragCoefficient = mid});
            (!(e.pinHeightIn(20 * 0.9144) - e.pinHeightIn(60 * 0.9144) < travel) ? hi : lo) = mid;
        }
        EXPECT_EQ(start.calibrateDrag(false, 60, travel, 20).dragCoefficient(), (lo + hi) / 2) << travel;
    }
}

TEST(BallisticsCalibration, DragRecoversTheCoefficientThatMadeTheTravel)
{
    const TrajectoryEngine truth = typicalEngine();
    // Sight travel is the pin height at the near distance minus that at the far one. pinHeightIn
    // takes metres, hence the factor 0.9144, while calibrateDrag is given yards.
    const double travel = truth.pinHeightIn(20 * 0.9144) - truth.pinHeightIn(60 * 0.9144);
    const TrajectoryEngine start = truth.copyWith({.dragCoefficient = 1.0});
    EXPECT_NEAR(start.calibrateDrag(false, 60, travel, 20).dragCoefficient(), 2.0, 1e-6);
    // The engine's own predicted travel gives back its own Cd.
    EXPECT_NEAR(truth.calibrateDrag(false, 60, travel, 20).dragCoefficient(), 2.0, 1e-6);
    // The fitted model predicts the travel it was fitted to, for any travel a
    // real arrow gives.
    for (double share : {0.97, 1.0, 1.03}) {
        // The travel is varied by 3 percent either way, so the fit has to reach drag values other
        // than the one the engine started from.
        const double wanted = share * travel;
        const TrajectoryEngine fit = start.calibrateDrag(false, 60, wanted, 20);
        EXPECT_NEAR(fit.pinHeightIn(20 * 0.9144) - fit.pinHeightIn(60 * 0.9144), wanted, 0.01) << wanted;
    }
    // Calibration makes a new engine and keeps every other field.
    const TrajectoryEngine fitted = start.calibrateDrag(false, 60, travel, 20);
    EXPECT_EQ(fitted.launchSpeedFps(), 280);
    EXPECT_EQ(start.dragCoefficient(), 1.0);
}

TEST(BallisticsCalibration, FromMarksWithOneMarkIsTheDragCalibration)
{
    const TrajectoryEngine truth = typicalEngine();
    const TrajectoryEngine start = truth.copyWith({.dragCoefficient = 1.5});
    // A single mark leaves nothing to refine, so the result must equal the direct drag fit
    // exactly.
    const auto marks = marksOf(truth, {60}, 20);
    EXPECT_EQ(start.calibrateFromMarks(marks, false, 20).dragCoefficient(),
              start.calibrateDrag(false, 60, marks[0].travelIn, 20).dragCoefficient());
}

TEST(BallisticsCalibration, FromMarksRefinesFromTheLastFarthestMark)
{
    const TrajectoryEngine start = typicalEngine().copyWith({.dragCoefficient = 1.5});
    // Two marks share the farthest distance with different travels. The expected value is seeded
    // from the later one, 4.4, while the residual still sums over all three.
    const std::vector<SightedMark> marks = {{40, 2.0}, {60, 4.0}, {60, 4.4}};
    const double c = start.calibrateDrag(false, 60, 4.4, 20).dragCoefficient();
    auto residual = [&](double cd) {
        const TrajectoryEngine e = start.copyWith({.dragCoefficient = cd});
        const double z = e.pinHeightIn(20 * 0.9144);
        double sum = 0;
        for (const SightedMark &m : marks) {
            const double miss = z - e.pinHeightIn(m.distance * 0.9144) - m.travelIn;
            sum += miss * miss;
        }
        return sum;
    };
    // The refinement searches around the seed c. For example, c = 2 would give the bracket 1.2 to
    // 2.9, and the floor of 0.05 takes over once 0.6 c drops below it.
    const double expected = Access::golden(residual, 30, std::max(0.05, 0.6 * c), 1.4 * c + 0.1);
    EXPECT_EQ(start.calibrateFromMarks(marks, false, 20).dragCoefficient(), expected);
}

TEST(BallisticsCalibration, FromMarksRecoversDragAndSpeed)
{
    const TrajectoryEngine truth = typicalEngine();
    const auto marks = marksOf(truth, {30, 50, 70}, 20);
    const TrajectoryEngine dragOnly = truth.copyWith({.dragCoefficient = 1.2}).calibrateFromMarks(marks, false, 20);
    EXPECT_NEAR(dragOnly.dragCoefficient(), 2.0, 1e-3);

    // The last argument also frees the launch speed. More speed and more drag change the marks in
    // partly opposing ways, so the speed is only held to 3 fps while the reproduced marks are held
    // to 0.005 in.
    const TrajectoryEngine both =
        truth.copyWith({.dragCoefficient = 1.2, .launchSpeedFps = 240}).calibrateFromMarks(marks, false, 20, true);
    EXPECT_NEAR(both.launchSpeedFps(), 280, 3);
    // Whatever speed the fit settles on, its tape reproduces the marks.
    for (const TapeMark &m : both.tape({30, 50, 70}, false, 20))
        EXPECT_NEAR(m.markIn, truth.tape({m.distance}, false, 20)[0].markIn, 0.005) << m.distance;
}

// The speed fit spreads its work over the thread pool and looks ahead in its
// searches; it must still give exactly the numbers of the plain serial fit,
// with any number of threads.
TEST(BallisticsCalibration, SpeedFitIsThePlainSerialFitBitForBit)
{
    // The plain fit costs 41 scanned speeds, 28 evaluations in the golden search (26 rounds plus
    // 2) and one final fit, which makes the 70.
    const TrajectoryEngine start = typicalEngine().copyWith({.dragCoefficient = 1.5, .launchSpeedFps = 260});
    // Short distances keep the 70 plain fits quick.
    const std::vector<SightedMark> marks = {{12, 0.4}, {15, 0.9}};
    auto residual = [&](const TrajectoryEngine &e) {
        double sum = 0;
        for (const SightedMark &m : marks) {
            const double miss = e.pinHeightIn(10 * 0.9144) - e.pinHeightIn(m.distance * 0.9144) - m.travelIn;
            sum += miss * miss;
        }
        return sum;
    };
    // At a fixed speed only the drag is fitted. The outer search over speed therefore sees the
    // best residual that speed can reach.
    auto fitAt = [&](double v) {
        return start.copyWith({.launchSpeedFps = v}).calibrateFromMarks(marks, false, 10);
    };
    std::vector<double> speeds, residuals;
    // The scan covers 100 to 500 fps in steps of 10. Its winner is then refined within one step to
    // either side.
    for (int i = 0; i <= 40; ++i) {
        speeds.push_back(100.0 + 10.0 * i);
        residuals.push_back(residual(fitAt(speeds.back())));
    }
    const double best = Access::bestScanSpeed(speeds, residuals, 260);
    const double speed = Access::golden([&](double v) { return residual(fitAt(v)); }, 26, best - 10, best + 10);
    const TrajectoryEngine plain = fitAt(speed);

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The first pass uses the pool as configured and the second a single thread, so a result that
    // depends on scheduling would show up as a difference.
    for (int count : {threads, 1}) {
        pool->setMaxThreadCount(count);
        const TrajectoryEngine fitted = start.calibrateFromMarks(marks, false, 10, true);
        EXPECT_EQ(fitted.launchSpeedFps(), plain.launchSpeedFps()) << count;
        EXPECT_EQ(fitted.dragCoefficient(), plain.dragCoefficient()) << count;
    }
    // The pool is shared by the whole process, so its limit must be put back for whatever runs
    // next.
    pool->setMaxThreadCount(threads);
}

TEST(BallisticsCalibration, SpeedScanKeepsTheFirstOfEqualMinima)
{
    const std::vector<double> speeds = {100, 110, 120};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { std::vector<double> residuals; double expected; };
    const Case cases[] = {
        {{5, 5, 5}, 100},
        {{5, 3, 3}, 110},
        {{nan, 4, 2}, 120},
        {{nan, nan, nan}, 280},
    };
    // A NaN residual never wins, even in first place, and when all of them are NaN the fallback
    // speed of 280 is returned. Among equal residuals the lower speed wins, as with 110 before
    // 120.
    for (const Case &c : cases)
        EXPECT_EQ(Access::bestScanSpeed(speeds, c.residuals, 280), c.expected);
}

TEST(BallisticsCalibration, DownrangeSpeedsRecoverLaunchSpeedAndDrag)
{
    const TrajectoryEngine truth = typicalEngine();
    const TrajectoryEngine start = truth.copyWith({.dragCoefficient = 1.0, .launchSpeedFps = 250});
    const double near = truth.speedAtFps(5 * 0.9144);
    const double far = truth.speedAtFps(60 * 0.9144);
    // The arguments are far distance, far speed, near distance and near speed. Both the launch
    // speed and the drag of the starting engine are wrong, so the two readings alone must
    // determine them.
    const TrajectoryEngine fitted = start.calibrateFromDownrangeSpeeds(false, 60, far, 5, near);
    EXPECT_NEAR(fitted.launchSpeedFps(), 280, 0.01);
    EXPECT_NEAR(fitted.dragCoefficient(), 2.0, 0.01);

    // A near reading under 0.5 m is taken as the launch speed.
    const double nearSpeed = 281;
    EXPECT_EQ(start.calibrateFromDownrangeSpeeds(true, 50, 250, 0.4, nearSpeed).launchSpeedFps(), nearSpeed);
}

TEST(BallisticsCalibration, FlightTimesRecoverLaunchSpeedAndDrag)
{
    // A density altitude other than 0 shows that the fit works in the engine's own air.
    const TrajectoryEngine truth = typicalEngine().copyWith({.densityAltitudeFt = 2000});
    const double t20 = truth.downrange(false, 20).timeS;
    const double t60 = truth.downrange(false, 60).timeS;
    const TrajectoryEngine start = truth.copyWith({.dragCoefficient = 1.0, .launchSpeedFps = 200});
    // With the drag already right, a single flight time is enough to find the launch speed.
    EXPECT_NEAR(truth.copyWith({.launchSpeedFps = 200}).launchSpeedFromFlightTime(false, 20, t20), 280, 1e-6);

    // With the drag wrong as well, two times are needed. The impossible case further down asks for
    // 60 yd in 0.3 s, an average of about 600 fps, although the first 20 yd already take more than
    // 0.2 s.
    const TrajectoryEngine fitted = start.calibrateFromChronoFlightTimes(false, 60, t60, 20, t20);
    EXPECT_NEAR(fitted.dragCoefficient(), 2.0, 1e-3);
    EXPECT_NEAR(fitted.launchSpeedFps(), 280, 0.01);

    // Impossible times drive the fit to the bracket: never below 0.05.
    EXPECT_GE(start.calibrateFromChronoFlightTimes(false, 60, 0.3, 20, t20).dragCoefficient(), 0.05);
}

TEST(BallisticsCalibration, FlightTimeWithoutAnAverageSpeedKeepsTheEngineSpeed)
{
    const TrajectoryEngine e = typicalEngine();
    // A zero or negative distance or time gives no positive average speed to start from, so the
    // engine's 280 fps comes back instead of an error.
    struct Case { double distance; double time; };
    for (const Case c : {Case{20, 0}, Case{20, -0.1}, Case{0, 0.2}, Case{-20, 0.2}})
        EXPECT_EQ(e.launchSpeedFromFlightTime(false, c.distance, c.time), 280) << c.distance << " " << c.time;
}

} // namespace

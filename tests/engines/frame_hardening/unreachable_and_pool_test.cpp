#include "ballistics/ballistics_error.h"
#include "ballistics/parallel_map.h"
#include "ballistics/trajectory_engine.h"
#include "engines/ballistics_test_access.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double yard = 0.9144;

// A slow set-up: 120 fps cannot carry 150 yards at any angle.
TrajectoryEngine slowEngine()
{
    return TrajectoryEngine(120, 400, 0.246, 0, 2.0, 32, 4.5);
}

std::optional<BallisticsFailure> failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const BallisticsError &error) {
        return error.kind();
    }
    return std::nullopt;
}

// Unreachable shots used to come back as the edge of the search range (a zero
// angle of exactly 0.5 rad with the arrow 16 m low) and as numbers built on it.
TEST(FrameHardeningBallistics, UnreachableShotsAreOutOfRange)
{
    const TrajectoryEngine slow = slowEngine();
    const TrajectoryEngine typical = typicalEngine();
    struct Case
    {
        const char *name;
        std::function<void()> call;
        std::optional<BallisticsFailure> expected;
    };
    const Case cases[] = {
        {"launch angle, slow, 150 yd", [&] { slow.launchAngleFor(150 * yard); }, BallisticsFailure::outOfRange},
        {"pin height, slow, 150 yd", [&] { slow.pinHeightIn(150 * yard); }, BallisticsFailure::outOfRange},
        {"speed at, slow, 150 yd", [&] { slow.speedAtFps(150 * yard); }, BallisticsFailure::outOfRange},
        {"tape, slow, 200 and 400 yd", [&] { slow.tape({200, 400}, false, 20); }, BallisticsFailure::outOfRange},
        {"shoot for, +60 deg, 300 yd", [&] { typical.shootForDistance(false, 60, 300); }, BallisticsFailure::outOfRange},
        {"shoot for, -60 deg, 300 yd", [&] { typical.shootForDistance(false, -60, 300); }, std::nullopt},
        {"launch angle, slow, 40 yd", [&] { slow.launchAngleFor(40 * yard); }, std::nullopt},
        {"tape, typical, 20 to 100 yd", [&] { typical.tape({20, 60, 100}, false, 20); }, std::nullopt},
        {"shoot for, +30 deg, 50 yd", [&] { typical.shootForDistance(false, 30, 50); }, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failureOf(c.call), c.expected) << c.name;

    // Where the answer comes, the solved flight really ends on the line of sight.
    const double angle = slow.launchAngleFor(40 * yard);
    EXPECT_LT(angle, 0.5 - 1e-3);
    EXPECT_NEAR(TrajectoryEngineTestAccess::integrate(slow, angle, 0, 40 * yard).heightM, 0, 0.02);
    // The shot answer agrees with the setting: both refuse the steep long shot.
    EXPECT_FALSE(typical.solveShot(false, typical, 60, 300, 12, 0));
}

// The speed fit of a calibration from marks, started from a background job,
// used to run serially there (7.7 s against 2.0 s on the UI thread).
TEST(FrameHardeningBallistics, CalibrationFromABackgroundJobUsesThePool)
{
    const TrajectoryEngine truth = typicalEngine();
    std::vector<SightedMark> marks;
    for (const TapeMark &m : truth.tape({30, 50, 70}, false, 20))
        marks.push_back({m.distance, m.markIn});
    const TrajectoryEngine start = truth.copyWith({.dragCoefficient = 1.2, .launchSpeedFps = 240});

    QElapsedTimer timer;
    timer.start();
    const TrajectoryEngine here = start.calibrateFromMarks(marks, false, 20, true);
    const qint64 uiMs = timer.elapsed();
    timer.restart();
    bool mappedInParallel = false;
    const TrajectoryEngine background = QtConcurrent::run([&] {
        // A job on the pool is not inside a map: its maps get the pool.
        mappedInParallel = !ParallelMap::insideMap();
        return start.calibrateFromMarks(marks, false, 20, true);
    }).result();
    const qint64 jobMs = timer.elapsed();
    std::printf("calibration with speed fit: UI thread %lld ms, QtConcurrent::run %lld ms, %d threads\n",
                static_cast<long long>(uiMs), static_cast<long long>(jobMs), QThread::idealThreadCount());

    EXPECT_TRUE(mappedInParallel);
    EXPECT_EQ(background.launchSpeedFps(), here.launchSpeedFps());
    EXPECT_EQ(background.dragCoefficient(), here.dragCoefficient());
    if (QThread::idealThreadCount() >= 4) {
        EXPECT_LT(jobMs, 2 * uiMs + 200); // serial would be several times slower
    }

    // Cancelled: stops with its own kind.
    std::atomic_bool cancel = true;
    EXPECT_EQ(failureOf([&] { start.calibrateFromMarks(marks, false, 20, true, &cancel); }),
              BallisticsFailure::cancelled);
}

TEST(FrameHardeningBallistics, NestedMapsRunSeriallyAndKeepTheOrder)
{
    std::vector<double> inputs;
    for (int i = 0; i < 16; ++i)
        inputs.push_back(i);
    const std::vector<double> outer = ParallelMap::map(inputs, [&](double x) {
        EXPECT_TRUE(ParallelMap::insideMap());
        const std::vector<double> inner = ParallelMap::map(inputs, [x](double y) { return x * 100 + y; });
        return inner.back() + inner.front();
    });
    for (size_t i = 0; i < outer.size(); ++i)
        EXPECT_EQ(outer[i], 200.0 * double(i) + 15);
    EXPECT_FALSE(ParallelMap::insideMap());
}

} // namespace

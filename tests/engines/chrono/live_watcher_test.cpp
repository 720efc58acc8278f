#include "common/chrono_shot_generator.h"
#include "features/chrono/live/live_shot_watcher.h"

#include <gtest/gtest.h>

namespace {

struct Stop
{
    double atSec;
    LiveVerdict verdict;
    std::vector<QString> logs;
};

// Checks a growing recording every 250 ms until the watcher stops or the samples end.
std::optional<Stop> watch(LiveShotWatcher &watcher, const std::vector<int16_t> &samples)
{
    std::vector<QString> logs;
    for (size_t n = 11025; n <= samples.size(); n += 11025) {
        LiveVerdict v = watcher.check(std::span(samples.data(), n));
        logs.push_back(v.log);
        if (v.stop)
            return Stop{double(n) / 44100.0, v, logs};
    }
    return std::nullopt;
}

TEST(ChronoEngineLive, WatcherStopsOnAgreedMultibandShot)
{
    ChronoShotGenerator gen(6.0);
    const double truth = gen.addShot(2.6, yd20, 20, 300);
    LiveShotWatcher watcher(MultibandLiveTracker(std::nullopt, nullptr, yd20, 20), yd20, 20, std::nullopt);
    const auto stop = watch(watcher, gen.samples());
    ASSERT_TRUE(stop);
    EXPECT_FALSE(stop->verdict.byFlightTime);
    EXPECT_TRUE(stop->verdict.log.startsWith("multiband ")) << stop->verdict.log.toStdString();
    EXPECT_TRUE(stop->logs.front().startsWith("warming up ("));
    ASSERT_TRUE(stop->verdict.reading);
    EXPECT_NEAR(stop->verdict.reading->averageFps, truth, truth * 0.005);
    EXPECT_LT(stop->atSec, 4.0);
    // The check before the stop saw the same pair once.
    EXPECT_TRUE(stop->logs[stop->logs.size() - 2].contains(", agreed 1×, tail "))
        << stop->logs[stop->logs.size() - 2].toStdString();
}

TEST(ChronoEngineLive, ReleaseAloneStopsByFlightTime)
{
    ChronoShotGenerator gen(6.0);
    gen.addRelease(3.0);
    MultibandLiveTracker tracker(std::nullopt, nullptr, yd20, 20);
    LiveShotWatcher watcher(std::move(tracker), yd20, 20, std::nullopt);
    EXPECT_NEAR(watcher.deadline(2.0), 3.153, 0.0005);
    const auto stop = watch(watcher, gen.samples());
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->verdict.byFlightTime);
    EXPECT_DOUBLE_EQ(stop->atSec, 4.25);
    EXPECT_TRUE(stop->verdict.log.startsWith("release at 3.00 s, no impact heard")) << stop->verdict.log.toStdString();

    // A release inside the band stream's learning time is never accepted.
    ChronoShotGenerator early(6.0);
    early.addRelease(2.0);
    LiveShotWatcher earlyWatcher(MultibandLiveTracker(std::nullopt, nullptr, yd20, 20), yd20, 20, std::nullopt);
    EXPECT_FALSE(watch(earlyWatcher, early.samples()));
}

TEST(ChronoEngineLive, WarmUpLogAndNoise)
{
    LiveShotWatcher watcher(MultibandLiveTracker(std::nullopt, nullptr, yd20, 20), yd20, 20, std::nullopt);
    ChronoShotGenerator gen(3.0);
    const auto samples = gen.samples();
    const LiveVerdict warm = watcher.check(std::span(samples.data(), size_t(1.79 * 44100)));
    EXPECT_FALSE(warm.stop);
    EXPECT_EQ(warm.log, "warming up (1.8 s)");
    EXPECT_EQ(watcher.check(samples).log, "no plausible pair yet");
    EXPECT_EQ(watcher.checks(), 2);
}

TEST(ChronoEngineLive, SpikePairs)
{
    SpikePairDetector d(0.5); // not above 1 m: 20 yd
    EXPECT_EQ(d.minGapMs(), 120);
    EXPECT_EQ(d.maxGapMs(), 1053);
    struct Step
    {
        long long ms;
        double db;
        SpikeEvent event;
    };
    const Step steps[] = {
        {1000, -60, SpikeEvent::none}, {1050, -60, SpikeEvent::none}, {1100, -60, SpikeEvent::none},
        {1150, -60, SpikeEvent::none}, {1200, -60, SpikeEvent::none}, {1250, -60, SpikeEvent::none},
        {1300, -60, SpikeEvent::none}, {1350, -60, SpikeEvent::none},
        {1400, -20, SpikeEvent::none},    // before the arming delay
        {1500, -60, SpikeEvent::none},  {1550, -20, SpikeEvent::release},
        {1600, -20, SpikeEvent::none},    // stays high: no new crossing
        {1610, -60, SpikeEvent::none},  {1630, -45, SpikeEvent::none}, // closer than minGap to the release
        {1650, -60, SpikeEvent::none},  {1700, -40, SpikeEvent::pair},
        {1750, -60, SpikeEvent::none},  {1800, -40, SpikeEvent::pair}, // armed on the same release
        {3000, -60, SpikeEvent::none},    // past maxGap: release forgotten
        {3050, -50, SpikeEvent::none},    // 10 dB is no longer enough
        {3100, -60, SpikeEvent::none},  {3150, -20, SpikeEvent::release},
    };
    for (const Step &s : steps)
        EXPECT_EQ(d.feed(s.ms, s.db), s.event) << s.ms;
    EXPECT_EQ(d.releaseAtMs(), 3150);

    SpikePairDetector debounce(yd20);
    for (int t = 1000; t < 1500; t += 50)
        debounce.feed(t, -60);
    EXPECT_EQ(debounce.feed(1500, -20), SpikeEvent::release);
    EXPECT_EQ(debounce.feed(1520, -60), SpikeEvent::none);
    EXPECT_EQ(debounce.feed(1540, -30), SpikeEvent::none); // within 60 ms of the last spike
}
} // namespace

// A check that comes late (the screen's timer held up) first sees the shot with its
// tail already long enough: it confirms on the next check instead of stopping at once.
TEST(ChronoEngineLive, LateFirstSightingConfirmsBeforeStopping)
{
    ChronoShotGenerator gen(6.0);
    const double truth = gen.addShot(2.6, yd20, 20, 300);
    LiveShotWatcher watcher(MultibandLiveTracker(std::nullopt, nullptr, yd20, 20), yd20, 20, std::nullopt);
    const std::vector<int16_t> &samples = gen.samples();
    auto at = [&](double sec) { return watcher.check(std::span(samples.data(), size_t(sec * 44100))); };
    EXPECT_FALSE(at(2.5).stop);
    const LiveVerdict late = at(3.3);
    EXPECT_FALSE(late.stop);
    EXPECT_TRUE(late.log.startsWith("multiband ")) << late.log.toStdString();
    EXPECT_TRUE(late.log.endsWith(", agreed 1×, tail 0.45 s -- confirming")) << late.log.toStdString();
    const LiveVerdict next = at(3.55);
    EXPECT_TRUE(next.stop);
    EXPECT_TRUE(next.log.contains(", agreed 2×, tail ")) << next.log.toStdString();
    ASSERT_TRUE(next.reading);
    EXPECT_NEAR(next.reading->averageFps, truth, truth * 0.005);
}

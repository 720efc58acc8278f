#include "common/chrono_shot_generator.h"
#include "features/chrono/onset_detector.h"

#include <gtest/gtest.h>

namespace {
// An envelope of 1 ms frames at a flat level with the given rises.
Envelope flatEnvelope(int frames, float level, std::vector<std::pair<int, float>> rises)
{
    Envelope env;
    env.levels.assign(static_cast<size_t>(frames), level);
    for (auto [at, v] : rises)
        for (int i = at; i < std::min(frames, at + 5); ++i)
            env.levels[static_cast<size_t>(i)] = v;
    env.stepSec = 0.001;
    env.floor = level;
    return env;
}

TEST(ChronoEngineEnvelope, BuildsLevelsFloorsAndSkip)
{
    const OnsetDetector det;
    const Envelope silent = det.envelope(44100, std::vector<int16_t>(44100 * 3, 0));
    EXPECT_EQ(silent.frames(), 3006);
    EXPECT_DOUBLE_EQ(silent.floor, 0.0001);
    EXPECT_DOUBLE_EQ(silent.rawPeak, 1.0 / 32768.0);
    EXPECT_NEAR(silent.skipSec, 1503 * 44 / 44100.0, 1e-12);
    EXPECT_TRUE(OnsetDetector::findAllOnsets(silent).empty());
    EXPECT_FALSE(OnsetDetector::autoAnalyze(silent, std::nullopt, 18.288, 20));

    // Under 1.9 s nothing is skipped; a constant offset gives no start-up transient.
    const Envelope offset = det.envelope(44100, std::vector<int16_t>(44100, 1000));
    EXPECT_EQ(offset.skipSec, 0.0);
    EXPECT_LT(*std::max_element(offset.levels.begin(), offset.levels.end()), 1e-6f);

    const Envelope tiny = det.envelope(44100, std::vector<int16_t>(19 * 44, 5000));
    EXPECT_EQ(tiny.frames(), 19);
    EXPECT_TRUE(OnsetDetector::findAllOnsets(tiny).empty());
    EXPECT_FALSE(det.analyzeEnvelope(tiny, 18.288, 20));
    EXPECT_EQ(det.envelope(44100, {}).frames(), 1);

    // The recent floor stays 0 for the first 25 blocks after the skipped start.
    ChronoShotGenerator gen(4.0);
    const Envelope noisy = det.envelope(44100, gen.samples());
    const int firstBlock = static_cast<int>(std::lround(noisy.skipSec / noisy.stepSec)) / 20;
    for (int b = 0; b < firstBlock + 25; ++b)
        EXPECT_EQ(noisy.recentFloor[static_cast<size_t>(b)], 0.0f) << b;
    EXPECT_GT(noisy.recentFloor[static_cast<size_t>(firstBlock + 26)], 0.0f);
}

TEST(ChronoEngineEnvelope, GrowingRecordingEqualsOnePass)
{
    ChronoShotGenerator gen(3.0);
    gen.addShot(2.0, 10.0, 20, 300);
    const auto samples = gen.samples();
    EnvelopeBuilder builder(OnsetDetector(), 44100);
    for (size_t n = 1; n < samples.size(); n += 4099)
        builder.feed(std::span(samples.data(), n));
    builder.feed(samples);
    const Envelope a = builder.build(), b = OnsetDetector().envelope(44100, samples);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.recentFloor, b.recentFloor);
    EXPECT_EQ(a.floor, b.floor);
    EXPECT_EQ(a.rawPeak, b.rawPeak);
    EXPECT_EQ(a.skipSec, b.skipSec);
}

TEST(ChronoEngineEnvelope, PairSearchRules)
{
    const OnsetDetector det;
    // Release at 100 ms, a second rise 40 ms later (inside the 60 ms gap), impact at 400 ms.
    const Envelope env = flatEnvelope(1000, 0.01f, {{100, 1.0f}, {140, 0.9f}, {400, 0.8f}});
    const auto r = det.analyzeEnvelope(env, 18.288, 20);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->releaseSec, 0.100, 1e-9);
    EXPECT_NEAR(r->impactSec, 0.400, 1e-9);
    EXPECT_NEAR(r->threshold, 0.08, 1e-7);

    // A floor so high that floor × ratio passes 0.9: the threshold is 0.9 and level 1 still rises.
    Envelope loud = flatEnvelope(1000, 0.2f, {{100, 1.0f}, {400, 1.0f}});
    EXPECT_NEAR(det.analyzeEnvelope(loud, 18.288, 20)->threshold, 0.9, 1e-12);

    // Expected speed: pairs scored by |ln(speed / E)|; 0 or less means none.
    const Envelope two = flatEnvelope(2000, 0.01f, {{100, 1.0f}, {300, 0.8f}, {500, 0.8f}});
    const double fast = OnsetDetector::autoAnalyze(two, std::nullopt, 18.288, 20)->averageFps;
    const double slow = OnsetDetector::autoAnalyze(two, 150.0, 18.288, 20)->averageFps;
    EXPECT_GT(fast, 300.0);
    EXPECT_LT(slow, 200.0);
    EXPECT_EQ(OnsetDetector::autoAnalyze(two, 0.0, 18.288, 20)->averageFps, fast);
    EXPECT_EQ(OnsetDetector::autoAnalyze(two, -5.0, 18.288, 20)->averageFps, fast);

    // A scope end before the impact leaves no pair.
    OnsetDetector::AutoOptions scoped;
    scoped.scopeEndSec = 0.25;
    EXPECT_FALSE(OnsetDetector::autoAnalyze(two, std::nullopt, 18.288, 20, scoped));
}

TEST(ChronoEngineEnvelope, FindAllOnsetsKeepsLoudestInTimeOrder)
{
    const Envelope env =
        flatEnvelope(1000, 0.01f, {{100, 0.3f}, {200, 1.0f}, {300, 0.5f}, {400, 0.9f}, {500, 0.2f}});
    const auto all = OnsetDetector::findAllOnsets(env, 3.0, 5);
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1].timeSec, all[i].timeSec);
    const auto two = OnsetDetector::findAllOnsets(env, 3.0, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0].timeSec, 0.2, 1e-9);
    EXPECT_NEAR(two[1].timeSec, 0.4, 1e-9);
    EXPECT_FLOAT_EQ(static_cast<float>(two[1].level), 0.9f);
}
} // namespace

#include "common/chrono_shot_generator.h"
#include "features/chrono/shot_analyzer.h"

#include <gtest/gtest.h>

namespace {

struct Shot
{
    std::vector<int16_t> samples;
    double release;
    double impact;
    SearchWindow window;
};

// A 20 yd shot at 300 fps with a second, unrelated thud 120 ms after the impact.
Shot shotWithLaterThud()
{
    ChronoShotGenerator gen;
    gen.addShot(2.6, yd20, 20, 300);
    const double impact = gen.lastImpactSec();
    gen.addImpact(impact + 0.12);
    return {gen.samples(), gen.lastReleaseSec(), impact, ShotAnalyzer::searchWindow(yd20, 20)};
}

std::optional<ImpactResult> resolve(const Shot &s, const ImpactClassifier &c, std::optional<int> budget,
                                    ImpactCache *cache)
{
    return ImpactResolver::resolve(c, 44100, s.samples, budget, cache, s.release, 0.2532, s.window.maxGap,
                                   s.window.minGap);
}

TEST(ChronoEngineImpact, ChoosesTheThudAndConsultsTheClassifier)
{
    const Shot s = shotWithLaterThud();
    const auto plain = resolve(s, {}, std::nullopt, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_NEAR(plain->impactSec, s.impact, 0.0011);
    EXPECT_FALSE(plain->impactness);
    EXPECT_FALSE(plain->echo || plain->metallic || plain->clearerLater);

    // The classifier doubts the first thud and is sure of the later one.
    int asked = 0;
    const ImpactClassifier doubtful = [&](double t) -> std::optional<double> {
        ++asked;
        return t < s.impact + 0.06 ? 0.6 : 0.95;
    };
    ImpactCache cache;
    const auto later = resolve(s, doubtful, std::nullopt, &cache);
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->clearerLater);
    EXPECT_NEAR(later->impactSec, s.impact + 0.12, 0.0011);
    EXPECT_EQ(later->impactness, 0.95);
    EXPECT_FALSE(later->unlikeImpact);
    const int firstAsks = asked;
    EXPECT_GT(firstAsks, 1);
    EXPECT_EQ(static_cast<int>(cache.size()), firstAsks);

    // The same cache again: nothing new is asked and the answer is the same.
    const auto again = resolve(s, doubtful, std::nullopt, &cache);
    EXPECT_EQ(asked, firstAsks);
    EXPECT_EQ(again->impactSec, later->impactSec);

    // No budget and an empty cache: no probability, the score rule sets the margin.
    ImpactCache empty;
    const auto unscored = resolve(s, doubtful, 0, &empty);
    ASSERT_TRUE(unscored);
    EXPECT_FALSE(unscored->impactness);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(unscored->margin, plain->margin);

    // A classifier answering 0.1 everywhere marks the impact unlike one.
    const auto unlike = resolve(s, [](double) { return std::optional(0.1); }, std::nullopt, nullptr);
    EXPECT_TRUE(unlike->unlikeImpact);
}

TEST(ChronoEngineImpact, WindowsTooShortGiveNothing)
{
    const Shot s = shotWithLaterThud();
    // A window under 10 ms, and a recording that ends before 36 frames of span.
    EXPECT_FALSE(ImpactResolver::resolve({}, 44100, s.samples, {}, nullptr, s.release, 0.25, 0.05, 0.045));
    EXPECT_FALSE(ImpactResolver::resolve({}, 44100, std::span(s.samples.data(), size_t(2.66 * 44100)), {}, nullptr,
                                         s.release, 0.25, s.window.maxGap, s.window.minGap));
    EXPECT_EQ(ImpactResolver::prefix({1, 2, 3}), (std::vector<double>{0, 1, 3, 6}));
}

TEST(ChronoEngineAnalyzer, BestAndSeveralShots)
{
    auto analysis = [](double release, ShotQuality q) {
        ShotAnalysis a;
        a.releaseSec = release;
        a.quality = q;
        return a;
    };
    EXPECT_FALSE(ShotAnalyzer::best({}));
    EXPECT_EQ(ShotAnalyzer::best({analysis(2.0, ShotQuality::med), analysis(5.0, ShotQuality::high)})->releaseSec,
              5.0);
    EXPECT_EQ(ShotAnalyzer::best({analysis(5.0, ShotQuality::high), analysis(2.0, ShotQuality::high)})->releaseSec,
              2.0);

    ChronoShotGenerator gen(7.0);
    gen.addShot(2.6, yd20, 20, 300);
    gen.addShot(5.6, yd20, 20, 280);
    const auto shots = ShotAnalyzer::analyze(std::nullopt, nullptr, 44100, gen.samples(), yd20, 20);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NEAR(shots[1].averageFps, 280.0, 2.0);
    EXPECT_EQ(shots[0].tipDistanceM, yd20);
    const ChronoReading r = shots[0].toReading();
    EXPECT_EQ(r.threshold, 0.0);
    EXPECT_TRUE(r.analysis && r.quality);
    EXPECT_FALSE(r.provenance || r.launchSpeedFps);

    // A slow arrow without an arrow length: the gap passes the 140 fps limit and the shot is bad.
    ChronoShotGenerator slow;
    slow.addShot(2.6, yd20, 20, 130);
    const auto slowShots = ShotAnalyzer::analyze(std::nullopt, nullptr, 44100, slow.samples(), yd20, 20);
    ASSERT_FALSE(slowShots.empty());
    EXPECT_EQ(slowShots[0].quality, ShotQuality::bad);
    EXPECT_TRUE(slowShots[0].reasons.contains("The gap implies a speed under 140 fps."));
}
} // namespace

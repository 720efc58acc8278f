/*
 * Feeds synthetic recordings through the whole chain and checks the speeds that come out. Clean
 * shots, generated with a known speed, must be read by both methods within narrow bounds, each
 * against its own truth. Recordings without a plausible shot must leave all three results empty,
 * and impossible distances or temperatures must leave nothing chosen.
 */
#include "engines/chrono/chrono_chain.h"
#include "common/chrono_shot_generator.h"

#include <gtest/gtest.h>

namespace {

struct CleanCase
{
    const char *name;
    double distanceM;
    double celsius;
    double fps;
    std::optional<double> arrowM;
    bool echo;
    bool secondArrow;
};

class ChronoEngineCleanSet : public ::testing::TestWithParam<CleanCase>
{
};

TEST_P(ChronoEngineCleanSet, ReconciledAndMultibandWithinHalfPercent)
{
    const CleanCase c = GetParam();
    // The second arrow is released at 5.6 s, past the end of a 5 s recording, so that case needs 7
    // s.
    ChronoShotGenerator gen(c.secondArrow ? 7.0 : 5.0);
    const double truth = gen.addShot(2.6, c.distanceM, c.celsius, c.fps, c.arrowM, c.echo);
    // The multiband side lets the impact sound return over the distance less half a
    // foot; on the same placed frames that reads up to 0.6 % slower (10 m at 450 fps).
    const double multibandTruth = ChronoPhysics::flightDistance(c.distanceM, c.arrowM) /
                                  (gen.lastImpactSec() - gen.lastReleaseSec() -
                                   ShotAnalyzer::returnPathSec(c.distanceM, c.celsius)) /
                                  ChronoPhysics::metresPerFoot;
    // Added only after multibandTruth is worked out, because lastReleaseSec() and lastImpactSec()
    // have to describe the first shot. The chain is expected to report that first shot, not the
    // one at 280 fps.
    if (c.secondArrow)
        gen.addShot(5.6, c.distanceM, c.celsius, 280.0, c.arrowM);
    const ChainResult r = runChronoChain(gen.samples(), c.distanceM, c.celsius, c.arrowM);
    ASSERT_TRUE(r.multiband) << c.name;
    ASSERT_TRUE(r.chosen) << c.name;
    ASSERT_TRUE(r.envelope) << c.name;
    EXPECT_NEAR(r.multiband->averageFps, multibandTruth, multibandTruth * 0.005) << c.name;
    EXPECT_NEAR(r.envelope->averageFps, truth, truth * 0.005) << c.name;
    // The pick is held to the truth of the method it came from, since the two methods model the
    // sound's return differently.
    const double chosenTruth = r.chosen->provenance == QString("multiband") ? multibandTruth : truth;
    EXPECT_NEAR(r.chosen->averageFps, chosenTruth, chosenTruth * 0.005) << c.name;
    // Whatever the source, the pick must also stay near the generated speed. At 450 fps the bound
    // is 3.15 fps, of which the multiband bias of 0.6 % can take 2.7.
    EXPECT_NEAR(r.chosen->averageFps, truth, truth * 0.007) << c.name;
    EXPECT_GE(*r.multiband->quality, ShotQuality::med) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ChronoEngineShots, ChronoEngineCleanSet,
    ::testing::Values(CleanCase{"20yd", yd20, 20, 300, std::nullopt, false, false},
                      CleanCase{"20yd arrow 29in", yd20, 20, 300, 29 * 0.0254, false, false},
                      CleanCase{"20yd echo", yd20, 20, 300, std::nullopt, true, false},
                      CleanCase{"20yd second arrow", yd20, 20, 300, std::nullopt, false, true},
                      CleanCase{"20yd 0C 200", yd20, 0, 200, std::nullopt, false, false},
                      CleanCase{"30m 35C 350", 30.0, 35, 350, std::nullopt, false, false},
                      CleanCase{"50yd 280", 45.72, 20, 280, std::nullopt, false, false},
                      CleanCase{"10m 450", 10.0, 20, 450, std::nullopt, false, false}));

TEST(ChronoEngineBadSet, NoNumberFromEitherMethod)
{
    struct Bad
    {
        const char *name;
        std::vector<int16_t> samples;
        double distanceM;
    };
    std::vector<Bad> cases;
    {
        ChronoShotGenerator g;
        cases.push_back({"noise only", g.samples(), yd20});
        cases.push_back({"silence", g.silence(), yd20});
    }
    {
        ChronoShotGenerator g;
        g.addRelease(2.6);
        cases.push_back({"release alone", g.samples(), yd20});
    }
    {
        ChronoShotGenerator g;
        g.addImpact(2.8);
        cases.push_back({"impact alone", g.samples(), yd20});
    }
    {
        ChronoShotGenerator g;
        g.addRelease(2.6);
        g.addRelease(4.1);
        // Over 20 yards the sound needs about 53 ms to return, so a gap of 1.5 s would mean
        // roughly 42 fps, too slow for an arrow.
        cases.push_back({"clicks 1.5 s apart", g.samples(), yd20});
    }
    {
        ChronoShotGenerator g;
        g.addRelease(2.6);
        g.addRelease(2.7);
        // Here the flight would last only about 47 ms, which is roughly 1285 fps and too fast.
        cases.push_back({"clicks 100 ms apart", g.samples(), yd20});
    }
    {
        ChronoShotGenerator g;
        g.addShot(2.6, yd20, 20, 300);
        // The shot at 2.6 s lies beyond the 0.4 s that are kept.
        cases.push_back({"0.4 s of audio", g.samples(0.4), yd20});
    }
    {
        ChronoShotGenerator g;
        g.addShot(2.6, 1.0, 20, 300);
        cases.push_back({"distance 1 m", g.samples(), 1.0});
    }
    for (const Bad &b : cases) {
        const ChainResult r = runChronoChain(b.samples, b.distanceM, 20.0);
        // The message is evaluated only when the check fails, which is exactly when the reading
        // exists, so the dereference never meets an empty optional.
        EXPECT_FALSE(r.envelope) << b.name << " " << r.envelope->averageFps;
        EXPECT_FALSE(r.multiband) << b.name << " " << r.multiband->averageFps;
        EXPECT_FALSE(r.chosen) << b.name;
    }
}

TEST(ChronoEngineBadSet, UndefinedPhysicsGivesNoReading)
{
    ChronoShotGenerator g;
    g.addShot(2.6, yd20, 20, 300);
    const auto samples = g.samples();
    // The shot itself is good, so only the physics can turn it down: no speed of sound at or below
    // absolute zero, and no usable flight time from NaN or infinity.
    for (const auto &[d, t] : std::vector<std::pair<double, double>>{
             {yd20, -273.15}, {yd20, -300.0}, {yd20, std::nan("")}, {std::nan(""), 20.0},
             {std::numeric_limits<double>::infinity(), 20.0}}) {
        const ChainResult r = runChronoChain(samples, d, t);
        EXPECT_FALSE(r.chosen) << d << " " << t;
    }
}
} // namespace

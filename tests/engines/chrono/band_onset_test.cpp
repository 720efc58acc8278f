/*
 * Checks that onset detection gives the same answer whether a recording arrives in pieces or at
 * once. Generated shots are run through the detector and through a stream fed with growing
 * prefixes, and both results are compared field by field. The rest covers recordings without an
 * onset, an onset still open at the end, and the statistics helpers.
 */
#include "common/chrono_shot_generator.h"
#include "features/chrono/signal/band_onset_stream.h"

#include <gtest/gtest.h>

namespace {
// Floating-point fields are compared exactly, because chunking must not change a single bit. The
// size is asserted first to keep the index in range.
void expectSame(const BandOnsetResult &a, const BandOnsetResult &b)
{
    ASSERT_EQ(a.onsets.size(), b.onsets.size());
    for (size_t i = 0; i < a.onsets.size(); ++i) {
        EXPECT_EQ(a.onsets[i].startSec, b.onsets[i].startSec);
        EXPECT_EQ(a.onsets[i].peakSec, b.onsets[i].peakSec);
        EXPECT_EQ(a.onsets[i].strength, b.onsets[i].strength);
        EXPECT_EQ(a.onsets[i].amplitude, b.onsets[i].amplitude);
        EXPECT_EQ(a.onsets[i].bands, b.onsets[i].bands);
    }
    EXPECT_EQ(a.finePeaks, b.finePeaks);
    EXPECT_EQ(a.lowEnergy, b.lowEnergy);
}

TEST(ChronoEngineBandStream, AnyChunkingEqualsDetect)
{
    ChronoShotGenerator gen(3.5);
    gen.addShot(2.6, 18.288, 20, 300);
    const auto samples = gen.samples();
    const BandOnsetResult whole = BandOnsetDetector::detect(samples, 44100);
    ASSERT_FALSE(whole.onsets.empty());
    for (size_t step : {size_t(1), size_t(997), size_t(11025)}) {
        BandOnsetStream stream(44100);
        // Each feed passes the recording from its start up to n, not just the new part, so the
        // stream must remember how far it got. The last prefix is cut to the recording's length.
        for (size_t n = step; ; n += step) {
            stream.feed(std::span(samples.data(), std::min(n, samples.size())));
            if (n >= samples.size())
                break;
        }
        stream.feed(samples); // the same buffer again processes nothing
        expectSame(stream.snapshot(true), whole);
    }
}

TEST(ChronoEngineBandStream, CalibrationShortInputAndOpenOnsets)
{
    // A loud click inside the first 2.5 s never starts an onset.
    ChronoShotGenerator early(3.0);
    early.addRelease(1.0);
    EXPECT_TRUE(BandOnsetDetector::detect(early.samples(), 44100).onsets.empty());

    const auto none = BandOnsetDetector::detect(std::vector<int16_t>(43, 1000), 44100);
    EXPECT_TRUE(none.onsets.empty());
    EXPECT_TRUE(none.finePeaks.size() == 0 && none.lowEnergy.empty());

    // An onset still open at the end is in detect's result, not in a plain snapshot.
    ChronoShotGenerator open(2.61);
    open.addRelease(2.6);
    BandOnsetStream stream(44100);
    stream.feed(open.samples());
    EXPECT_TRUE(stream.snapshot().onsets.empty());
    EXPECT_EQ(stream.snapshot(true).onsets.size(), 1u);

    // No centre band below 0.45 × the rate: never fires.
    EXPECT_TRUE(BandOnsetDetector::detect(std::vector<int16_t>(8000 * 4, 0), 2000).onsets.empty());
}

TEST(ChronoEngineBandStream, DspFunctions)
{
    EXPECT_EQ(Dsp::quantile({}, 0.25), 0.0);
    // The position is 0.25 × 3 = 0.75, rounded down to the first sorted value, with no
    // interpolation. A fraction above 1 is clamped to the largest value.
    EXPECT_EQ(Dsp::quantile({4, 3, 2, 1}, 0.25), 1.0);
    EXPECT_EQ(Dsp::quantile({5, 1, 9, 3, 7}, 0.5), 5.0);
    EXPECT_EQ(Dsp::quantile({5, 1, 9}, 7.0), 9.0);
    // Only the common length is compared, so the 5 is ignored.
    EXPECT_DOUBLE_EQ(Dsp::cosine({1, 0, 5}, {1, 0}), 1.0);
    EXPECT_EQ(Dsp::cosine({0, 0}, {1, 1}), 0.0);
    EXPECT_EQ(Dsp::kurtosis({1, 2, 3}, 0, 3), 0.0);
    EXPECT_EQ(Dsp::kurtosis({2, 2, 2, 2, 2}, 0, 5), 0.0);
    // The range is clamped to the 8 values. Their variance is 10.9375 and the fourth moment ratio
    // is 43/7, from which 3 is subtracted to give 22/7.
    EXPECT_NEAR(Dsp::kurtosis({0, 0, 0, 0, 0, 0, 0, 10}, -4, 100), 22.0 / 7.0, 1e-12);
}
} // namespace

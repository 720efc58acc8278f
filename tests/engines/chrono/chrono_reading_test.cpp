/*
 * Pins down the arithmetic behind a reading and the rules for picking between two of them. Onset
 * times become a flight time and a speed through the speed of sound, the signal-to-noise ratio and
 * quality become confidence and acoustics grades, and the reconciliation picks one reading and
 * words any disagreement. Expected values are worked out by hand, with cases placed on the
 * boundaries.
 */
#include "features/chrono/chrono_reconcile.h"
#include "features/chrono/onset_detector.h"
#include "features/chrono/shot_analyzer.h"

#include <gtest/gtest.h>

namespace {
// The times and the flight stay the same whatever fps is, so tests using this helper should look
// only at speed, noise ratio, quality and what the copies carry.
ChronoReading reading(double fps, double snr = 10.0, std::optional<ShotQuality> q = std::nullopt)
{
    return ChronoReading(1.0, 1.25, 0.2, fps, 0.0, snr, q);
}

TEST(ChronoEngineReading, SpeedPhysicsWorkedExample)
{
    EXPECT_NEAR(OnsetDetector::speedOfSound(0.0), 331.3, 1e-12);
    EXPECT_NEAR(OnsetDetector::speedOfSound(20.0), 343.21, 0.005);
    // At absolute zero the result is NaN rather than 0, which would otherwise become a divisor.
    EXPECT_TRUE(std::isnan(OnsetDetector::speedOfSound(-273.15)));
    // The multiband return path is the distance less half a foot (0.1524 m). At 0.15 m that is
    // negative, so it is held at zero.
    EXPECT_EQ(ShotAnalyzer::returnPathSec(0.15, 20.0), 0.0);

    // 20 m, 20 °C, release 1.000 s, impact 1.250 s, on an envelope of 1 ms frames.
    Envelope env;
    env.levels.assign(3000, 0.01f);
    env.stepSec = 0.001;
    // The impact time comes before the release time in this call. The flight is 0.25 s less 20 /
    // 343.21 = 0.05827 s for the sound to return, which leaves 0.19173 s, or 104.3 m/s.
    const auto e = OnsetDetector::fromOnsets(env, 20.0, 1.25, 1.0, 20.0, 0.5);
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->flightSec, 0.19173, 5e-5);
    EXPECT_NEAR(e->averageFps, 342.2, 0.05);
    // A 0.8 m arrow shortens the flight distance to 19.2 m, but the sound still travels the full
    // 20 m, so the speed simply scales by 0.96.
    const auto withArrow = OnsetDetector::fromOnsets(env, 20.0, 1.25, 1.0, 20.0, 0.5, 0.8);
    EXPECT_NEAR(withArrow->averageFps, 342.2 * 19.2 / 20.0, 0.05);
    EXPECT_NEAR(ShotAnalyzer::returnPathSec(20.0, 20.0), 0.05783, 5e-6);
    EXPECT_NEAR(20.0 / (0.25 - ShotAnalyzer::returnPathSec(20.0, 20.0)) / 0.3048, 341.4, 0.05);
    EXPECT_NEAR(19.2 / (0.25 - ShotAnalyzer::returnPathSec(20.0, 20.0)) / 0.3048, 327.8, 0.05);

    struct Arrow
    {
        std::optional<double> length;
        double flight;
    };
    // Only a plausible length is subtracted. Lengths of 0.3, 1.3 and -1.0 m leave the distance
    // untouched, just as a missing length does.
    for (const Arrow &a : {Arrow{std::nullopt, 20.0}, Arrow{0.3, 20.0}, Arrow{1.3, 20.0}, Arrow{0.8, 19.2},
                           Arrow{-1.0, 20.0}})
        EXPECT_DOUBLE_EQ(ChronoPhysics::flightDistance(20.0, a.length), a.flight);
    // The gap of 50 ms is shorter than the 58 ms the sound needs, so the flight would be about -8
    // ms.
    EXPECT_FALSE(OnsetDetector::fromOnsets(env, 20.0, 1.05, 1.0, 20.0, 0.5)); // flight not positive
}

TEST(ChronoEngineReading, ConfidenceAndAcousticsGrades)
{
    struct Case
    {
        double snr;
        std::optional<ShotQuality> quality;
        double confidence;
        AcousticsRating acoustics;
    };
    // Without a quality grade, confidence is snr / 15 as a percentage, capped at 100, and NaN
    // counts as 0. A grade replaces that figure entirely, while acoustics follows the noise ratio
    // alone, so the two may differ widely. The acoustics limits are inclusive: 4.0 is fair and
    // 3.99 poor.
    const Case cases[] = {
        {7.5, std::nullopt, 50.0, AcousticsRating::fair},
        {15.0, std::nullopt, 100.0, AcousticsRating::excellent},
        {40.0, std::nullopt, 100.0, AcousticsRating::excellent},
        {8.0, std::nullopt, 8.0 / 15.0 * 100.0, AcousticsRating::good},
        {4.0, std::nullopt, 4.0 / 15.0 * 100.0, AcousticsRating::fair},
        {3.99, std::nullopt, 3.99 / 15.0 * 100.0, AcousticsRating::poor},
        {std::nan(""), std::nullopt, 0.0, AcousticsRating::poor},
        {30.0, ShotQuality::bad, 10.0, AcousticsRating::excellent},
        {1.0, ShotQuality::low, 45.0, AcousticsRating::poor},
        {1.0, ShotQuality::med, 75.0, AcousticsRating::poor},
        {1.0, ShotQuality::high, 100.0, AcousticsRating::poor},
    };
    for (const Case &c : cases) {
        const ChronoReading r = reading(300, c.snr, c.quality);
        EXPECT_NEAR(r.confidencePercent(), c.confidence, 1e-9) << c.snr;
        EXPECT_EQ(r.acoustics(), c.acoustics) << c.snr;
    }
}

TEST(ChronoEngineReading, CopiesKeepWhatTheyDoNotReplace)
{
    const ChronoReading launched = reading(300).withLaunchSpeed(305.0);
    const ChronoReading tagged = launched.withProvenance("envelope", 310.0);
    EXPECT_EQ(tagged.launchSpeedFps, 305.0);
    EXPECT_EQ(tagged.otherSpeedFps, 310.0);
    const ChronoReading relaunched = tagged.withLaunchSpeed(std::nullopt);
    EXPECT_EQ(relaunched.provenance, QString("envelope"));
    EXPECT_EQ(relaunched.otherSpeedFps, 310.0);
    EXPECT_FALSE(relaunched.launchSpeedFps);
    // Unlike the launch speed, the other speed is not carried over: setting a provenance without
    // one clears it.
    EXPECT_FALSE(tagged.withProvenance("multiband").otherSpeedFps);
}

TEST(ChronoEngineReconcile, ChoosesAndPhrasesDisagreement)
{
    struct Case
    {
        const char *name;
        std::optional<double> envelope, multiband;
        std::optional<ShotQuality> quality;
        std::optional<double> expected;
        std::optional<QString> provenance;
        std::optional<double> other;
    };
    // Without an expected speed, multiband wins only from med quality upwards. A positive expected
    // speed overrides quality and picks the nearer reading by ratio; 0 counts as none. In the last
    // case both lie 5 fps from 305, but the logarithmic gaps are 0.0165 and 0.0163, so multiband
    // is nearer.
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"envelope only", 300, std::nullopt, std::nullopt, std::nullopt, QString("envelope"), std::nullopt},
        {"multiband only", std::nullopt, 305, ShotQuality::low, std::nullopt, QString("multiband"), std::nullopt},
        {"low multiband", 300, 305, ShotQuality::low, std::nullopt, QString("envelope"), 305.0},
        {"no quality counts low", 300, 305, std::nullopt, std::nullopt, QString("envelope"), 305.0},
        {"high multiband", 300, 330, ShotQuality::high, std::nullopt, QString("multiband"), 300.0},
        {"expected 302", 300, 330, ShotQuality::high, 302.0, QString("envelope"), 330.0},
        {"expected 0", 300, 330, ShotQuality::high, 0.0, QString("multiband"), 300.0},
        {"expected near multiband", 300, 330, ShotQuality::low, 329.0, QString("multiband"), 300.0},
        {"close ln gap", 300, 310, ShotQuality::med, 305.0, QString("multiband"), 300.0},
    };
    for (const Case &c : cases) {
        std::optional<ChronoReading> e, m;
        // Only the envelope reading gets a launch speed, so the check below shows that choosing
        // keeps it.
        if (c.envelope)
            e = reading(*c.envelope).withLaunchSpeed(299.0);
        if (c.multiband)
            m = reading(*c.multiband, 10.0, c.quality);
        const auto chosen = ChronoReconcile::choose(e, c.expected, m);
        ASSERT_EQ(chosen.has_value(), c.provenance.has_value()) << c.name;
        if (!chosen)
            continue;
        EXPECT_EQ(chosen->provenance, c.provenance) << c.name;
        EXPECT_EQ(chosen->otherSpeedFps, c.other) << c.name;
        if (*chosen->provenance == "envelope") {
            EXPECT_EQ(chosen->launchSpeedFps, 299.0) << c.name;
        }
    }

    // The percentage is relative to the chosen reading: 30 / 330 is 9.09 %, shown as 9%.
    const auto multi = reading(330).withProvenance("multiband", 300.0);
    EXPECT_EQ(ChronoReconcile::disagreement(multi),
              QString("A second method read 300 fps from the same recording, 9% slower. If this one looks wrong, "
                      "check the release and impact markers on the chart."));
    EXPECT_FALSE(ChronoReconcile::disagreement(reading(300).withProvenance("envelope", 305.0)));
    // 9 / 300 sits on the limit and stays silent; 9.5 / 300, about 3.2 %, is reported.
    EXPECT_FALSE(ChronoReconcile::disagreement(reading(300).withProvenance("envelope", 309.0))); // exactly 3 %
    EXPECT_TRUE(ChronoReconcile::disagreement(reading(300).withProvenance("envelope", 309.5))->contains("faster"));
    EXPECT_FALSE(ChronoReconcile::disagreement(reading(300)));
}
} // namespace

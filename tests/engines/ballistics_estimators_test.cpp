/*
 * Checks the estimators that work without a measured flight: expected and rated speed, arrow
 * weight and balance, the downrange table and the spine ranking. The expected numbers are written
 * out as formulas, so each test also documents the arithmetic it protects. Missing or implausible
 * input is handled differently by each estimator: it may be ignored, reported as a problem, or
 * answered with an empty result. Only the downrange table runs the trajectory engine, and its rows
 * are compared with an engine built from the same setup.
 */
#include "ballistics/arrow_build.h"
#include "ballistics/arrow_estimates.h"
#include "ballistics/arrow_performance.h"
#include "ballistics/expected_speed.h"
#include "ballistics/launch_speed_estimate.h"
#include "ballistics/spine.h"
#include "ballistics/trajectory_engine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(BallisticsEstimators, ExpectedSpeedBandAndBasis)
{
    const auto only = ExpectedSpeed::estimate({}, {}, {}, 330);
    ASSERT_TRUE(only);
    // With only a rating, the estimate is 0.955 x 330 = 315.15 fps, and the band runs from 0.79 x
    // 330 = 260.7 to 1.11 x 330 = 366.3.
    EXPECT_NEAR(only->expectedFps, 315.15, 1e-9);
    EXPECT_NEAR(only->lowFps, 0.79 * 330, 1e-9);
    EXPECT_NEAR(only->highFps, 1.11 * 330, 1e-9);
    EXPECT_EQ(only->basis, "rated 330 fps");
    EXPECT_TRUE(only->isTypical(0.79 * 330 + 1e-9));
    EXPECT_FALSE(only->isTypical(1.12 * 330));

    struct Case { std::optional<double> aw, dl, dw; const char *basis; double lowFactor; };
    // Values outside the plausible range are left out of both the estimate and the basis text: a
    // draw weight of 101 is dropped while 100 counts. The low factor rises from 0.79 to 0.82 with
    // one known value and reaches 0.88 when all three are known.
    const Case cases[] = {
        {{}, {}, 101, "rated 330 fps", 0.79},
        {{}, {}, 100, "rated 330 fps, 100 lb", 0.82},
        {{}, 29, {}, "rated 330 fps, 29 in draw", 0.82},
        {{}, 29.5, {}, "rated 330 fps, 29.5 in draw", 0.82},
        {420, 28, 60, "rated 330 fps, 60 lb, 28 in draw, 420 gr arrow", 0.88},
        {149, 37, 14, "rated 330 fps", 0.79},
    };
    for (const Case &c : cases) {
        const auto s = ExpectedSpeed::estimate(c.aw, c.dl, c.dw, 330);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->basis, c.basis);
        // Dividing by 0.955 recovers the corrected rating, so the low factor can be checked
        // whatever corrections were applied.
        EXPECT_NEAR(s->lowFps / (s->expectedFps / 0.955), c.lowFactor, 1e-12) << c.basis;
    }
    const auto full = ExpectedSpeed::estimate(420, 28, 60, 330);
    // The references are 70 lb, 30 in and 350 gr. Here the three corrections multiply to about
    // 0.789, which turns 315.15 into roughly 248.6 fps.
    EXPECT_NEAR(full->expectedFps, 0.955 * 330 * std::sqrt(60.0 / 70) * (28.0 / 30) * std::sqrt(350.0 / 420), 1e-9);
    // Without a rating, or with a rating of 0, there is no estimate at all, however much else is
    // known.
    EXPECT_FALSE(ExpectedSpeed::estimate(400, 29, 60, {}));
    EXPECT_FALSE(ExpectedSpeed::estimate(400, 29, 60, 0));
}

TEST(BallisticsEstimators, LaunchSpeedFromRating)
{
    using P = LaunchSpeedProblem;
    struct Case { double aw, dl, dw, rated; std::optional<double> speed; std::optional<P> problem; };
    // 300 gr at 80 lb is 3.75 gr/lb and is refused, while 400 gr is exactly 5 and keeps the full
    // rating. One inch below 30 in costs 10 fps. Ratings of exactly 80 and 1000 are still
    // accepted.
    const Case cases[] = {
        {300, 30, 80, 330, {}, P::tooLight},
        {400, 30, 80, 330, 330, {}},
        {400, 29, 80, 330, 320, {}},
        {350, 30, 70, 79.9, {}, P::outOfRange},
        {350, 30, 70, 1000.1, {}, P::outOfRange},
        {350, 30, 70, 80, 80, {}},
        {350, 30, 70, 1000, 1000, {}},
        {350, 30, 70, 0, {}, P::invalidInput},
        {350, 0, 70, 300, {}, P::invalidInput},
        {350, 30, std::nan(""), 300, {}, P::invalidInput},
        {350, 10, 70, 100, {}, P::outOfRange}, // corrected rating -100
    };
    for (const Case &c : cases) {
        const LaunchSpeedEstimate e = LaunchSpeedEstimate::fromRating(c.aw, c.dl, c.dw, c.rated);
        EXPECT_EQ(e.problem, c.problem) << c.aw << " " << c.rated;
        // A result carries either a speed or a problem, never both and never neither.
        EXPECT_EQ(e.speedFps.has_value(), !e.problem.has_value());
        if (c.speed) {
            EXPECT_NEAR(*e.speedFps, *c.speed, 1e-9);
        }
    }
    // A heavier arrow than the 5 gr/lb reference is slower, with the efficiency gain.
    const auto heavy = LaunchSpeedEstimate::fromRating(560, 30, 70, 330);
    // 560 / 70 = 8 gr/lb is 3 above the reference, which gives an efficiency gain of 3 x 0.006 =
    // 0.018 and a speed of about 263 fps.
    EXPECT_NEAR(*heavy.speedFps, 330 * std::sqrt(350.0 / 560 * (1 + 0.018) / 1), 1e-9);

    struct Eff { double g; double e; };
    // The gain is zero up to 5 gr/lb, grows by 0.006 for each further gr/lb and stops at 0.03 from
    // 10 on. So 7.5 gives 2.5 x 0.006 = 0.015.
    for (const Eff c : {Eff{2, 0}, Eff{5, 0}, Eff{7.5, 0.015}, Eff{10, 0.03}, Eff{14, 0.03}})
        EXPECT_NEAR(LaunchSpeedEstimate::efficiency(c.g), c.e, 1e-15) << c.g;
}

TEST(BallisticsEstimators, ArrowBuildWeightAndBalance)
{
    ArrowBuild b;
    b.lengthIn = 28;
    b.gpi = 9.5;
    b.pointGrains = 100;
    b.insertGrains = 20;
    b.nockGrains = 8;
    b.vaneGrains = 6;
    b.vaneCount = 3;
    // The shaft weighs 266 gr, point and insert 120, and nock plus three vanes 8 + 18 = 26, for a
    // total of 412.
    EXPECT_DOUBLE_EQ(b.totalGrains(), 9.5 * 28 + 120 + 26);
    EXPECT_DOUBLE_EQ(b.grainsPerPound(60), b.totalGrains() / 60);
    // A draw weight of 0 gives 0 rather than a division by zero.
    EXPECT_EQ(b.grainsPerPound(0), 0);
    EXPECT_DOUBLE_EQ(b.frontShare(), 120 / b.totalGrains() * 100);
    // 100 gr is added to both weights before the square root, so speed changes less than arrow
    // weight alone would suggest: 300 x sqrt(450 / 512) = 281.25 fps.
    EXPECT_DOUBLE_EQ(b.speedFps(300, 350), 300 * std::sqrt(450 / (b.totalGrains() + 100)));
    EXPECT_EQ(b.speedFps(300, 0), 300);
    // Moments are taken from the nock end: the shaft at half its length, the front parts at 28 in
    // and the rear parts at 0.5 in. The balance point lands at 7097 / 412 = 17.23 in, which is
    // 11.5 percent of the length ahead of the middle.
    const double expectedFoc = ((9.5 * 28 * 28 / 2 + 120 * 28 + 26 * 0.5) / b.totalGrains() - 14) / 28 * 100;
    EXPECT_DOUBLE_EQ(b.focFromParts(), expectedFoc);
    EXPECT_DOUBLE_EQ(b.foc(), expectedFoc);

    // A measured balance point takes precedence over the calculated one. Changing the point weight
    // clears it, because the measurement belonged to the old arrow.
    b.balancePointIn = 17;
    EXPECT_DOUBLE_EQ(b.foc(), (17 - 14) / 28.0 * 100);
    const ArrowBuild heavier = b.withPoint(125);
    EXPECT_FALSE(heavier.balancePointIn);
    EXPECT_EQ(heavier.pointGrains, 125);
    EXPECT_DOUBLE_EQ(heavier.foc(), heavier.focFromParts());

    // An empty build has no weight or length to divide by and must still give 0.
    EXPECT_EQ(ArrowBuild{}.frontShare(), 0);
    EXPECT_EQ(ArrowBuild{}.focFromParts(), 0);
}

TEST(BallisticsEstimators, FocNotes)
{
    struct Case { double balance; const char *start; };
    // Length 25: balance 12.5 + foc% x 0.25.
    const Case cases[] = {
        {12.5 + 7.9 * 0.25, "Low for most uses."},
        {14.5, "In the usual range for target"}, // exactly 8%
        {15.5, "In the usual range for target"}, // exactly 12%
        {16.5, "In the usual range for hunting"}, // exactly 16%
        {12.5 + 16.1 * 0.25, "Very high."},
    };
    // Limits of 12 and 16 percent belong to the range they close, and 8 percent already belongs to
    // the usual range.
    for (const Case &c : cases) {
        ArrowBuild b;
        b.lengthIn = 25;
        b.balancePointIn = c.balance;
        EXPECT_TRUE(b.focNote().startsWith(QString::fromUtf8(c.start))) << c.balance << " " << b.foc();
    }
}

TEST(BallisticsEstimators, ArrowWeightEstimate)
{
    // Shaft and point make 366 gr, so the default small parts add 46. Raising insert and nock to
    // 56 together gives 440, which leaves 18 for the remaining defaults.
    EXPECT_DOUBLE_EQ(estimateArrowWeight(9.5, 28, 100), 412);
    EXPECT_DOUBLE_EQ(estimateArrowWeight(9.5, 28, 100, {.insertGrains = 40, .nockGrains = 16}), 440);
    EXPECT_DOUBLE_EQ(estimateArrowWeight(8, 30, 100,
                                         {.insertGrains = 10, .collarGrains = 5, .nockGrains = 7, .vaneGrains = 4,
                                          .vaneCount = 4, .wrapGrains = 3}),
                     240 + 100 + 10 + 5 + 7 + 16 + 3);
}

TEST(BallisticsEstimators, DownrangeTable)
{
    const ArrowSetup setup{QStringLiteral("Your arrow"), 280, 400, 0.246, 2.0};
    const auto rows = ArrowPerformance::table(setup, false, 4.5, 30);
    ASSERT_EQ(rows.size(), 10u);
    // The 30 here is the sight radius in inches, whereas the 30 passed to the table is the sighted
    // distance in yards.
    const TrajectoryEngine engine(280, 400, 0.246, 0, 2.0, 30, 4.5);
    for (size_t i = 0; i < rows.size(); ++i) {
        const PerformanceRow &r = rows[i];
        EXPECT_EQ(r.distance, int(10 * (i + 1)));
        const DownrangePoint p = engine.downrange(false, r.distance);
        EXPECT_EQ(r.speedFps, p.speedFps);
        EXPECT_EQ(r.dropIn, p.dropIn);
        EXPECT_GE(r.driftIn, 0);
        EXPECT_NEAR(r.energyRetained, p.energyFtLb / TrajectoryEngine::kineticEnergyFtLb(400, 280), 1e-12);
        EXPECT_EQ(r.aimIn, engine.impactVsAimIn(r.distance * 0.9144, 30 * 0.9144));
    }
    // Row 2 is 30 yd, the sighted distance, so the aim offset vanishes there. With a sighted
    // distance of 0 the aim column stays at 0 instead of raising an error.
    EXPECT_NEAR(rows[2].aimIn, 0, 0.01);
    EXPECT_EQ(ArrowPerformance::table(setup, false, 4.5, 0)[4].aimIn, 0);

    // The table answers a setup with a zero value by having no rows. That includes zero drag,
    // which the engine itself would accept.
    for (const ArrowSetup &bad : {ArrowSetup{"", 280, 400, 0.246, 0}, ArrowSetup{"", 0, 400, 0.246, 2},
                                  ArrowSetup{"", 280, 0, 0.246, 2}, ArrowSetup{"", 280, 400, 0, 2}})
        EXPECT_TRUE(ArrowPerformance::table(bad, true, 4.5, 30).empty());

    const ArrowSetup other = setup.copyWith("450 gr", 450, 265);
    EXPECT_EQ(other.diameterIn, 0.246);
    EXPECT_EQ(other.dragCoefficient, 2.0);
    EXPECT_EQ(other.weightGrains, 450);
    EXPECT_EQ(other.speedFps, 265);

    EXPECT_EQ(ArrowStatInfo::unit(ArrowStat::momentum), "lb-s");
    EXPECT_EQ(ArrowStatInfo::decimals(ArrowStat::momentum), 3);
    EXPECT_EQ(ArrowStatInfo::decimals(ArrowStat::speed), 0);
    EXPECT_EQ(ArrowStatInfo::decimals(ArrowStat::time), 2);
    EXPECT_EQ(ArrowStatInfo::decimals(ArrowStat::drift), 1);
    EXPECT_EQ(ArrowStatInfo::unit(ArrowStat::aim), "in");
}

TEST(BallisticsEstimators, RecommendedSpine)
{
    struct Case { double lb; double spine; };
    // The recommendation is flat at 700 up to 35 lb and at 150 from 105 lb on. In between it is
    // interpolated, for example 12.5 less per pound from 46 lb (550) to 54 lb (450).
    for (const Case c : {Case{20, 700}, Case{35, 700}, Case{46, 550}, Case{50, 500}, Case{100, 169.23076923076923},
                         Case{105, 150}, Case{110, 150}})
        EXPECT_NEAR(SpineSolver::recommendedSpine(c.lb), c.spine, 1e-9) << c.lb;
}

TEST(BallisticsEstimators, SpineRanking)
{
    const std::vector<SpineShaft> catalog = {
        {QStringLiteral("target"), {{400, 8.0}, {500, 7.0}}},   // 46 lb wants 550: 500 (-50)
        {QStringLiteral("hunting"), {{600, 6.5}}},              // +50, penalty 65
        {QStringLiteral("target"), {}},                         // no spines: skipped
        {QStringLiteral("target"), {{540, 7.5}, {560, 7.2}}},   // tie 540/560: smaller wins (-10)
    };
    // Each shaft contributes its best spine only. A spine number above the recommendation is
    // penalised 1.3 times as much, so +50 counts as 65 and ranks behind -50.
    const auto all = SpineSolver::rank(catalog, std::nullopt, 300, 400, 28, 46, 20, 100);
    ASSERT_EQ(all.size(), 3u);
    // arrowIndex is the position in the catalog passed in, so the skipped entry does not shift the
    // ones after it.
    EXPECT_EQ(all[0].arrowIndex, 3);
    EXPECT_EQ(all[0].spine, 540);
    EXPECT_DOUBLE_EQ(all[0].spineError, -10);
    EXPECT_EQ(all[1].arrowIndex, 0);
    EXPECT_EQ(all[1].spine, 500);
    EXPECT_EQ(all[2].arrowIndex, 1);
    // The 26 gr are the assumed nock and vanes, giving a total of 342 gr. The reference of 300 fps
    // at 400 gr then scales to about 322 fps.
    EXPECT_DOUBLE_EQ(all[1].totalGrains, 7.0 * 28 + 100 + 20 + 26);
    EXPECT_DOUBLE_EQ(all[1].focPercent,
                     ((7.0 * 28 * 28 / 2 + 120 * 28 + 13) / (120 + 7.0 * 28 + 26) - 14) / 28 * 100);
    ASSERT_TRUE(all[1].speedFps);
    EXPECT_DOUBLE_EQ(*all[1].speedFps, 300 * std::pow(400 / all[1].totalGrains, 0.45));

    // Without a reference speed and weight the ranking still works, but the entries carry no
    // speed.
    const auto hunting = SpineSolver::rank(catalog, QStringLiteral("hunting"), {}, {}, 28, 46, 20, 100);
    ASSERT_EQ(hunting.size(), 1u);
    EXPECT_FALSE(hunting[0].speedFps);
    EXPECT_TRUE(SpineSolver::rank({}, std::nullopt, {}, {}, 28, 46, 20, 100).empty());

    // Spines 400 and 500 around a recommendation of 450: the smaller one.
    const auto tie = SpineSolver::rank({{QStringLiteral("target"), {{400, 8}, {500, 7}}}}, std::nullopt, {}, {}, 28,
                                       54, 20, 100);
    EXPECT_EQ(SpineSolver::recommendedSpine(54), 450);
    EXPECT_EQ(tie[0].spine, 400);
}

} // namespace

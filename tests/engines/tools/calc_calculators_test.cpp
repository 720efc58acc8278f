/*
 * Pins down the calculators behind the tools pages by exact numbers and exact sentences:
 * handicaps, arrow builder, energy tables, downrange chart, spine advice, equipment costs and
 * weather advice. The tests call the rule functions directly with plain structs, so no page or
 * stored data takes part. Many cases sit on both sides of a threshold, which makes them the record
 * of where each rule switches and whether the bound itself is included. Texts are compared word
 * for word, so changing a sentence or its rounding in a calculator means changing it here too.
 * Small builders in unnamed namespaces supply the inputs, and each test alters its own copy.
 */
#include "features/tools/calculators/arrow_builder_rules.h"
#include "features/tools/calculators/arrow_energy_tables.h"
#include "features/tools/calculators/calc_text.h"
#include "features/tools/calculators/downrange_scale.h"
#include "features/tools/calculators/equipment_costs.h"
#include "features/tools/calculators/handicap.h"
#include "features/tools/calculators/spine_advice.h"
#include "features/tools/calculators/weather_advice.h"
#include "data/models/weather_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Lets the tables below name a round by a plain char literal. It passes on the reference that byId
// returns, so nothing is copied here.
const RoundFormat &format(const char *id)
{
    return RoundFormat::byId(QString::fromLatin1(id));
}

} // namespace

// ---- handicap

TEST(CalcHandicap, TablesAndScoresOfTheIndoorRounds)
{
    struct Case
    {
        const char *id;
        // Entry i belongs to handicap 10 * (i + 1), and the check loop reads exactly eight
        // entries, so a new case needs all eight.
        std::vector<int> table; // handicaps 10, 20, ... 80
        // Pairs of score and expected handicap. For wa18, 500 lies between the table scores 519
        // (handicap 40) and 469 (handicap 50), and 45 is the first handicap whose table score is
        // no higher than 500.
        std::vector<std::pair<int, int>> scores;
    };
    const std::vector<Case> cases{
        {"wa18", {594, 579, 555, 519, 469, 397, 302, 202}, {{600, 0}, {590, 13}, {500, 45}, {0, 150}}},
        {"portsmouth", {600, 593, 578, 555, 520, 472, 403, 311}, {{590, 23}, {500, 55}}},
    };
    for (const Case &c : cases) {
        const RoundFormat &f = format(c.id);
        EXPECT_TRUE(Handicap::indoor(f)) << c.id;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Handicap::tableScore(f, 10 * (i + 1)), c.table[size_t(i)]) << c.id << " H" << 10 * (i + 1);
        for (const auto &[score, handicap] : c.scores)
            EXPECT_EQ(Handicap::forScore(f, score), handicap) << c.id << " score " << score;
    }
}

// Checks forScore against a plain linear search over the whole table, for one indoor and one
// outdoor round. However forScore searches, it has to agree with the lowest handicap whose table
// score is at or below the given score, also where neighbouring handicaps share a table score.
TEST(CalcHandicap, EveryScoreGetsTheFirstHandicapInTurnWhoseTableScoreItReaches)
{
    for (const char *id : {"wa18", "wa70"}) {
        const RoundFormat &f = format(id);
        std::vector<int> table;
        for (int h = 0; h <= 150; ++h)
            table.push_back(Handicap::tableScore(f, h));
        for (int score = 0; score <= f.perfect(); ++score) {
            // Stays at 150 when no table score is as low as the given score, so the worst handicap
            // catches the bottom end.
            int expected = 150;
            for (int h = 0; h <= 150; ++h) {
                if (table[size_t(h)] <= score) {
                    expected = h;
                    // Stopping at the first match matters: later handicaps can meet the condition
                    // too, but the lowest one is the answer.
                    break;
                }
            }
            // ASSERT ends the test at the first mismatch, since one shifted table entry could
            // otherwise report a long run of scores.
            ASSERT_EQ(Handicap::forScore(f, score), expected) << id << " score " << score;
        }
    }
}

TEST(CalcHandicap, OutdoorRoundsLimitsAndFormatList)
{
    const RoundFormat &wa70 = format("wa70");
    EXPECT_FALSE(Handicap::indoor(wa70));
    EXPECT_EQ(Handicap::tableScore(wa70, 0), 701);
    EXPECT_EQ(Handicap::tableScore(wa70, 50), 436);
    // A score above the perfect 600 or below 0 has no handicap at all. This differs from a valid
    // score of 0, which gets 150.
    EXPECT_FALSE(Handicap::forScore(format("wa18"), 601));
    EXPECT_FALSE(Handicap::forScore(format("wa18"), -1));

    QStringList names;
    for (const RoundFormat &f : Handicap::formats())
        names << f.name();
    // The order counts as well as the names, because the lists are compared element by element.
    EXPECT_EQ(names, (QStringList{"WA 18 m (40 cm)", "WA 25 m (60 cm)", "WA 70 m (122 cm)",
                                  "WA 50 m (Barebow, 122 cm)", "Portsmouth (60 cm)", "Bray I (40 cm)",
                                  "Bray II (60 cm)", "Worcester (16 in)", "Stafford (80 cm)", "York", "Hereford",
                                  "St George", "Albion", "Windsor", "National", "Western", "WA 900",
                                  "WA 1440 (90/70/50/30 m)", "WA 1440 (70/60/50/30 m)"}));
    for (const char *id : {"vegas", "nfaa5", "3d", "field", "ifaa_field"})
        EXPECT_FALSE(Handicap::supports(format(id))) << id;
}

// ---- arrow builder

namespace {

// A complete build with round numbers: 29 in x 9 gr/in = 261 gr of shaft, plus 100 point, 16
// insert, 10 nock and 3 x 6 = 18 of vanes makes 405 gr. The 405 is what the ratios in the tests
// below rest on.
ArrowBuild workedBuild()
{
    ArrowBuild b;
    b.lengthIn = 29;
    b.gpi = 9;
    b.pointGrains = 100;
    b.insertGrains = 16;
    b.nockGrains = 10;
    b.vaneGrains = 6;
    b.vaneCount = 3;
    return b;
}

} // namespace

TEST(CalcArrowBuilder, WorkedBuildReadsLineByLine)
{
    // The reference is a known speed with the arrow weight it was measured at, here 300 fps at 400
    // gr. The 405 gr build is slightly heavier, so its estimate falls just below, to 299. The
    // other ratios follow from the 405 gr: (100 + 16) / 405 is 29% in front, and 405 / 62 is 6.5
    // gr per lb.
    const BuildReference ref{300, 400, QStringLiteral("Target 400")};
    EXPECT_EQ(arrow_builder::resultLines(workedBuild(), 62, ref),
              (QStringList{"405 gr finished", "Front of centre 11.0%",
                           "In the usual range for target and 3D (about 8 to 12%).",
                           "29% of the weight is in the front (point, insert, collar)",
                           "6.5 gr per lb at 62 lb. Above the usual 5 gr per lb minimum.",
                           "About 299 fps, 80.2 ft-lb, 0.54 lb-s from your bow (estimated from 300 fps with "
                           "Target 400)."}));
    // No bow: neither the draw-weight nor the speed line, and "-" in the table.
    EXPECT_EQ(arrow_builder::resultLines(workedBuild(), std::nullopt, {}).size(), 4);
    EXPECT_EQ(arrow_builder::speedText(workedBuild(), {300, 0, {}}), "-");
    EXPECT_EQ(arrow_builder::energyText(workedBuild(), {0, 400, {}}), "-");
}

// Covers the optional and boundary inputs of the builder: a measured balance point, a point weight
// outside the standard list, the 5 gr per lb limit, and a build that lacks a point.
TEST(CalcArrowBuilder, BalancePointPointTableAndDrawWeight)
{
    ArrowBuild b = workedBuild();
    // Exactly half of the 29 in shaft, so the measured front of centre is 0.0%. The measurement
    // takes over the main line, and the value worked out from the parts moves to a line of its
    // own.
    b.balancePointIn = 14.5;
    const QStringList lines = arrow_builder::resultLines(b, std::nullopt, {});
    EXPECT_EQ(lines[1], "Front of centre 0.0% (measured)");
    EXPECT_EQ(lines[3], "From the parts alone it works out to 11.0%.");

    // 100 is already one of the eight standard weights, so nothing is added. 90 is not, and goes
    // in at its sorted place as a ninth. 0 means no point weight yet and adds no row.
    EXPECT_EQ(arrow_builder::pointWeights(100).size(), 8u);
    EXPECT_EQ(arrow_builder::pointWeights(90), (std::vector<double>{60, 70, 85, 90, 100, 125, 150, 175, 200}));
    EXPECT_EQ(arrow_builder::pointWeights(0).size(), 8u);

    // 405 gr on 81 lb is exactly 5.0 gr per lb.
    EXPECT_TRUE(arrow_builder::resultLines(workedBuild(), 81, {}).last().endsWith("Above the usual 5 gr per lb minimum."));
    // 405 / 90 is 4.5, which falls under the minimum. The exact 5.0 above still passes, so the
    // limit itself is included.
    EXPECT_TRUE(arrow_builder::resultLines(workedBuild(), 90, {}).last().startsWith("4.5 gr per lb at 90 lb. Under"));

    ArrowBuild zeroPoint = workedBuild();
    // A point of 0 leaves the build incomplete, whereas a blank insert is merely given a typical
    // weight.
    zeroPoint.pointGrains = 0;
    EXPECT_FALSE(arrow_builder::complete(zeroPoint));
}

// For lengths and points a stored 0 reads as blank, but gpiText keeps it as "0.0"; a missing value
// is blank in both. Saving then has to replace the part weights while leaving the arrow's identity
// and unrelated fields alone.
TEST(CalcArrowBuilder, TextsOfStoredNumbersAndSaving)
{
    EXPECT_EQ(ArrowParts::measureText(std::nullopt), "");
    EXPECT_EQ(ArrowParts::measureText(0.0), "");
    EXPECT_EQ(ArrowParts::measureText(9.0), "9");
    EXPECT_EQ(ArrowParts::measureText(9.5), "9.5");
    EXPECT_EQ(ArrowParts::gpiText(0.0), "0.0");
    EXPECT_EQ(ArrowParts::gpiText(std::nullopt), "");

    ArrowProfile arrow;
    arrow.id = 7;
    arrow.name = QStringLiteral("Hunter");
    arrow.diameterIn = 0.246;
    arrow.insertGrains = 16;
    ArrowParts parts{29, 9, 100, {.nockGrains = 10, .vaneGrains = 6, .vaneCount = 6}, std::nullopt};
    // The blank insert clears the 16 gr stored before instead of keeping it, yet it counts as a
    // typical 20 gr in the total: 261 + 100 + 20 + 10 + 36 = 427.
    const ArrowProfile saved = arrow_builder::applied(arrow, parts); // a blank insert
    EXPECT_EQ(saved.insertGrains, std::nullopt);
    EXPECT_EQ(saved.vaneCount, 6);
    EXPECT_EQ(saved.totalWeightGrains, 9 * 29 + 100 + 20 + 10 + 6 * 6);
    EXPECT_EQ(saved.name, "Hunter");
    EXPECT_EQ(saved.diameterIn, 0.246);
    EXPECT_EQ(saved.id, 7);
}

// ---- energy page

TEST(CalcEnergy, FletchingInputsAndComparisonSpeed)
{
    EXPECT_EQ(fletchingFor(3, QStringLiteral("broadhead")), "3 x 2 in + fixed broadhead");
    EXPECT_EQ(fletchingFor(4, QStringLiteral("field point")), "4 x 2 in low profile");
    EXPECT_EQ(fletchingFor(0, std::nullopt), "3 x 3 in vanes");

    // Typed zero distances are held between 5 and 100, and a blank becomes 20. Spaces and a
    // decimal comma are accepted. Peep height has a lower bound of 1 and a blank becomes 4.5.
    EXPECT_EQ(arrow_energy::zeroDistance("3"), 5);
    EXPECT_EQ(arrow_energy::zeroDistance("150"), 100);
    EXPECT_EQ(arrow_energy::zeroDistance(""), 20);
    EXPECT_EQ(arrow_energy::zeroDistance(" 30,5 "), 30.5);
    EXPECT_EQ(arrow_energy::peepHeight("0.5"), 1);
    EXPECT_EQ(arrow_energy::peepHeight(""), 4.5);

    // With no speed typed, the speed is scaled from 280 fps at 450 gr, so a heavier 500 gr arrow
    // comes out slower. A typed speed is used unchanged, and a reference weight of 0 gives nothing
    // to scale by, so the 280 stays.
    EXPECT_EQ(calc::whole(arrow_energy::speedFor(500, std::nullopt, 280, 450)), "268");
    EXPECT_EQ(arrow_energy::speedFor(500, 250.0, 280, 450), 250);
    EXPECT_EQ(arrow_energy::speedFor(500, std::nullopt, 280, 0), 280);
    // The comparison arrow starts 50 gr heavier, but 880 gives 900 and not 930.
    EXPECT_EQ(arrow_energy::compareWeightStart(400), 450);
    EXPECT_EQ(arrow_energy::compareWeightStart(880), 900);
    EXPECT_EQ(arrow_energy::tableNote(20, "yd").contains("sight set for 20.0 yd (+ high, - low)"), true);
}

// Checks that a table is worked out again only when an input changes. computed() counts the real
// calculations, so the repeated call must leave it at 1 and the changed flag must raise it to 2.
TEST(CalcEnergy, SummaryAndCachedTables)
{
    ArrowEnergyTables tables;
    const ArrowSetup setup{QStringLiteral("Your arrow"), 280, 450, 0.246, 2.0};
    const PerformanceRows first = tables.main.rows(setup, false, 4.5, 20);
    // ASSERT, because the summary further down is built from these rows.
    ASSERT_EQ(first->size(), 10u);
    EXPECT_EQ(tables.main.rows(setup, false, 4.5, 20), first) << "unchanged inputs hand back the same list";
    EXPECT_EQ(tables.main.computed(), 1);
    EXPECT_NE(tables.main.rows(setup, true, 4.5, 20), first);
    EXPECT_EQ(tables.main.computed(), 2);

    const QString summary = arrow_energy::summary(setup, *first, "yd");
    // 450 gr at 280 fps: 450 x 280² / 450240 gives 78.4 ft-lb, and 450 x 280 / 225218 gives 0.559
    // lb-s.
    EXPECT_TRUE(summary.startsWith("Leaves the bow with 78.4 ft-lb of energy and 0.559 lb-s of momentum. At 100 yd"))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("to reach 50 yd and ")) << summary.toStdString();

    // A speed of 0 yields an empty list that can still be dereferenced, not a null one.
    EXPECT_TRUE(tables.compare.rows({QStringLiteral("x"), 0, 450, 0.246, 2.0}, false, 4.5, 20)->empty());
}

// ---- downrange chart

namespace {

// Builds chart rows at distances 10, 20, 30 and so on, with only the field of the given statistic
// filled in. The other fields keep their defaults, so a chart that read the wrong field would miss
// the expected range.
std::vector<PerformanceRow> rowsOf(ArrowStat stat, std::vector<double> values)
{
    std::vector<PerformanceRow> rows;
    int d = 10;
    for (double v : values) {
        PerformanceRow row;
        row.distance = d;
        d += 10;
        switch (stat) {
        case ArrowStat::speed: row.speedFps = v; break;
        case ArrowStat::aim: row.aimIn = v; break;
        case ArrowStat::energy: row.energyFtLb = v; break;
        // Momentum takes the default branch, and so would a statistic added later; give that one
        // its own case.
        default: row.momentum = v; break;
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(CalcDownrangeChart, ValueRangesAndGridLabels)
{
    struct Case
    {
        ArrowStat stat;
        std::vector<double> values;
        std::vector<Guideline> guidelines;
        double lo, hi;
    };
    // Each statistic has its own padding. Speeds from 220 to 300 get 20 on both sides, and a flat
    // 250 still gets 5 each way so that the range is not empty. Aim grows by a tenth: -8.2 becomes
    // -9.02 and 1.4 becomes 1.54, while the small 0 to 0.5 is widened to 0 to 2. Energy starts at
    // 0 and makes room for the highest guideline: 65 x 1.1 = 71.5.
    const std::vector<Case> cases{
        {ArrowStat::speed, {300, 290, 280, 270, 260, 250, 240, 230, 220}, {}, 200, 320},
        {ArrowStat::speed, {250, 250, 250}, {}, 245, 255},
        {ArrowStat::aim, {-8.2, -3, 0, 1.4}, {}, -9.02, 1.54},
        {ArrowStat::aim, {0, 0.2, 0.5}, {}, 0, 2},
        {ArrowStat::energy, {30, 25, 20}, {{40, "Deer-size", 0.35}, {65, "Elk-size", 0.5}}, 0, 71.5},
    };
    for (const Case &c : cases) {
        const auto rows = rowsOf(c.stat, c.values);
        // The scale is given the row count as its last argument, next to the 400 x 240 size. The
        // empty third argument leaves out a second set of rows.
        const DownrangeScale scale(c.stat, rows, {}, c.guidelines, 400, 240, int(rows.size()));
        EXPECT_NEAR(scale.lo(), c.lo, 1e-9);
        EXPECT_NEAR(scale.hi(), c.hi, 1e-9);
    }
    const auto speeds = rowsOf(ArrowStat::speed, {300, 220});
    const DownrangeScale speed(ArrowStat::speed, speeds, {}, {}, 400, 240, 2);
    QStringList labels;
    // Five grid lines cut the range into four equal steps, counted from the bottom: (320 - 200) /
    // 4 = 30.
    for (int k = 0; k <= 4; ++k)
        labels << speed.gridLabel(k);
    EXPECT_EQ(labels, (QStringList{"200", "230", "260", "290", "320"}));
    const auto aims = rowsOf(ArrowStat::aim, {-8.2, 1.4});
    // Here the range runs from below zero to above it, so the chart has a zero line to draw.
    EXPECT_TRUE(DownrangeScale(ArrowStat::aim, aims, {}, {}, 400, 240, 2).zeroLine());
    const auto momenta = rowsOf(ArrowStat::momentum, {0.5, 0.4});
    EXPECT_EQ(DownrangeScale(ArrowStat::momentum, momenta, {}, {}, 400, 240, 2).gridLabel(4), "0.55");
}

// At 300 wide the ten distance labels do not all fit and every second row is labelled, starting
// with the first. At 360 the last row has its label again.
TEST(CalcDownrangeChart, DistanceLabelsPickAndAccessibleText)
{
    const auto rows = rowsOf(ArrowStat::energy, std::vector<double>(10, 50));
    const DownrangeScale narrow(ArrowStat::energy, rows, {}, {}, 300, 240, 10);
    QList<int> labelled;
    for (int i = 0; i < 10; ++i)
        if (narrow.labelsRow(i))
            labelled << rows[size_t(i)].distance;
    EXPECT_EQ(labelled, (QList<int>{10, 30, 50, 70, 90}));
    const DownrangeScale wide(ArrowStat::energy, rows, {}, {}, 360, 240, 10);
    EXPECT_TRUE(wide.labelsRow(9));

    // Positions outside the plot are held to the nearest end: 0 picks the first row and 399 the
    // last.
    EXPECT_EQ(DownrangeScale::pick(0, 400, 10), 0);
    EXPECT_EQ(DownrangeScale::pick(399, 400, 10), 9);
    // The plot starts 46 from the left and is 342 wide here, which leaves 12 on the right. Row 5
    // of 0 to 9 therefore lies at 46 + 342 x 5 / 9 = 236.
    EXPECT_EQ(DownrangeScale::pick(46 + 342 * 5.0 / 9, 400, 10), 5);
    // A plot without width picks the first row instead of dividing by zero.
    EXPECT_EQ(DownrangeScale::pick(30, 58, 10), 0);
    EXPECT_EQ(DownrangeScale::pick(30, 40, 10), 0);
    // 58 is just the two margins, 46 + 12, so no plot width is left and the scale reports that it
    // cannot be drawn.
    EXPECT_FALSE(DownrangeScale(ArrowStat::energy, rows, {}, {}, 58, 240, 10).drawable());

    auto energy = rows;
    // Index 5 is the sixth row, at 60 yd. Its value is rounded to one decimal in the spoken text,
    // 41.26 to 41.3.
    energy[5].energyFtLb = 41.26;
    EXPECT_EQ(downrangeAccessibleText(ArrowStat::energy, energy, 5, "yd"),
              "Kinetic energy from 10 to 100 yd. At 60 yd: 41.3 ft-lb.");
}

// ---- spine selector

TEST(CalcSpine, EffectiveWeightAndFit)
{
    SpineInputs in{60, 29, 125, CamType::medium, false, std::nullopt};
    // 68 is the baseline for the cases below, which each change one thing: a soft cam takes off 3,
    // a hard cam adds 5, fingers add 5, and a bow speed of 340 or more adds 3. At 339 nothing is
    // added.
    EXPECT_DOUBLE_EQ(spine_advice::effectiveWeight(in), 68);
    struct Case
    {
        CamType cam;
        bool fingers;
        std::optional<double> bowSpeed;
        double expected;
    };
    for (const Case &c : std::vector<Case>{{CamType::soft, false, std::nullopt, 65},
                                           {CamType::hard, false, std::nullopt, 73},
                                           {CamType::medium, true, std::nullopt, 73},
                                           {CamType::medium, false, 340.0, 71},
                                           {CamType::medium, false, 339.0, 68}}) {
        SpineInputs v = in;
        v.cam = c.cam;
        v.fingers = c.fingers;
        v.bowSpeedFps = c.bowSpeed;
        EXPECT_DOUBLE_EQ(spine_advice::effectiveWeight(v), c.expected);
    }
    // Without a point weight there is no meaningful result, and 0 stands for that.
    in.pointGrains = 0;
    EXPECT_EQ(spine_advice::effectiveWeight(in), 0);

    // The sign gives the direction, positive for weak and negative for stiff. Both limits belong
    // to the milder label: 25 is still on spine, and 60 is still only a little weak.
    for (const auto &[error, label] : std::vector<std::pair<double, QString>>{
             {25, "On spine"}, {-25, "On spine"}, {60, "A little weak"}, {-60, "A little stiff"}, {60.5, "Weak"},
             {-61, "Stiff"}})
        EXPECT_EQ(spine_advice::fitLabel(error), label) << error;
}

TEST(CalcSpine, PlausibilityAndGuidance)
{
    EXPECT_EQ(SpineSolver::recommendedSpine(35), 700);
    EXPECT_EQ(SpineSolver::recommendedSpine(105), 150);
    const SpineInputs usual{60, 29, 125, CamType::medium, false, std::nullopt};
    // Plausibility returns one note per doubt, so an empty list means nothing looks odd. The
    // extreme inputs further down collect three notes at once.
    EXPECT_TRUE(spine_advice::plausibility(usual, 400).isEmpty());
    EXPECT_EQ(spine_advice::plausibility(usual, 700).size(), 1);
    EXPECT_EQ(spine_advice::plausibility({10, 40, 20, CamType::medium, false, {}}, 400).size(), 3);

    const auto guidance = [](double s, double p) { return spine_advice::guidance(s, 29, p); };
    // Both bounds are included: 250 and below is stiff territory, 500 and above is a light setup.
    EXPECT_TRUE(guidance(250, 100).contains("Stiff territory"));
    EXPECT_FALSE(guidance(251, 100).contains("Stiff territory"));
    EXPECT_TRUE(guidance(500, 100).contains("Light setup"));
    EXPECT_FALSE(guidance(499, 100).contains("Light setup"));
    // A point of 100.4 still counts as 100 gr and gets the concrete 75-85 gr suggestion. 101 gets
    // the general wording.
    EXPECT_TRUE(guidance(150, 100.4).contains("dropping to a 75-85 gr point lets a 300 work."));
    EXPECT_TRUE(guidance(150, 101).contains("dropping to a lighter point lets"));
    EXPECT_TRUE(guidance(700, 100).contains("Light setup"));
    EXPECT_TRUE(guidance(400, 100).startsWith("Static spine for a shaft cut to 29.0 in; ±25 is on spine."));
}

// ---- equipment costs

namespace {

// Noon local time stays clear of midnight, which some time zones skip on the day the clocks
// change.
QDateTime on(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime);
}

GearItem gearItem(QString category, QString brand, QString model, double cost, std::optional<QDateTime> date)
{
    GearItem g;
    g.archerId = 1;
    g.category = std::move(category);
    g.brand = std::move(brand);
    g.model = std::move(model);
    g.costUsd = cost;
    g.purchasedAt = date;
    return g;
}

} // namespace

// Follows purchases from bows and gear through collect into summarize. Items without a positive
// cost and gear of other archers are dropped by collect; summarize then filters, sorts and adds up
// whatever remains.
TEST(CalcEquipmentCosts, PurchasesTotalsAndFilters)
{
    BowProfile bow;
    bow.name = QStringLiteral("Hunting bow");
    bow.costUsd = 899.99;
    bow.purchasedAt = on(2026, 3, 5);
    BowProfile free;
    free.costUsd = 0;
    const QList<GearItem> gear{gearItem("Sight", "Spot", "", 120, on(2023, 6, 1)),
                               gearItem("Release", "Hot", "Shot ", 200, std::nullopt),
                               gearItem("Quiver", "", "Q1", -5, on(2024, 1, 1)),
                               gearItem("Stabilizer", "B", "C", 80, on(2023, 2, 1))};
    GearItem otherArcher = gearItem("Sight", "X", "Y", 50, on(2025, 1, 1));
    otherArcher.archerId = 2;
    QList<GearItem> all = gear;
    all << otherArcher;

    const QList<Purchase> purchases = equipment_costs::collect({bow, free}, all, 1);
    // Bow, sight, release and stabilizer remain, in the order they were given, with bows ahead of
    // gear. ASSERT guards the indexing below.
    ASSERT_EQ(purchases.size(), 4);
    EXPECT_EQ(purchases[1].name, "Sight") << "a brand without a model is listed by its category";
    EXPECT_EQ(purchases[2].name, "Hot Shot");
    // With no archer chosen no gear is collected, and only the bow is left.
    EXPECT_TRUE(equipment_costs::collect({bow}, all, std::nullopt).size() == 1);

    // An empty filter shows everything: 899.99 + 120 + 200 + 80 = 1299.99. The last argument is
    // the year for yearTotal, and only the bow was bought in 2026. The undated release adds to the
    // total but offers no year to choose.
    const CostSummary everything = equipment_costs::summarize(purchases, {}, 2026);
    EXPECT_DOUBLE_EQ(everything.total, 1299.99);
    EXPECT_DOUBLE_EQ(everything.yearTotal, 899.99);
    EXPECT_TRUE(everything.anyUndatedShown);
    EXPECT_EQ(everything.shown.last().name, "Hot Shot") << "undated sorts as 2000-01-01";
    EXPECT_EQ(everything.categoryChoices, (QStringList{"Bow", "Release", "Sight", "Stabilizer"}));
    EXPECT_EQ(everything.yearChoices, (QList<int>{2026, 2023}));
    EXPECT_EQ(everything.byCategory.first().first, "Bow");

    // yearTotal is taken from the filtered purchases. Filtering by 2023 removes the only one from
    // 2026, so it becomes 0.
    const CostSummary in2023 = equipment_costs::summarize(purchases, {{}, 2023}, 2026);
    EXPECT_EQ(in2023.shown.size(), 2);
    EXPECT_FALSE(in2023.anyUndatedShown);
    EXPECT_EQ(in2023.yearTotal, 0);

    const CostSummary two = equipment_costs::summarize(purchases, {{"Sight", "Bow"}, {}}, 2026);
    EXPECT_EQ(two.shown.size(), 2);
    EXPECT_EQ(two.byCategory.size(), 2);

    // A filter can outlive the last purchase of its category. It remains active and shows nothing,
    // and the category is not put back among the choices.
    PurchaseFilter vanished{{"Arrows"}, {}};
    const CostSummary none = equipment_costs::summarize(purchases, vanished, 2026);
    EXPECT_TRUE(vanished.active());
    EXPECT_TRUE(none.shown.isEmpty());
    EXPECT_FALSE(none.categoryChoices.contains("Arrows"));

    const CostSummary empty = equipment_costs::summarize({}, {}, 2026);
    EXPECT_FALSE(empty.anyPurchase);
    EXPECT_EQ(equipment_costs::money(empty.total), "$0");
}

TEST(CalcEquipmentCosts, Money)
{
    // Whole amounts drop the cents, all others show two decimals, and thousands are grouped.
    for (const auto &[amount, text] : std::vector<std::pair<double, QString>>{
             {1234, "$1,234"}, {1234.5, "$1,234.50"}, {899.99, "$899.99"}, {0, "$0"}, {1e6, "$1,000,000"}})
        EXPECT_EQ(equipment_costs::money(amount), text) << amount;
}

// ---- wind and weather

TEST(CalcWindWeather, WindAndTemperatureAdvice)
{
    struct Case
    {
        double wind, gust;
        QString start;
        bool gustSentence;
    };
    // A bound belongs to the stronger class: 4.0 is already light and 15.0 already strong. In
    // moderate wind a gust 6 above the wind earns the extra sentence, and one 4 above does not. In
    // strong wind the gust joins the opening instead, provided it exceeds the wind, so 16 with 16
    // leaves it out.
    for (const Case &c : std::vector<Case>{{3.9, 0, "Calm.", false},
                                           {4.0, 0, "Light breeze (4 mph).", false},
                                           {9.0, 0, "Moderate wind (9 mph).", false},
                                           {10, 14, "Moderate wind (10 mph).", false},
                                           {10, 16, "Moderate wind (10 mph).", true},
                                           {15.0, 22, "Strong wind (15 mph, gusting 22).", false},
                                           {16, 0, "Strong wind (16 mph). Drift will", false},
                                           {16, 16, "Strong wind (16 mph). Drift will", false}}) {
        const QString text = weather_advice::wind(c.wind, c.gust);
        EXPECT_TRUE(text.startsWith(c.start)) << text.toStdString();
        // The sentence is searched for with its 16 mph spelled out, so another case that expects
        // it needs the same gust or its own text.
        EXPECT_EQ(text.contains(" Gusts to 16 mph mean the hold will need to change shot to shot -- watch for lulls."),
                  c.gustSentence);
    }
    // The class is chosen from the exact temperature and only the display is rounded. Hence 85.1
    // is hot and 39.9 cold, though they print as 85 and 40.
    for (const auto &[t, start] : std::vector<std::pair<double, QString>>{
             {85, "Mild (85°F)."}, {85.1, "Hot (85°F)."}, {40, "Mild (40°F)."}, {39.9, "Cold (40°F)."}})
        EXPECT_TRUE(weather_advice::temperature(t).startsWith(start)) << t;
    EXPECT_EQ(weather_advice::temperatureLine(68), "68°F (20°C)");
}

TEST(CalcWindWeather, WeatherRows)
{
    WeatherSnapshot w;
    w.windMph = 12.4;
    w.windDirDeg = 0;
    // The km/h figure comes from the unrounded wind: 12.4 mph is 19.96 km/h, shown as 20, while a
    // rounded 12 would give 19.
    EXPECT_EQ(weather_advice::windRow(w), "12 mph (20 km/h) N");
    w.windMph = 10;
    w.gustMph = 14;
    EXPECT_EQ(weather_advice::windRow(w), "10 mph (16 km/h) N, gusting 14");
    // At 10 mph a gust of 14 is mentioned and one of 13 is not, so it has to be 4 above the wind.
    w.gustMph = 13;
    EXPECT_EQ(weather_advice::windRow(w), "10 mph (16 km/h) N");
    EXPECT_EQ(weather_advice::precipitationRow(0), "");
    // Only exactly 0 gives a blank row. A trace too small for two decimals is still shown, as
    // 0.00.
    EXPECT_EQ(weather_advice::precipitationRow(0.004), "0.00 in");
}

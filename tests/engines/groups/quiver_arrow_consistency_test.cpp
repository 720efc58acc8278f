/*
 * Checks how numbered shots turn into a verdict on single arrows. Shots that share a group key are
 * measured from that group's centre in units of its rms radius, and the results are merged per
 * arrow number into reports. A report then decides whether its arrow is suspect and which words
 * describe its lean. The tests feed hand-made shots to the analysis, fill in reports directly to
 * try the limits, and finally build whole rounds to check which shots are collected and how they
 * are scaled.
 */
#include "coaching/arrow_consistency.h"
#include "features/tools/groups/group_scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QList<NumberedShot> groupOf(const QString &key, const QList<std::tuple<int, double, double>> &shots)
{
    QList<NumberedShot> out;
    for (const auto &[no, x, y] : shots)
        out.append({no, key, x, y});
    return out;
}

// An arrow without a report gives a value-initialised one, so its absence can only show through
// the values the caller expects.
ArrowReport reportFor(const ConsistencyReport &report, int arrowNo)
{
    for (const ArrowReport &r : report.reports) {
        if (r.arrowNo == arrowNo)
            return r;
    }
    return {};
}

} // namespace

TEST(QuiverArrowConsistency, GroupsNeedFiveShotsAndASpread)
{
    // The corners of a unit square do have a spread, so only the count of four keeps them from
    // forming a group.
    const QList<NumberedShot> four = groupOf(QStringLiteral("a"), {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}, {4, 1, 1}});
    const ConsistencyReport small = ArrowConsistency::analyze(four);
    EXPECT_EQ(small.groups, 0);
    EXPECT_EQ(small.shotsUsed, 0);
    EXPECT_EQ(small.shotsCollected, 4);

    // Five shots meet the count, but their rms radius is zero and no distance can be expressed in
    // radii. The group is counted, yet it yields no report and uses no shots.
    const QList<NumberedShot> onePlace = groupOf(QStringLiteral("b"), {{1, 0.2, 0.2}, {2, 0.2, 0.2}, {3, 0.2, 0.2},
                                                                        {4, 0.2, 0.2}, {5, 0.2, 0.2}});
    const ConsistencyReport stacked = ArrowConsistency::analyze(onePlace);
    EXPECT_EQ(stacked.groups, 1);
    EXPECT_TRUE(stacked.reports.isEmpty());
    EXPECT_EQ(stacked.shotsUsed, 0);
}

TEST(QuiverArrowConsistency, ShotExactlyAtTheOutlierLimitIsNotAnOutlier)
{
    // Centre (0, 0), squared distances 16 + 16 + 9 + 9 over 8 shots: rms 2.5, so the
    // shots at 4 lie exactly 1.6 radii out.
    const QList<NumberedShot> shots = groupOf(QStringLiteral("g"), {{1, 4, 0}, {2, -4, 0}, {3, 0, 3}, {3, 0, -3},
                                                                     {4, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 0, 0}});
    // The squares add up to 50; 50 / 8 is 6.25, its root 2.5, and 4 / 2.5 is 1.6. No outlier at
    // exactly that ratio means the limit is exclusive.
    const ConsistencyReport report = ArrowConsistency::analyze(shots);
    EXPECT_EQ(reportFor(report, 1).outliers, 0);
    EXPECT_DOUBLE_EQ(reportFor(report, 1).meanRatio, 1.6);
    EXPECT_EQ(report.shotsUsed, 8);
}

TEST(QuiverArrowConsistency, SuspectRule)
{
    struct Case
    {
        int count;
        int outliers;
        double meanRatio;
        bool suspect;
    };
    // Four shots are the least that can be judged. From there either condition is enough: more
    // than a third of the shots as outliers, or a mean ratio of at least 1.3.
    const Case cases[] = {
        {3, 3, 2.0, false}, // too few to judge
        {6, 2, 1.0, false}, // 0.333
        {9, 3, 1.0, false}, // exactly a third
        {50, 17, 1.0, true}, // 0.34
        {4, 0, 1.3, true},
        {4, 0, 1.29, false},
    };
    for (const Case &c : cases) {
        ArrowReport r;
        r.count = c.count;
        r.outliers = c.outliers;
        r.meanRatio = c.meanRatio;
        EXPECT_EQ(r.suspect(), c.suspect) << c.count << "/" << c.outliers << " " << c.meanRatio;
    }
}

TEST(QuiverArrowConsistency, LeanWords)
{
    struct Case
    {
        double dx;
        double dy;
        double lean;
        int count;
        std::optional<QString> words;
    };
    // Positive dx is right and positive dy is high, with the vertical word first. A small offset
    // beside a larger one goes unnamed, as 0.02 beside -0.05. Words need a lean of at least 0.6
    // and four shots; 0.59 or three shots give none.
    const Case cases[] = {
        {0.02, -0.05, 0.6, 4, QStringLiteral("low of the rest of your group")},
        {0.05, 0.05, 0.9, 6, QStringLiteral("high and right of the rest of your group")},
        {-0.05, 0.01, 0.7, 6, QStringLiteral("left of the rest of your group")},
        {0.05, 0.05, 0.59, 6, std::nullopt},
        {0.05, 0.05, 0.9, 3, std::nullopt},
    };
    for (const Case &c : cases) {
        ArrowReport r;
        r.count = c.count;
        r.meanDx = c.dx;
        r.meanDy = c.dy;
        r.lean = c.lean;
        EXPECT_EQ(r.leanWords(), c.words) << c.dx << "," << c.dy;
    }
}

TEST(QuiverArrowConsistency, FindsTheArrowThatFliesOffAndOrdersSuspects)
{
    // Four rounds: arrows 1-6 near the middle, arrow 7 far off and arrow 8 somewhat off in each.
    QList<NumberedShot> shots;
    // Four rounds give each arrow four shots, the fewest on which a report is judged suspect or
    // given lean words.
    for (int round = 0; round < 4; ++round) {
        // Each round needs its own key, or all 32 shots would be measured from one common centre.
        const QString key = QStringLiteral("r%1").arg(round);
        shots += groupOf(key, {{1, 0.1, 0.1}, {2, -0.1, 0.1}, {3, 0.1, -0.1}, {4, -0.1, -0.1}, {5, 0, 0.05},
                               {6, 0.05, 0}, {7, 0.9, 0.9}, {8, -0.6, 0.0}});
    }
    const ConsistencyReport report = ArrowConsistency::analyze(shots);
    EXPECT_EQ(report.groups, 4);
    EXPECT_EQ(report.shotsUsed, 32);
    // Arrow 7 flies off every time (2.36 radii); arrow 8 sits 1.33 radii out: suspect by its mean.
    ASSERT_EQ(report.suspects().size(), 2);
    // Reports come with the largest mean ratio first, so the worst arrow can be read by index.
    EXPECT_EQ(report.reports[0].arrowNo, 7);
    EXPECT_EQ(report.reports[1].arrowNo, 8);
    EXPECT_GT(report.reports[0].meanRatio, report.reports[1].meanRatio);
    EXPECT_EQ(report.reports[0].leanWords(), QStringLiteral("high and right of the rest of your group"));
}

TEST(QuiverArrowConsistency, CollectsNumberedShotsPerLegAndScales3D)
{
    ShootRound ring;
    ring.id = 4;
    ring.format = QStringLiteral("wa900"); // legs of five ends
    RoundArcher archer;
    archer.profileId = 1;
    // With five ends to a leg, ends 0, 5 and 10 open legs 0, 1 and 2, so each shot lands in a
    // group of its own.
    for (int end : {0, 5, 10})
        archer.ends.set(end, 0, ArrowShot{9, false, 3, QPointF(0.5, 0.5)});
    archer.ends.set(1, 0, ArrowShot{9, false, std::nullopt, QPointF(0.5, 0.5)}); // no number
    archer.ends.set(2, 0, ArrowShot{9, false, 2, std::nullopt});                 // not plotted
    ring.archers = {archer};

    ShootRound threeD;
    threeD.id = 5;
    threeD.uuid = QStringLiteral("u-5");
    threeD.courseId = 8;
    RoundArcher hunter;
    hunter.profileId = 1;
    // Target 2 has a hit but no arrow number below, so it is not collected.
    hunter.hits = {{0, QPointF(1, 0)}, {1, QPointF(1, 0)}, {2, QPointF(1, 0)}};
    hunter.arrowNos = {{0, 5}, {1, 6}};
    RoundArcher other;
    other.profileId = 2;
    other.hits = {{0, QPointF(1, 0)}};
    other.arrowNos = {{0, 1}};
    threeD.archers = {hunter, other};

    // Only target 0 has a yardage; target 1 makes the collection fall back to 20 yd.
    const ArrowConsistency::YardsFor yards = [](qint64 course, int target) -> std::optional<double> {
        return course == 8 && target == 0 ? std::optional<double>(40.0) : std::nullopt;
    };
    const QList<NumberedShot> shots = ArrowConsistency::collect({ring, threeD}, yards, 1);
    ASSERT_EQ(shots.size(), 5);
    EXPECT_EQ(shots[0].groupKey, QStringLiteral("round-4-leg0"));
    EXPECT_EQ(shots[1].groupKey, QStringLiteral("round-4-leg1"));
    EXPECT_EQ(shots[2].groupKey, QStringLiteral("round-4-leg2"));
    // Dividing by the leg's distance makes offsets from different legs comparable as angles.
    EXPECT_NEAR(shots[0].x, 0.5 * 24.0 / 65.6 * groups::standardScale, 1e-12);
    // The 3D round carries a uuid and is keyed by it, while the ring round sets none and is keyed
    // by id and leg.
    EXPECT_EQ(shots[3].groupKey, QStringLiteral("u-5"));
    EXPECT_EQ(shots[3].arrowNo, 5);
    EXPECT_NEAR(shots[3].x, 4.25 / 40 * groups::standardScale, 1e-12);
    EXPECT_NEAR(shots[4].x, 4.25 / 20 * groups::standardScale, 1e-12);
    // Without a profile both archers count: two numbered hits of the first and one of the second.
    EXPECT_EQ(ArrowConsistency::collect({threeD}, yards, std::nullopt).size(), 3);
}

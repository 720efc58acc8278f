/*
 * Checks how the hits of a group are summed up as a count, a centre and an rms radius, how a
 * position is rescaled to a standard face, and how a run of dated groups becomes a trend. The
 * statistics tests feed in raw points, while the trend tests build their groups by hand from a
 * count and a radius, so a change in how the radius is measured does not disturb them. No state is
 * shared between the tests.
 */
#include "features/tools/groups/group_scale.h"
#include "features/tools/groups/group_stats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Leaves the centre at its default, since the trend tests vary just the shot count and the radius.
GroupStats groupOf(int count, double rms)
{
    GroupStats s;
    s.count = count;
    s.rmsRadius = rms;
    return s;
}

// The hour is fixed, so the day number alone decides the order of two groups.
QDateTime day(int d)
{
    return QDateTime(QDate(2026, 3, 1).addDays(d), QTime(10, 0));
}

struct CentreCase
{
    QList<QPointF> points;
    QString words;
};

} // namespace

TEST(QuiverGroupStats, MeasuresGroups)
{
    const GroupStats none = GroupStats::of({});
    EXPECT_EQ(none, GroupStats::empty());
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.centreWords(), QStringLiteral("0% right, 0% high of centre"));

    const GroupStats one = GroupStats::of({QPointF(0.3, -0.2)});
    EXPECT_EQ(one.count, 1);
    EXPECT_DOUBLE_EQ(one.centreX, 0.3);
    EXPECT_DOUBLE_EQ(one.centreY, -0.2);
    EXPECT_DOUBLE_EQ(one.rmsRadius, 0.0);

    // Each point lies 1 from the centre (0, 0), so the radius is sqrt((1 + 1 + 1 + 1) / 4) = 1.
    const GroupStats four = GroupStats::of({QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)});
    EXPECT_EQ(four.count, 4);
    EXPECT_DOUBLE_EQ(four.centreX, 0.0);
    EXPECT_DOUBLE_EQ(four.centreY, 0.0);
    EXPECT_DOUBLE_EQ(four.rmsRadius, 1.0);
}

TEST(QuiverGroupStats, CentreWordsFollowTheSignAndRoundHalvesAway)
{
    // The side comes from the sign before rounding: -0.004 is -0.4%, which shows as 0% but still
    // reads left. An exact 0.0 reads high. 0.125 gives 12.5%, an exact half, which goes up to 13.
    const CentreCase cases[] = {
        {{QPointF(-0.123, 0.04)}, QStringLiteral("12% left, 4% high of centre")},
        {{QPointF(-0.004, 0.0)}, QStringLiteral("0% left, 0% high of centre")},
        {{QPointF(0.125, -0.3)}, QStringLiteral("13% right, 30% low of centre")},
    };
    for (const CentreCase &c : cases)
        EXPECT_EQ(GroupStats::of(c.points).centreWords(), c.words);
}

TEST(QuiverGroupScale, MovesPositionsToTheStandardFace)
{
    struct Case
    {
        double distance;
        double radius;
        double factor;
    };
    // The factor is (19.7 / distance) * (radius / 7.87): for 20 and 3.94 that is 0.985 * 0.50064 =
    // 0.49313. Zero, negative and NaN sizes leave the position as it is. NaN needs its own row
    // because it compares false with everything and could slip past a plain "<= 0" test.
    const Case cases[] = {
        {19.7, 7.87, 1.0},
        {0, 0, 1.0},
        {-3, -1, 1.0},
        {std::nan(""), std::nan(""), 1.0},
        {20, 3.94, 0.49312579415501906},
        {20, 4.25, 0.5319250317662007},
    };
    for (const Case &c : cases) {
        const QPointF p = toStandardFace(QPointF(0.5, -0.5), c.distance, c.radius);
        EXPECT_NEAR(p.x(), 0.5 * c.factor, 1e-15) << c.distance << " " << c.radius;
        EXPECT_NEAR(p.y(), -0.5 * c.factor, 1e-15);
    }
    const QPointF unchanged = toStandardFace(QPointF(0.5, -0.5), 19.7, 7.87);
    EXPECT_EQ(unchanged, QPointF(0.5, -0.5));
}

TEST(QuiverGroupTrend, NeedsFourQualifyingGroups)
{
    // The radii fall steadily, so the missing fourth group is what prevents a verdict here.
    QList<GroupPoint> three = {{day(0), groupOf(4, 0.5)}, {day(1), groupOf(6, 0.3)}, {day(2), groupOf(5, 0.2)}};
    const GroupTrend a = GroupTrend::of(three);
    EXPECT_EQ(a.direction, TrendDirection::notEnough);
    EXPECT_EQ(a.earlyMean, 0.0);
    EXPECT_EQ(a.lateMean, 0.0);

    QList<GroupPoint> ten = three;
    // Groups of three shots do not qualify: ten groups are present, yet just the first three
    // count.
    for (int i = 3; i < 10; ++i)
        ten.append({day(i), groupOf(3, 0.1)});
    EXPECT_EQ(GroupTrend::of(ten).direction, TrendDirection::notEnough);
}

TEST(QuiverGroupTrend, ComparesTheOlderHalfWithTheNewerHalf)
{
    // Five groups handed in out of date order; the middle one (day 2) counts for neither half.
    const QList<GroupPoint> five = {{day(4), groupOf(6, 0.20)}, {day(0), groupOf(6, 0.40)},
                                    {day(2), groupOf(6, 9.00)}, {day(3), groupOf(6, 0.20)},
                                    {day(1), groupOf(6, 0.40)}};
    // In date order the radii are 0.40, 0.40, 9.00, 0.20, 0.20. Without sorting, or with the
    // middle group counted, the 9.00 would swamp one of the means.
    const GroupTrend trend = GroupTrend::of(five);
    EXPECT_EQ(trend.direction, TrendDirection::tighter);
    EXPECT_DOUBLE_EQ(trend.earlyMean, 0.40);
    EXPECT_DOUBLE_EQ(trend.lateMean, 0.20);

    struct Case
    {
        double early;
        double late;
        TrendDirection direction;
    };
    const Case cases[] = {
        {0.50, 0.55, TrendDirection::looser},
        {0.55, 0.50, TrendDirection::tighter},
        {0.50, 0.54, TrendDirection::steady},
        {0.50, 0.50, TrendDirection::steady},
    };
    for (const Case &c : cases) {
        // Both groups of a half share one radius, so the half's mean is exactly the value in the
        // table.
        const QList<GroupPoint> points = {{day(0), groupOf(4, c.early)}, {day(1), groupOf(4, c.early)},
                                          {day(2), groupOf(4, c.late)}, {day(3), groupOf(4, c.late)}};
        EXPECT_EQ(GroupTrend::of(points).direction, c.direction) << c.early << " -> " << c.late;
    }
}

TEST(QuiverGroupTrend, ExactThresholdsCount)
{
    // 0.125 and 0.075 are exact in binary and 0.125 - 0.075 == 0.05 exactly.
    ASSERT_EQ(0.125 - 0.075, 0.05);
    const auto trendOf = [](double early, double late) {
        return GroupTrend::of({{day(0), groupOf(4, early)}, {day(1), groupOf(4, early)},
                               {day(2), groupOf(4, late)}, {day(3), groupOf(4, late)}})
            .direction;
    };
    // A change of exactly 0.05 already counts in both directions, so the limit is inclusive.
    EXPECT_EQ(trendOf(0.125, 0.075), TrendDirection::tighter);
    EXPECT_EQ(trendOf(0.075, 0.125), TrendDirection::looser);
}

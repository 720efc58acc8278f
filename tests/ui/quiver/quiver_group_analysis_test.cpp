/*
 * Tests the group analysis page and its two charts. The charts are checked without showing them,
 * by asking what they would draw for given figures. For the page, groups are stored first as photo
 * sessions or round arrows, and the page then decides from their number and position whether to
 * show figures, a trend and sight advice. Positions are fractions of the face, with (0, 0) as its
 * center.
 */
#include "quiver_fixture.h"

#include "features/tools/ui/groups/group_analysis_screen.h"
#include "features/tools/ui/groups/group_charts.h"
#include "features/tools/ui/sight_marks/log_sight_mark_sheet.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/expand_tile.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Builds a trend point directly, without arrows behind it; just the count and the radius are
// filled in.
GroupPoint pointAt(int day, double rms)
{
    GroupStats s;
    s.count = 6;
    s.rmsRadius = rms;
    return {QDateTime(QDate(2026, 3, 1).addDays(day), QTime(9, 0)), s};
}

} // namespace

class QuiverGroupAnalysis : public QuiverTest
{
protected:
    // A photo group of `hits` arrows around (cx, cy) on a WA 18 face, `day` days into March.
    void addGroup(qint64 archer, int hits, double cx, double cy, int day)
    {
        PhotoGroupSession group;
        group.archerId = archer;
        group.formatId = QStringLiteral("wa18");
        for (int i = 0; i < hits; ++i) {
            // The step is about 120 degrees, so arrows fall on three spots at 0.1 from the center
            // and then repeat. With 3 or 6 hits the mean is (cx, cy) and the typical radius 0.1;
            // other counts shift the mean.
            const double angle = i * 2.0944;
            group.hits.append({QPointF(cx + 0.1 * std::cos(angle), cy + 0.1 * std::sin(angle)), 9});
        }
        group.recordedAt = QDateTime(QDate(2026, 3, 1).addDays(day), QTime(9, 0));
        photos->add(group);
    }
};

TEST_F(QuiverGroupAnalysis, FaceChartDrawsPlusAndCircleOnlyWhenTheyMean)
{
    struct Case
    {
        int count;
        double typical;
        bool plus;
        bool circle;
    };
    // 300 x 260 box: R = 260 / 2 / 1.4 = 92.9 px; 0.03 typical is 2.8 px.
    const Case cases[] = {
        {2, 0.3, false, false},
        {3, 0.03, true, false},
        {3, 0.3, true, true},
    };
    for (const Case &c : cases) {
        GroupStats stats;
        stats.count = c.count;
        const StandardFaceView face({{QPointF(0.1, 0.1)}}, stats, c.typical, 260);
        EXPECT_EQ(face.drawsPlus(), c.plus) << c.count;
        // The size is passed in, so the decision can be checked without a shown widget.
        EXPECT_EQ(face.drawsCircle(QSizeF(300, 260)), c.circle) << c.typical;
    }
}

TEST_F(QuiverGroupAnalysis, TrendChartScaleLineAndPoints)
{
    const TrendPlot small({pointAt(0, 0.2), pointAt(1, 0.3), pointAt(2, 0.25)});
    // The largest radius is 0.3, and the scale goes on to the next step of 20, which is 40%.
    EXPECT_EQ(small.gridLabels(), (QStringList{QStringLiteral("0%"), QStringLiteral("20%"), QStringLiteral("40%")}));
    ASSERT_TRUE(small.trendEnds());

    const TrendPlot one({pointAt(0, 0.2)});
    // In a 300 px wide chart the points lie between x = 34 and x = 292. A single point has no span
    // to spread over and sits in the middle, at 163.
    EXPECT_DOUBLE_EQ(one.xOf(0, 300), (34.0 + 292.0) / 2);
    EXPECT_FALSE(one.trendEnds());
    const TrendPlot two({pointAt(0, 0.2), pointAt(1, 0.3)});
    EXPECT_DOUBLE_EQ(two.xOf(0, 300), 34.0);
    EXPECT_DOUBLE_EQ(two.xOf(1, 300), 292.0);
    // Two points are plotted at the edges but get no trend line; it takes the third one, as in the
    // first plot.
    EXPECT_FALSE(two.trendEnds());

    // Falling fast: the line would end below zero and stops at the baseline.
    const TrendPlot falling({pointAt(0, 0.9), pointAt(1, 0.5), pointAt(2, 0.05), pointAt(3, 0.02)});
    EXPECT_DOUBLE_EQ(falling.trendEnds()->second, 0.0);
    EXPECT_GT(falling.trendEnds()->first, 0.5);
}

TEST_F(QuiverGroupAnalysis, EmptyStateWithoutGroups)
{
    addArcher();
    GroupAnalysisScreen page(registry, std::nullopt, std::nullopt);
    EXPECT_TRUE(hasText(&page, QStringLiteral("No marked arrows yet")));
    EXPECT_EQ(page.findChild<StandardFaceView *>(), nullptr);
}

TEST_F(QuiverGroupAnalysis, OneSmallGroupShowsNoLatestFigureChartOrSuggestion)
{
    const qint64 archer = addArcher();
    // One group of three arrows is enough to leave the empty state, but too little for a latest
    // figure, a trend or advice.
    addGroup(archer, 3, 0.3, 0.3, 0);
    GroupAnalysisScreen page(registry, std::nullopt, std::nullopt);
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("big-Latest group")), nullptr);
    EXPECT_EQ(page.findChild<TrendChartView *>(), nullptr);
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("sight-suggestion")), nullptr);
    EXPECT_TRUE(hasText(&page, QStringLiteral("All 1 groups · 3 arrows · every arrow is placed on one standard face (40 "
                                              "cm at 20 yd), allowing for the size of what you shot at and how far "
                                              "away it was")));
}

TEST_F(QuiverGroupAnalysis, SuggestionAndLogAMarkHere)
{
    const qint64 archer = addArcher();
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    // The advice quotes the sight radius and click value of the active bow, so the bow has to be
    // set on the archer before the page is built.
    activate(archer, bow.id);
    for (int day = 0; day < 5; ++day)
        addGroup(archer, 6, 0.0, 0.3, day);
    GroupAnalysisScreen page(registry, std::nullopt, std::nullopt);
    page.resize(900, 900);
    page.show();
    ASSERT_TRUE(page.suggestion());
    EXPECT_TRUE(page.suggestion()->advice.contains(QStringLiteral("sight radius 32.5 in, 0.020 in clicks")));
    EXPECT_NE(page.findChild<TrendChartView *>(), nullptr);
    auto *log = page.findChild<QPushButton *>(QStringLiteral("log-mark-here"));
    ASSERT_NE(log, nullptr);
    log->click();
    AdaptiveSheet *sheet = nullptr;
    // The click gives no pointer to the sheet it opens, so it is searched for among the top-level
    // windows; the visibility test skips sheets that are closed but not yet deleted.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<AdaptiveSheet *>(w); s && s->isVisible())
            sheet = s;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<LogSightMarkForm *>()->distanceEdit()->text(), QStringLiteral("20"));
    sheet->reject();
}

TEST_F(QuiverGroupAnalysis, ThisRoundChipAndDeleteAsks)
{
    const qint64 archer = addArcher();
    addGroup(archer, 6, 0.1, 0.1, 0);
    NewRound round;
    round.format = QStringLiteral("wa18");
    round.name = QStringLiteral("Tuesday 18");
    round.shooters = {{QStringLiteral("Robin"), archer}};
    const ShootRound created = rounds->createRound(round);
    for (int i = 0; i < 3; ++i)
        rounds->setArrow(created.archers[0].id, 0, i, 9, false, std::nullopt, QPointF(0.1 * i, 0.05));
    GroupAnalysisScreen page(registry, archer, created.id);
    EXPECT_TRUE(page.thisRoundOnly());
    // The photo group is left out while the page is limited to the round, and joins it once the
    // limit is lifted.
    EXPECT_EQ(page.sessions().size(), 1);
    page.setThisRoundOnly(false);
    ASSERT_EQ(page.sessions().size(), 2);

    // The photo group is picked by its photo id, so the test does not depend on the order of the
    // sessions. It is copied, so it stays valid when the page changes.
    const groups::GroupSession photo = page.sessions()[0].photoId ? page.sessions()[0] : page.sessions()[1];
    QPointer<QDialog> ask = page.deleteGroup(photo);
    ASSERT_TRUE(ask);
    EXPECT_TRUE(hasText(ask, QStringLiteral("The 6 arrows from Mar 1, 2026 will be removed from your grouping.")));
    ask->reject();
    QApplication::processEvents();
    EXPECT_EQ(photos->sessions().size(), 1);
    ask = page.deleteGroup(photo);
    ask->accept();
    QApplication::processEvents();
    EXPECT_TRUE(photos->sessions().isEmpty());
}

TEST_F(QuiverGroupAnalysis, PlottedGroupWithoutArcherIsDropped)
{
    // No archer exists and none is passed, so the page has no owner to store the group under.
    GroupAnalysisScreen page(registry, std::nullopt, std::nullopt);
    PhotoGroupResult result;
    result.formatId = QStringLiteral("portsmouth");
    result.hits = {{QPointF(0.1, 0.1), 9}};
    page.storeGroup(result);
    EXPECT_TRUE(photos->sessions().isEmpty());
}

TEST_F(QuiverGroupAnalysis, Screenshots)
{
    const qint64 archer = addArcher();
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    activate(archer, bow.id);
    for (int day = 0; day < 8; ++day)
        addGroup(archer, 6, 0.05 * day, 0.2 - 0.02 * day, day);
    screenshots(QStringLiteral("group_analysis"), [this] {
        auto *page = new GroupAnalysisScreen(registry, std::nullopt, std::nullopt);
        // Opened before the capture so that its content is in the picture; the page is made tall
        // enough for it.
        if (auto *tile = page->findChild<ExpandTile *>())
            tile->setChecked(true);
        return page;
    }, QSize(900, 2300));
    screenshots(QStringLiteral("group_analysis_empty"), [this] {
        // This runs once for each theme, so two of the eight groups are removed. The page is asked
        // for archer id 999, not for the one who owns the groups that remain.
        photos->remove(*photos->sessions().first().id);
        return new GroupAnalysisScreen(registry, 999, std::nullopt);
    });
}

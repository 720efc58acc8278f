/*
 * Checks how taps on a target face become marks, first in the plain rules and then on the screen
 * that uses them. A tap close to a mark removes it, and any other tap adds one until the arrow
 * limit is reached. The second test chooses a face first and then checks which typed distances
 * reach the result.
 */
#include "features/scoring/tap_plot_rules.h"
#include "features/scoring/ui/round_list/round_rows.h"
#include "features/scoring/ui/tap_plot/tap_plot_screen.h"
#include "ui/scoring/score_fixture.h"
#include "widgets/number_field.h"

#include <QLineEdit>

namespace {

TEST(ScoreTapPlot, TapsNearAMarkRemoveItAndTheLimitOnlyStopsAdditions)
{
    QList<PlottedHit> hits{{QPointF(0, 0), 10}};
    using TapPlotRules::TapOutcome;
    const struct
    {
        QPointF at;
        TapOutcome outcome;
    } cases[] = {{QPointF(0.049, 0), TapOutcome::removed}, {QPointF(0.05, 0), TapOutcome::added}};
    for (const auto &c : cases) {
        // applyTap edits the list it is given, so each case works on its own copy.
        QList<PlottedHit> copy = hits;
        EXPECT_EQ(TapPlotRules::applyTap(copy, {c.at, 9}, std::nullopt), c.outcome) << c.at.x();
    }
    QList<PlottedHit> near{{QPointF(0.03, 0), 9}, {QPointF(-0.03, 0), 9}};
    ASSERT_EQ(TapPlotRules::nearestMark(near, QPointF(0, 0)), 0) << "equally near: the earlier mark";

    QWidget window;
    window.resize(800, 900);
    auto *screen = new TapPlotScreen(RoundFormat::byId(u"wa18"), 3, {}, &window);
    screen->resize(800, 900);
    window.show();
    // Puts marks at x = -0.6, -0.1 and 0.4. They lie 0.5 apart, far outside the removal radius, so
    // each tap adds a mark and fills the limit of 3.
    for (int i = 0; i < 3; ++i)
        screen->onHit(QPointF(-0.6 + 0.5 * i, 0), 5);
    screen->onHit(QPointF(0.9, 0.9), 1);
    EXPECT_EQ(screen->hits().size(), 3);
    QLabel *bar = window.findChild<QLabel *>(QStringLiteral("messageBar"));
    ASSERT_NE(bar, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bar->text(), QStringLiteral("Already marked all 3 arrows -- remove one first if this needs fixing."));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("instruction"))->text(),
              QStringLiteral("3 of 3 arrows marked. Tap an existing mark to remove it."));
    writeScreenshots(screen, QStringLiteral("score_tap_plot_marks"), QSize(800, 900));
    // This tap is 0.01 from the first mark. It must remove that mark although the plot is full,
    // since the limit applies to additions only.
    screen->onHit(QPointF(-0.6 + 0.01, 0), 5);
    EXPECT_EQ(screen->hits().size(), 2);
    EXPECT_FALSE(screen->result().distanceYd.has_value());
}

TEST(ScoreTapPlot, TheFaceListComesFirstAndA3DGroupCarriesItsDistance)
{
    TapPlotScreen screen(std::nullopt, std::nullopt);
    const auto faces = screen.findChildren<ListCard *>(QStringLiteral("faceCard"));
    EXPECT_EQ(faces.size(), RoundFormat::faces().size());
    writeScreenshots(&screen, QStringLiteral("score_tap_plot_faces"), QSize(800, 900));
    screen.chooseFace(RoundFormat::byId(u"3d"));
    screen.onHit(QPointF(0.1, 0.1), 10);
    // Only a usable number becomes a distance: zero, 250 and text each give no value at all,
    // rather than a clamped one or the 25 entered before.
    const struct
    {
        const char *typed;
        std::optional<double> yards;
    } cases[] = {{"25", 25.0}, {"0", std::nullopt}, {"250", std::nullopt}, {"abc", std::nullopt}};
    for (const auto &c : cases) {
        screen.distanceField()->lineEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(screen.result().distanceYd, c.yards) << c.typed;
    }
    EXPECT_EQ(screen.result().formatId, QStringLiteral("3d"));
}

} // namespace

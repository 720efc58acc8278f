// Scoring by keyboard and the open scorecards across a theme switch.
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/cards/scorecard_screen.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/focus_ring.h"

#include "ui/desk/desk_key_support.h"
#include "ui/scoring/score_fixture.h"

#include <QLabel>

namespace {

QWidget *cardOf(QWidget *screen, const char *name, qint64 archerId)
{
    for (QWidget *w : screen->findChildren<QWidget *>(QString::fromLatin1(name)))
        if (w->property("archerId").toLongLong() == archerId && w->isVisibleTo(screen))
            return w;
    return nullptr;
}

QAbstractButton *valueButton(QWidget *card, const QString &text)
{
    for (QAbstractButton *b : card->findChildren<QAbstractButton *>(QStringLiteral("value")))
        if (b->text() == text)
            return b;
    return nullptr;
}

class DeskScoring : public ScoreFixture
{
protected:
    void show(QWidget &card)
    {
        card.resize(1280, 800);
        card.show();
        card.activateWindow();
        QApplication::setActiveWindow(&card);
        QApplication::processEvents();
    }
};

// Space on a focused value button scores and keeps the focus on that button, so
// the next Space scores the next arrow; once the archer's end is full the keys go on
// to the same value of the next archer, and from the full card Tab goes on to the
// next archer's card, never back to the bar.
TEST_F(DeskScoring, SpaceScoresArrowAfterArrowAndTabMovesToTheNextArcher)
{
    FocusRing ring;
    DesktopKeys keys;
    const ShootRound round = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann"), QStringLiteral("Ben")}, 20);
    const qint64 ann = round.archers[0].id, ben = round.archers[1].id;
    EndScorecardScreen card(registry, round.id);
    show(card);

    valueButton(cardOf(&card, "archerEnd", ann), QStringLiteral("9"))->setFocus(Qt::TabFocusReason);
    for (int arrow = 0; arrow < 3; ++arrow) {
        typeKey(&card, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "arrow " << arrow;
        EXPECT_TRUE(FocusRing::isShownAround(focus)) << "arrow " << arrow;
        EXPECT_EQ(focus, valueButton(cardOf(&card, "archerEnd", arrow < 2 ? ann : ben), QStringLiteral("9")))
            << "arrow " << arrow;
        if (arrow == 1)
            writeScreenshots(&card, QStringLiteral("desk_scoring_focus"));
    }
    const RoundArcher::End end = fresh(round.id).archers[0].ends.at(0);
    ASSERT_EQ(end.size(), 3u);
    for (const auto &[index, arrow] : end)
        EXPECT_EQ(arrow.value, 9) << index;

    // Tab stays on Ann's card until it has passed its last control.
    QWidget *annCard = cardOf(&card, "archerEnd", ann);
    annCard->findChild<QWidget *>(QStringLiteral("arrowSlot"))->setFocus(Qt::BacktabFocusReason);
    QWidget *left = nullptr;
    for (int i = 0; i < 30 && !left; ++i) {
        typeKey(&card, Qt::Key_Tab);
        if (QWidget *focus = QApplication::focusWidget(); focus && !annCard->isAncestorOf(focus))
            left = focus;
    }
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(cardOf(&card, "archerEnd", ben)->isAncestorOf(left)) << left->metaObject()->className();
    card.advanceTimer()->stop();
}

// The colour of `label`'s text as drawn.
QColor inkOf(QLabel *label)
{
    return probeWidget(label, QPoint(0, 0)).ink;
}

// An open card switched to the other theme draws its totals as a card opened in
// that theme does.
TEST_F(DeskScoring, OpenCardsFollowAThemeSwitch)
{
    const ShootRound ring = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann")}, 20);
    const ShootRound threeD = makeRound(QStringLiteral("3d"), {QStringLiteral("Ann")}, 20);
    rounds->setArrow(ring.archers[0].id, 0, 0, 9, false, std::nullopt, std::nullopt);
    rounds->setArrow(ring.archers[0].id, 0, 1, 7, false, std::nullopt, std::nullopt);
    for (const bool toDark : {true, false}) {
        ScopedAppTheme theme(!toDark);
        EndScorecardScreen endCard(registry, ring.id);
        ScorecardScreen targetCard(registry, threeD.id);
        show(endCard);
        show(targetCard);
        theme.apply(toDark);
        QApplication::processEvents();
        EndScorecardScreen freshEnd(registry, ring.id);
        ScorecardScreen freshTarget(registry, threeD.id);
        show(freshEnd);
        show(freshTarget);
        for (const char *name : {"total", "endScore"}) {
            auto *switched = endCard.findChild<QLabel *>(QString::fromLatin1(name));
            auto *opened = freshEnd.findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_TRUE(switched && opened) << name;
            EXPECT_EQ(inkOf(switched).name(), inkOf(opened).name()) << name << (toDark ? " to dark" : " to light");
            EXPECT_GE(contrastRatio(inkOf(switched), probeWidget(switched, QPoint(0, 0)).background), 4.5) << name;
        }
        const QImage a = targetCard.grab().toImage(), b = freshTarget.grab().toImage();
        EXPECT_EQ(a.pixelColor(10, a.height() / 2), b.pixelColor(10, b.height() / 2));
        EXPECT_EQ(a.pixelColor(a.width() / 2, 5), b.pixelColor(b.width() / 2, 5));
    }
}

} // namespace

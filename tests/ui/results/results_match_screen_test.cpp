/*
 * Plays head-to-head matches by clicking the real buttons, then compares the screen's match with
 * the row saved in the database. Tests start a match either through the list page or with
 * startMatch, and go on through tap, which finds buttons by object name. A click can replace the
 * buttons on the page, so tap and has first clear out widgets that are waiting to be deleted. The
 * cases cover turns between sides, a shoot-off, reopening the last end, and a store that fails.
 */
#include "features/scoring/ui/results/match_play_screen.h"
#include "ui/results/results_ui_support.h"
#include "widgets/navigation_stack.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class ResultsMatchScreens : public ResultsScreenTest
{
protected:
    // Clicks the named button of the page once its last rebuild has settled.
    static void tap(QWidget *page, const QString &name)
    {
        // Widgets given to deleteLater stay findable until their delete event runs. Without this
        // flush findChild could return an old button of the same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPushButton *button = page->findChild<QPushButton *>(name);
        // A failed assertion here leaves only this helper, not the calling test, so the test's
        // later checks still run.
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static bool has(QWidget *page, const QString &name)
    {
        // The same flush as in tap: a keypad button waiting for deletion would otherwise count as
        // present.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->findChild<QPushButton *>(name) != nullptr;
    }
    // The stored match, read back from its row.
    MatchPlay stored(qint64 id)
    {
        // Reading the JSON column directly shows what was really saved, not what the screen holds
        // in memory. It needs the match_results table to exist.
        return MatchPlay::decode(
            db->db().scalar(QStringLiteral("SELECT data_json FROM match_results WHERE id = ?"), {id}).toString());
    }
    qint64 startMatch(MatchStyle style = MatchStyle::recurveSets)
    {
        MatchPlay m;
        m.style = style;
        m.aName = QStringLiteral("Me");
        m.bName = QStringLiteral("Opponent");
        return matches->add(m);
    }
};

TEST_F(ResultsMatchScreens, BlankNamesStartMeVersusOpponent)
{
    auto *list = new MatchPlayScreen(*registry);
    NavigationStack stack(list);
    stack.resize(420, 800);
    stack.show();
    // A name of nothing but spaces counts as blank, so "Me" is used. The opponent field isn't
    // touched and falls back to "Opponent".
    list->findChild<QLineEdit *>(QStringLiteral("you"))->setText(QStringLiteral("   "));
    tap(list, QStringLiteral("start"));
    ASSERT_EQ(matches->matches().size(), 1);
    EXPECT_EQ(matches->matches()[0].match.aName, QStringLiteral("Me"));
    EXPECT_EQ(matches->matches()[0].match.bName, QStringLiteral("Opponent"));
    EXPECT_EQ(matches->matches()[0].match.arrowsPerEnd, 3);
    // Starting a match also opens it: the match screen is pushed on top of the list, so the depth
    // goes from 1 to 2.
    EXPECT_EQ(stack.depth(), 2);
    EXPECT_NE(qobject_cast<MatchScreen *>(stack.top()), nullptr);
}

TEST_F(ResultsMatchScreens, KeypadTurnsSidesAndSavesEveryTap)
{
    const qint64 id = startMatch();
    MatchScreen screen(*matches, id);
    screen.show();
    // B first: after B's third arrow the side turns to A.
    screen.setSide(false);
    for (int i = 0; i < 3; ++i) {
        tap(&screen, QStringLiteral("arrow-8"));
        // Comparing after each tap shows that a half-entered end is saved too, not just a complete
        // one.
        EXPECT_EQ(stored(id), *screen.match()) << i;
    }
    EXPECT_TRUE(screen.sideA());
    // A full draft refuses the tap and keeps the side.
    screen.setSide(false);
    // B already has three arrows, so the 10 is dropped and the draft stays 8, 8, 8.
    tap(&screen, QStringLiteral("arrow-10"));
    EXPECT_FALSE(screen.sideA());
    EXPECT_EQ(stored(id).draftB, QList<int>({8, 8, 8}));
    screen.setSide(true);
    tap(&screen, QStringLiteral("arrow-9"));
    tap(&screen, QStringLiteral("arrow-10"));
    EXPECT_EQ(stored(id).draftA, QList<int>({9, 10}));
    // A's third arrow completes both drafts, so they become a stored end: A has 9, 10, 0 and B has
    // 8, 8, 8. A miss is kept as a 0 and counts as an arrow.
    tap(&screen, QStringLiteral("arrow-0"));
    EXPECT_EQ(stored(id).ends.size(), 1);
    EXPECT_EQ(stored(id).ends[0].a, QList<int>({9, 10, 0}));
    EXPECT_TRUE(screen.sideA());
    tap(&screen, QStringLiteral("arrow-7"));
    // Undo takes back the 7, the only arrow of the new end, and leaves A's draft empty.
    tap(&screen, QStringLiteral("undo"));
    EXPECT_TRUE(stored(id).draftA.isEmpty());
}

TEST_F(ResultsMatchScreens, ShootOffCloserQuestionAndDecidedButtons)
{
    const qint64 id = startMatch();
    MatchScreen screen(*matches, id);
    fill(&screen);
    screen.resize(420, 900);
    screen.show();
    // A set win is worth 2 points and a tie 1 each. The score goes 2-0, 2-2, 4-2, 4-4 and then 5-5
    // after the tied fifth set, which calls for a shoot-off.
    const QList<std::pair<int, int>> ends{{10, 9}, {9, 10}, {10, 9}, {9, 10}, {10, 10}};
    for (const auto &[a, b] : ends) {
        // A's three arrows come first because A is the side on turn when an end begins. The third
        // arrow passes the turn to B.
        for (int i = 0; i < 3; ++i)
            tap(&screen, QStringLiteral("arrow-%1").arg(a));
        for (int i = 0; i < 3; ++i)
            tap(&screen, QStringLiteral("arrow-%1").arg(b));
    }
    ASSERT_TRUE(screen.match()->needsShootOff());
    EXPECT_TRUE(screen.sideA());
    for (bool dark : {false, true}) {
        theme(dark);
        screen.setSide(true);
        screenshot(&screen, QStringLiteral("results_match_play_%1").arg(dark ? "dark" : "light"));
    }
    // In the shoot-off one arrow is enough to pass the turn to B.
    tap(&screen, QStringLiteral("arrow-9"));
    EXPECT_FALSE(screen.sideA());
    tap(&screen, QStringLiteral("arrow-9"));
    // 9 against 9 settles nothing, so the keypad gives way to the question of whose arrow was
    // closer.
    EXPECT_FALSE(has(&screen, QStringLiteral("arrow-9")));
    EXPECT_TRUE(has(&screen, QStringLiteral("closer-a")));
    for (bool dark : {false, true}) {
        theme(dark);
        screen.setSide(false);
        screenshot(&screen, QStringLiteral("results_match_closer_%1").arg(dark ? "dark" : "light"));
    }
    tap(&screen, QStringLiteral("closer-b"));
    // aWon has to hold false here. An undecided match would hold no value and fail the comparison.
    EXPECT_EQ(stored(id).aWon(), false);
    EXPECT_TRUE(has(&screen, QStringLiteral("share-result")));
    EXPECT_FALSE(has(&screen, QStringLiteral("fix-last-end")));
    tap(&screen, QStringLiteral("share-result"));
    ASSERT_EQ(share.texts.size(), 1);
    EXPECT_EQ(share.texts[0].subject, QStringLiteral("Me v Opponent"));
    EXPECT_EQ(share.texts[0].text, screen.match()->shareText());
}

TEST_F(ResultsMatchScreens, FixTheLastEndOfAMatchWonInFourEnds)
{
    const qint64 id = startMatch();
    MatchScreen screen(*matches, id);
    screen.show();
    // The set points go 2-0, 2-2, 4-2 and 6-2, so A reaches the 6 needed to win and no fifth end
    // is shot.
    const QList<std::pair<int, int>> ends{{10, 9}, {9, 10}, {10, 9}, {10, 9}};
    for (const auto &[a, b] : ends) {
        for (int i = 0; i < 3; ++i)
            tap(&screen, QStringLiteral("arrow-%1").arg(a));
        for (int i = 0; i < 3; ++i)
            tap(&screen, QStringLiteral("arrow-%1").arg(b));
    }
    EXPECT_EQ(screen.match()->aWon(), true);
    EXPECT_TRUE(has(&screen, QStringLiteral("share-result")));
    // The last end moves back into the drafts with its arrows intact, leaving three stored ends.
    // The match is open again, so the keypad returns.
    tap(&screen, QStringLiteral("fix-last-end"));
    EXPECT_EQ(stored(id).ends.size(), 3);
    EXPECT_EQ(stored(id).draftA, QList<int>({10, 10, 10}));
    EXPECT_EQ(stored(id).draftB, QList<int>({9, 9, 9}));
    EXPECT_TRUE(has(&screen, QStringLiteral("arrow-10")));
}

TEST_F(ResultsMatchScreens, ListAndAFailingStore)
{
    // One match of each of two styles gives the list pictures both kinds of row.
    const qint64 id = startMatch(MatchStyle::compoundCumulative);
    startMatch();
    for (bool dark : {false, true}) {
        theme(dark);
        MatchPlayScreen list(*registry);
        fill(&list);
        list.resize(420, 700);
        list.show();
        screenshot(&list, QStringLiteral("results_match_list_%1").arg(dark ? "dark" : "light"));
    }
    MatchScreen screen(*matches, id);
    screen.show();
    tap(&screen, QStringLiteral("arrow-10"));
    // Dropping the table makes the next save fail. It comes after the first arrow, so one save has
    // already worked, and stored can't be used from here on.
    db->db().execute(QStringLiteral("DROP TABLE match_results"));
    tap(&screen, QStringLiteral("arrow-9"));
    EXPECT_EQ(messageOf(&screen), QStringLiteral("Couldn't save the match."));
    // The arrow stays in the screen's match although saving failed, so what the user entered isn't
    // lost from view.
    EXPECT_EQ(screen.match()->draftA, QList<int>({10, 9}));

    // No match added here has this id, so the screen shows a notice in place of a keypad.
    MatchScreen gone(*matches, 999);
    gone.show();
    const QLabel *text = gone.findChild<QLabel *>(QStringLiteral("gone"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("This match is gone."));
}

} // namespace

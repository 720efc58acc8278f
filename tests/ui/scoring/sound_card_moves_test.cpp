// A scorecard's move on by itself: an end or target made incomplete again during the
// pause keeps the card where it is, and after a move the keys rest where Enter scores
// an archer still open, never where it changes a stored score.
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/cards/scorecard_screen.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/focus_ring.h"

#include "ui/desk/desk_key_support.h"
#include "ui/scoring/card_pause.h"
#include "ui/scoring/score_fixture.h"

#include <map>
#include <set>

namespace sound_card_moves {

using namespace card_pause;

// Every stored arrow (ring) or score (3D) of a round, by archer, end or target, and arrow.
using Stored = std::map<std::tuple<qint64, int, int>, int>;

Stored storedOf(const ShootRound &round)
{
    Stored stored;
    for (const RoundArcher &archer : round.archers) {
        for (const auto &[end, arrows] : archer.ends)
            for (const auto &[index, arrow] : arrows)
                stored[{archer.id, end, index}] = arrow.value;
        for (const auto &[target, points] : archer.scores)
            stored[{archer.id, target, 0}] = points;
    }
    return stored;
}

// The shown button of `card` named `name` that reads `text`.
QAbstractButton *buttonIn(QWidget *card, const QString &name, const QString &text = {})
{
    for (QAbstractButton *b : card ? card->findChildren<QAbstractButton *>(name) : QList<QAbstractButton *>())
        if ((text.isEmpty() || b->text() == text) && b->isVisibleTo(card))
            return b;
    return nullptr;
}

enum class By { mouse, keys };

// Runs `run` on each case under its name: an ASSERT in it ends only that case.
template<class Cases, class Run>
void eachCase(const Cases &cases, const Run &run)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        run(c);
    }
}

class SoundCardMoves : public ScoreFixture
{
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        pages->sharedSyncNotice = nullptr;
    }

    void show(QWidget &card)
    {
        card.resize(1280, 800);
        card.show();
        QApplication::setActiveWindow(&card);
        QApplication::processEvents();
    }

    // Presses `button` by the mouse, or with the keys on it by Space.
    void press(QWidget &card, QAbstractButton *button, By by)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        if (by == By::mouse) {
            mouseClick(button);
            return;
        }
        button->setFocus(Qt::TabFocusReason);
        typeKey(&card, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    }

    FocusRing ring;
    DesktopKeys keys;
};

// Ring card: an end filled, then an arrow taken off it with "Remove last arrow"
// within the pause. The card stays on that end, and the arrows entered next fill
// it; only then does it move on.
TEST_F(SoundCardMoves, AnEndMadeIncompleteInThePauseKeepsTheCard)
{
    struct Case
    {
        const char *what;
        int archers;
        int end;      // the end filled (of 10)
        int remover;  // the archer who takes arrows off
        int removals; // arrows taken off
        int delayMs;  // after the end filled
        By by;
    };
    const Case cases[] = {
        {"first end, one arrow at once", 1, 0, 0, 1, 0, By::mouse},
        {"first end, one arrow after 100 ms", 1, 0, 0, 1, 100, By::mouse},
        {"first end, by the keys", 1, 0, 0, 1, 100, By::keys},
        {"a middle end, two arrows", 1, 4, 0, 2, 50, By::mouse},
        {"the next-to-last end, just before the move", 1, 8, 0, 1, 299, By::keys},
        {"two archers, the first takes one off", 2, 2, 0, 1, 100, By::mouse},
        {"two archers, the second takes two off", 2, 2, 1, 2, 100, By::keys},
    };
    const auto run = [&](const Case &c) {
        const QStringList names = QStringList{QStringLiteral("Ann"), QStringLiteral("Bo")}.mid(0, c.archers);
        const ShootRound round = makeRound(QStringLiteral("vegas"), names);
        for (const RoundArcher &archer : round.archers)
            for (int end = 0; end < c.end; ++end)
                for (int arrow = 0; arrow < 3; ++arrow)
                    rounds->setArrow(archer.id, end, arrow, 7, false, std::nullopt, std::nullopt);
        EndScorecardScreen card(registry, round.id);
        show(card);
        ASSERT_EQ(card.currentEnd(), c.end);
        for (const RoundArcher &archer : round.archers)
            for (int arrow = 0; arrow < 3; ++arrow)
                press(card, buttonIn(archerCard(&card, archer.id), QStringLiteral("value"), QStringLiteral("9")),
                      By::mouse);
        EXPECT_TRUE(card.advanceTimer()->isActive()) << "the end is full: the pause runs";
        letTimePass(clock, card, c.delayMs);

        const qint64 remover = round.archers[c.remover].id;
        const auto removeLast = [&] { return buttonIn(archerCard(&card, remover), QStringLiteral("removeLast")); };
        // By the keys, the user puts them on "Remove last arrow" once and presses
        // Space there again and again.
        if (c.by == By::keys) {
            ASSERT_NE(removeLast(), nullptr);
            removeLast()->setFocus(Qt::TabFocusReason);
        }
        for (int i = 0; i < c.removals; ++i) {
            if (c.by == By::mouse) {
                press(card, removeLast(), By::mouse);
                continue;
            }
            typeKey(&card, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            EXPECT_EQ(QApplication::focusWidget(), removeLast()) << "the keys stay on Remove last arrow";
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no question opens";
        }
        EXPECT_FALSE(card.advanceTimer()->isActive()) << "the end is no longer full: no move";
        letTimePass(clock, card, 1000);
        EXPECT_EQ(card.currentEnd(), c.end);

        for (int i = 0; i < c.removals; ++i)
            press(card, buttonIn(archerCard(&card, remover), QStringLiteral("value"), QStringLiteral("8")),
                  By::mouse);
        EXPECT_TRUE(card.advanceTimer()->isActive()) << "full again: the pause runs again";
        pauseEnds(card);
        EXPECT_EQ(card.currentEnd(), c.end + 1);

        Stored expected;
        for (const RoundArcher &archer : round.archers) {
            for (int end = 0; end < c.end; ++end)
                for (int arrow = 0; arrow < 3; ++arrow)
                    expected[{archer.id, end, arrow}] = 7;
            for (int arrow = 0; arrow < 3; ++arrow)
                expected[{archer.id, c.end, arrow}] = archer.id == remover && arrow >= 3 - c.removals ? 8 : 9;
        }
        EXPECT_EQ(storedOf(fresh(round.id)), expected) << "no arrow in another end";
        if (std::string(c.what) == "two archers, the second takes two off")
            writeScreenshots(&card, QStringLiteral("sound_card_end_refilled"));
    };
    eachCase(cases, run);
}

// 3D card: a target scored by every archer, then a score taken off by a tap on its
// selected chip within the pause. The card stays on that target until it is scored
// again.
TEST_F(SoundCardMoves, ATargetMadeIncompleteInThePauseKeepsTheCard)
{
    struct Case
    {
        const char *what;
        int archers;
        int target;  // the target scored (of 6)
        int clearer; // the archer whose score is taken off
        int delayMs;
        By by;
    };
    const Case cases[] = {
        {"first target at once", 1, 0, 0, 0, By::mouse},
        {"first target after 100 ms, by the keys", 1, 0, 0, 100, By::keys},
        {"a middle target, just before the move", 1, 3, 0, 279, By::mouse},
        {"two archers, the first clears", 2, 1, 0, 100, By::mouse},
        {"two archers, the second clears by the keys", 2, 4, 1, 50, By::keys},
    };
    const auto run = [&](const Case &c) {
        const QStringList names = QStringList{QStringLiteral("Ann"), QStringLiteral("Bo")}.mid(0, c.archers);
        const ShootRound round = makeRound(QStringLiteral("3d"), names, 6);
        for (const RoundArcher &archer : round.archers)
            for (int target = 0; target < c.target; ++target)
                rounds->setScore(archer.id, target, 8);
        ScorecardScreen card(registry, round.id);
        show(card);
        ASSERT_EQ(card.currentTarget(), c.target);
        const auto chip = [&](qint64 archerId, const QString &value) {
            return buttonIn(archerCard(&card, archerId, QStringLiteral("archerRow")), QStringLiteral("valueChip"),
                            value);
        };
        for (const RoundArcher &archer : round.archers)
            press(card, chip(archer.id, QStringLiteral("10")), By::mouse);
        EXPECT_TRUE(card.advanceTimer()->isActive());
        letTimePass(clock, card, c.delayMs);

        const qint64 clearer = round.archers[c.clearer].id;
        press(card, chip(clearer, QStringLiteral("10")), c.by);
        EXPECT_EQ(fresh(round.id).archers[c.clearer].scores.count(c.target), 0u) << "the tap clears the score";
        EXPECT_FALSE(card.advanceTimer()->isActive()) << "the target is open again: no move";
        letTimePass(clock, card, 1000);
        EXPECT_EQ(card.currentTarget(), c.target);

        press(card, chip(clearer, QStringLiteral("12")), By::mouse);
        EXPECT_TRUE(card.advanceTimer()->isActive());
        pauseEnds(card);
        EXPECT_EQ(card.currentTarget(), c.target + 1);
        Stored expected;
        for (const RoundArcher &archer : round.archers) {
            for (int target = 0; target < c.target; ++target)
                expected[{archer.id, target, 0}] = 8;
            expected[{archer.id, c.target, 0}] = archer.id == clearer ? 12 : 10;
        }
        EXPECT_EQ(storedOf(fresh(round.id)), expected) << "no score at another target";
    };
    eachCase(cases, run);
}

// After a move on, the keys rest on an archer still open on the end or target now
// shown: Enter there scores that archer and changes no stored score.
TEST_F(SoundCardMoves, AfterAMoveEnterScoresAnArcherStillOpen)
{
    struct Case
    {
        const char *what;
        bool threeD;
        QStringList names;
        std::set<int> ahead; // the archers already scored on the next end or target
        int aheadValue;      // what they scored there (3D; a ring end holds three tens)
        int keysOn;          // the archer who scores last, by the keys
        QString keysValue;   // the value button the keys are on
        int scoredByEnter;   // the archer Enter scores after the move
    };
    const QList<Case> cases{
        {"3D: the keys' own archer is done, the keys on their selected chip", true, {"Ann", "Bo"}, {0}, 12, 0, "12", 1},
        {"3D: the keys on another chip of their done archer", true, {"Ann", "Bo"}, {0}, 14, 0, "10", 1},
        {"3D: the second archer has the keys and is done", true, {"Ann", "Bo"}, {1}, 10, 1, "8", 0},
        {"3D: the first archer still open after two done", true, {"Ann", "Bo", "Cy"}, {0, 1}, 12, 1, "12", 2},
        {"3D: the keys' own archer still open", true, {"Ann", "Bo"}, {1}, 12, 0, "12", 0},
        {"ring: the keys' own archer has shot the next end", false, {"Ann", "Bo"}, {0}, 10, 0, "9", 1},
    };
    const auto run = [&](const Case &c) {
        const ShootRound round = c.threeD ? makeRound(QStringLiteral("3d"), c.names, 6)
                                          : makeRound(QStringLiteral("vegas"), c.names);
        for (int a : c.ahead) {
            if (c.threeD)
                rounds->setScore(round.archers[a].id, 1, c.aheadValue);
            else
                for (int arrow = 0; arrow < 3; ++arrow)
                    rounds->setArrow(round.archers[a].id, 1, arrow, 10, false, std::nullopt, std::nullopt);
        }
        std::unique_ptr<CardFrame> card;
        if (c.threeD)
            card = std::make_unique<ScorecardScreen>(registry, round.id);
        else
            card = std::make_unique<EndScorecardScreen>(registry, round.id);
        show(*card);
        const QString cardName = c.threeD ? QStringLiteral("archerRow") : QStringLiteral("archerEnd");
        const QString valueName = c.threeD ? QStringLiteral("valueChip") : QStringLiteral("value");
        const int arrows = c.threeD ? 1 : 3;
        // The others score the first end or target by the mouse, the last by the keys.
        for (int a = 0; a < c.names.size(); ++a)
            if (a != c.keysOn)
                for (int arrow = 0; arrow < arrows; ++arrow)
                    press(*card, buttonIn(archerCard(card.get(), round.archers[a].id, cardName), valueName,
                                          QStringLiteral("10")),
                          By::mouse);
        QAbstractButton *keysButton =
            buttonIn(archerCard(card.get(), round.archers[c.keysOn].id, cardName), valueName, c.keysValue);
        ASSERT_NE(keysButton, nullptr);
        keysButton->setFocus(Qt::TabFocusReason);
        for (int arrow = 0; arrow < arrows; ++arrow)
            typeKey(card.get(), Qt::Key_Return);
        EXPECT_TRUE(card->advanceTimer()->isActive()) << "every archer has scored: the pause runs";
        pauseEnds(*card);

        const Stored before = storedOf(fresh(round.id));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QWidget *open = archerCard(card.get(), round.archers[c.scoredByEnter].id, cardName);
        EXPECT_TRUE(open && open->isAncestorOf(focus)) << "the keys are on " << focus->objectName().toStdString();
        if (c.threeD) {
            EXPECT_EQ(focus, buttonIn(open, valueName, c.keysValue)) << "the same value on the open archer";
        }
        EXPECT_TRUE(FocusRing::isShownAround(focus));
        if (c.names.size() == 3)
            writeScreenshots(card.get(), QStringLiteral("sound_card_keys_after_move"));

        typeKey(card.get(), Qt::Key_Return);
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "Enter opened " << dialog->windowTitle().toStdString();
            static_cast<QDialog *>(dialog)->reject();
        }
        card->advanceTimer()->stop();
        const Stored after = storedOf(fresh(round.id));
        Stored changed;
        for (const auto &[key, value] : before)
            if (!after.count(key) || after.at(key) != value)
                changed[key] = value;
        EXPECT_TRUE(changed.empty()) << "Enter changed " << changed.size() << " stored score(s)";
        ASSERT_EQ(after.size(), before.size() + 1) << "Enter scores one arrow";
        for (const auto &[key, value] : after)
            if (!before.count(key)) {
                EXPECT_EQ(std::get<0>(key), round.archers[c.scoredByEnter].id);
                EXPECT_EQ(std::get<1>(key), 1) << "on the end or target shown";
            }
    };
    eachCase(cases, run);
}

} // namespace sound_card_moves

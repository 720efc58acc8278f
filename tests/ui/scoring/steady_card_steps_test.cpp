#include "features/scoring/rounds/round_rules.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/cards/scorecard_screen.h"
#include "ui/scoring/card_pause.h"
#include "ui/scoring/score_fixture.h"

#include <QPushButton>

#include <set>

namespace steady_card_steps {

using namespace card_pause;

using SteadyCardSteps = ScoreFixture;

// Scored by mouse: each end filled with three clicks, then "Next end" at some delay
// after the third. The card moves on by itself 300 ms after an end fills, so a press
// after that was aimed at the end that filled: at no delay does it leave an end empty.
TEST_F(SteadyCardSteps, NextEndAtAnyDelayAfterAnEndFillsLeavesNoEndEmpty)
{
    struct Case
    {
        int delayMs;
        bool beforeTheMove; // the press lands while the move is still pending
    };
    // At 300 ms the press and the move come together: either may come first.
    const Case cases[] = {{300, true}, {300, false}, {600, false}, {1000, false}, {2000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.delayMs << " ms" << (c.beforeTheMove ? ", before the move" : ""));
        const ShootRound round = makeRound(QStringLiteral("vegas"), {QStringLiteral("Ann")});
        const qint64 ann = round.archers[0].id;
        pages->sharedSyncNotice = nullptr;
        EndScorecardScreen card(registry, round.id);
        card.resize(1280, 800);
        card.show();
        const int ends = RoundRules::formatOf(round).ends();
        EXPECT_EQ(ends, 10);
        // Three clicks on "9" fill the shown end; false when the end takes no more.
        const auto fillShownEnd = [&] {
            for (int arrow = 0; arrow < 3; ++arrow) {
                QWidget *archer = archerCard(&card, ann);
                QAbstractButton *nine = nullptr;
                for (QAbstractButton *b : archer ? archer->findChildren<QAbstractButton *>(QStringLiteral("value"))
                                                 : QList<QAbstractButton *>())
                    if (b->text() == QStringLiteral("9"))
                        nine = b;
                if (!nine || !nine->isEnabled())
                    return false;
                mouseClick(nine);
            }
            return true;
        };
        for (int end = 0; end < ends; ++end) {
            if (!fillShownEnd()) {
                ADD_FAILURE() << "end " << card.currentEnd() + 1 << " is already full";
                break;
            }
            if (end == ends - 1)
                break;
            EXPECT_TRUE(card.advanceTimer()->isActive());
            letTimePass(clock, card, c.beforeTheMove ? c.delayMs - 1 : c.delayMs);
            clickOn(&card, QStringLiteral("Next end"));
            pauseEnds(card);
        }
        const ShootRound scored = fresh(round.id);
        for (int end = 0; end < ends; ++end)
            EXPECT_EQ(RoundRules::arrowsInEnd(scored.archers[0], end), 3) << "end " << end + 1;
        EXPECT_EQ(card.currentEnd(), ends - 1);
    }
}

// Skipping an end on purpose still works: two presses in a row after the card moved
// on skip the end it moved to, at any delay; and the pending move is never added to
// the user's own step.
TEST_F(SteadyCardSteps, TwoNextEndPressesInARowSkipOneEnd)
{
    const int delays[] = {300, 1000, 2000};
    for (const int delay : delays) {
        SCOPED_TRACE(testing::Message() << delay << " ms");
        const ShootRound round = makeRound(QStringLiteral("vegas"), {QStringLiteral("Ann")});
        const qint64 ann = round.archers[0].id;
        pages->sharedSyncNotice = nullptr;
        EndScorecardScreen card(registry, round.id);
        card.resize(1280, 800);
        card.show();
        for (int arrow = 0; arrow < 3; ++arrow)
            card.record(ann, 9, false);
        EXPECT_TRUE(card.advanceTimer()->isActive());
        letTimePass(clock, card, delay);
        EXPECT_EQ(card.currentEnd(), 1);
        clickOn(&card, QStringLiteral("Next end"));
        clickOn(&card, QStringLiteral("Next end"));
        pauseEnds(card);
        EXPECT_EQ(card.currentEnd(), 2) << "end 2 is skipped on purpose";
        // From an end the user stepped to, one press goes ahead at once.
        clickOn(&card, QStringLiteral("Previous end"));
        clickOn(&card, QStringLiteral("Next end"));
        EXPECT_EQ(card.currentEnd(), 2);
    }
}

// On the target card, scoring a target moves on to the next target still to score,
// past those scored before; after the last one to score the card stays. A late press
// of "Next target" after a move skips nothing there either.
TEST_F(SteadyCardSteps, TheTargetCardMovesOnToTheNextTargetWithoutAScore)
{
    struct Case
    {
        std::set<int> scoredBefore;
        QList<int> shown; // the targets shown in turn as each is scored
    };
    const QList<Case> cases{
        {{2, 3}, {0, 1, 4, 5}},
        {{5}, {0, 1, 2, 3, 4}},
        {{0, 1, 2, 4, 5}, {3}},
        {{}, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "scored before: " << c.scoredBefore.size() << " targets");
        const ShootRound round = makeRound(QStringLiteral("3d"), {QStringLiteral("Ann")}, 6);
        const qint64 ann = round.archers[0].id;
        for (int target : c.scoredBefore)
            rounds->setScore(ann, target, 12);
        pages->sharedSyncNotice = nullptr;
        ScorecardScreen card(registry, round.id);
        card.resize(1280, 800);
        card.show();
        QList<int> shown;
        for (int step = 0; step < 8; ++step) {
            shown.append(card.currentTarget());
            card.tap(ann, 10);
            if (!card.advanceTimer()->isActive())
                break;
            letTimePass(clock, card, 1000);
            if (card.currentTarget() < 5)
                clickOn(&card, QStringLiteral("Next target")); // the late press
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(card.currentTarget(), c.shown.last()) << "the card stays after the last target to score";
        const ShootRound scored = fresh(round.id);
        for (int target = 0; target < 6; ++target)
            EXPECT_EQ(scored.archers[0].scores.count(target), 1u) << "target " << target + 1;
    }
}

} // namespace steady_card_steps

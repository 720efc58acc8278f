/*
 * Drives the two scoring cards, one scored by ends and one by targets, through clicks, menu
 * entries and direct calls, and checks what they stored. Tests put the round and any earlier
 * scores in the stores first and open the card by round id; afterwards they read the round again
 * with fresh(), since their own ShootRound is a copy taken at creation. The cards move on through
 * advanceTimer, and the tests emit its timeout themselves and move the fake clock by hand rather
 * than wait. An answer to a dialog is set up before the action that opens it, and settleDialogs
 * then lets it run.
 */
#include "features/scoring/rounds/round_rules.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/cards/scorecard_screen.h"
#include "features/scoring/ui/round_list/score_screen.h"
#include "ui/scoring/score_fixture.h"
#include "widgets/navigation_stack.h"

#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSlider>

namespace {

// The archers' cards share an object name, so the archerId property tells them apart. Hidden
// widgets are skipped, and the result is null when no visible card matches.
QWidget *cardOf(QWidget *screen, const char *name, qint64 archerId)
{
    for (QWidget *w : screen->findChildren<QWidget *>(QString::fromLatin1(name)))
        if (w->property("archerId").toLongLong() == archerId && w->isVisibleTo(screen))
            return w;
    return nullptr;
}

// Finds the button whether or not it is enabled, as one test checks a disabled one; click() on a
// disabled button does nothing.
QAbstractButton *valueButton(QWidget *card, const QString &text)
{
    for (QAbstractButton *b : card->findChildren<QAbstractButton *>(QStringLiteral("value")))
        if (b->text() == text)
            return b;
    return nullptr;
}

// Sends a press without a release, which is enough for the face to record a hit. The position is
// in the target's own coordinates.
void press(QWidget *target, QPointF at)
{
    QMouseEvent down(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

void triggerMenu(CardFrame *card, const QString &text)
{
    for (QAction *a : card->menu()->actions())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    // Does not stop the test: later checks still run after a missing entry.
    ADD_FAILURE() << "no menu entry " << text.toStdString();
}

using ScoreEndCard = ScoreFixture;

TEST_F(ScoreEndCard, EntriesStoreWhatTheFaceAndButtonsGiveAndTheCardMovesOnAfterTheLastArcher)
{
    const ShootRound round = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann"), QStringLiteral("Ben")}, 20);
    const qint64 ann = round.archers[0].id, ben = round.archers[1].id;
    pages->sharedSyncNotice = nullptr;
    EndScorecardScreen card(registry, round.id);
    card.resize(1280, 800);
    card.show();
    EXPECT_EQ(card.currentEnd(), 0);

    press(cardOf(&card, "archerEnd", ann)->findChild<QWidget *>(QStringLiteral("face")), QPointF(4, 4));
    valueButton(cardOf(&card, "archerEnd", ann), QStringLiteral("M"))->click();
    const RoundArcher::End end = fresh(round.id).archers[0].ends.at(0);
    EXPECT_EQ(end.at(0).value, 0);
    EXPECT_TRUE(end.at(0).hit.has_value()) << "a tap outside the rings keeps its hit";
    EXPECT_EQ(end.at(1).value, 0);
    EXPECT_FALSE(end.at(1).hit.has_value()) << "M has no hit";
    valueButton(cardOf(&card, "archerEnd", ann), QStringLiteral("X"))->click();
    EXPECT_FALSE(card.advanceTimer()->isActive()) << "the second archer has not shot";
    EXPECT_FALSE(valueButton(cardOf(&card, "archerEnd", ann), QStringLiteral("10"))->isEnabled());
    EXPECT_EQ(fresh(round.id).archers[0].xCount(), 1);

    for (int i = 0; i < 3; ++i)
        valueButton(cardOf(&card, "archerEnd", ben), QStringLiteral("9"))->click();
    // The last arrow only starts the timer; the card stays on end 0 until the timeout.
    ASSERT_TRUE(card.advanceTimer()->isActive());
    EXPECT_EQ(card.advanceTimer()->interval(), EndScorecardScreen::advanceMs);
    EXPECT_EQ(card.currentEnd(), 0);
    // The signal takes a private argument that only QTimer can name, and {} stands in for it.
    // Emitting it by hand does not stop the timer.
    emit card.advanceTimer()->timeout({});
    EXPECT_EQ(card.currentEnd(), 1);
    EXPECT_EQ(sync.runs, 0) << "a round not shared live does not sync at once";
}

TEST_F(ScoreEndCard, EditingKeepsTheNumberAndDropsTheHitAndNumberingRepeatsThePick)
{
    const ShootRound round = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann")}, 20);
    const qint64 ann = round.archers[0].id;
    EndScorecardScreen card(registry, round.id);
    card.resize(1280, 800);
    card.show();
    card.setNumbering(true);
    // The picked number stays in force for the arrows that follow, so both records below get 4.
    card.pickArrowNo(ann, 4);
    // Given a hit so that the edit has one to drop: a position that scored 8 would not fit the new
    // value 10.
    card.record(ann, 8, false, QPointF(0.5, 0.1));
    card.record(ann, 7, false);
    RoundArcher::End end = fresh(round.id).archers[0].ends.at(0);
    EXPECT_EQ(end.at(0).arrowNo, 4);
    EXPECT_EQ(end.at(1).arrowNo, 4);

    answerNextDialog(QStringLiteral("10"));
    buttonNamed(cardOf(&card, "archerEnd", ann), QStringLiteral("Change the score of arrow 1"))->click();
    settleDialogs();
    end = fresh(round.id).archers[0].ends.at(0);
    EXPECT_EQ(end.at(0).value, 10);
    EXPECT_EQ(end.at(0).arrowNo, 4);
    EXPECT_FALSE(end.at(0).hit.has_value());

    card.setNumbering(false);
    card.record(ann, 6, false);
    EXPECT_FALSE(fresh(round.id).archers[0].ends.at(0).at(2).arrowNo.has_value());
}

TEST_F(ScoreEndCard, SharedRoundsSyncOncePerEntryButNotOnRemovalAndMessagesCountSingly)
{
    ShootRound round = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann")}, 20);
    // The share token in the options is what makes the round count as shared live; without it an
    // entry does not sync at once.
    rounds->updateRound(round.id, RoundChanges{.options = QJsonObject{{QStringLiteral("shareToken"), QStringLiteral("t")}}});
    const qint64 ann = round.archers[0].id;
    EndScorecardScreen card(registry, round.id);
    card.show();
    card.record(ann, 9, false);
    card.edit(ann, 0, 0, 8, false);
    EXPECT_EQ(sync.runs, 2);
    buttonNamed(cardOf(&card, "archerEnd", ann), QStringLiteral("Remove last arrow"))->click();
    EXPECT_EQ(sync.runs, 2);
    // Removing an end's only arrow removes the end's entry too, rather than leaving an empty one.
    EXPECT_TRUE(fresh(round.id).archers[0].ends.empty());

    card.record(ann, 9, false);
    QStringList seen;
    answerNextDialog(QStringLiteral("Cancel"), &seen);
    triggerMenu(&card, QStringLiteral("Clear this end"));
    settleDialogs();
    EXPECT_TRUE(seen.contains(QStringLiteral(
        "The 1 arrow scored in this end, for every archer, will be removed so you can score it again.")));
    EXPECT_EQ(RoundRules::endRoundMessage(1),
              QStringLiteral("1 arrow have not been shot yet and will be left out of the scores. The round will be "
                             "marked finished; you can reopen it later."));
}

TEST_F(ScoreEndCard, MultiDistanceHeaderNotesTheNewLineOnTheFirstEndOfALeg)
{
    // Ends count from 0. End 12 is the first at 50 m and gets the note; end 13 is shot from the
    // same line and does not.
    const struct
    {
        int end;
        const char *note;
    } cases[] = {{12, "50 m · 80 cm face · new distance: move to the 50 m line"}, {13, "50 m · 80 cm face"}};
    const RoundFormat &format = RoundFormat::byId(u"wa1440_men");
    for (const auto &c : cases)
        EXPECT_EQ(RoundRules::legLine(format, c.end), QString::fromUtf8(c.note)) << c.end;
    // End 0 opens a leg too, but there is no earlier line to leave, so it gets no note.
    EXPECT_FALSE(RoundRules::legLine(format, 0).contains(QStringLiteral("new distance")));
}

TEST_F(ScoreEndCard, UnknownFormatAndNoTargetsOpenTheTargetCardInRange)
{
    // A stored round may carry a format id this program does not know, and here it has no targets
    // either; the card must still open with its index in range.
    const ShootRound unknown = makeRound(QStringLiteral("from_a_newer_version"), {QStringLiteral("Ann")}, 0);
    std::unique_ptr<QWidget> card(makeScorecard(registry, unknown));
    auto *threeD = qobject_cast<ScorecardScreen *>(card.get());
    ASSERT_NE(threeD, nullptr);
    card->show();
    EXPECT_EQ(threeD->currentTarget(), 0);
    EXPECT_EQ(card->findChild<QProgressBar *>(QStringLiteral("stepProgress"))->value(), 0);
    EXPECT_FALSE(buttonNamed(card.get(), QStringLiteral("Next target"))->isEnabled());
}

using ScoreTargetCard = ScoreFixture;

TEST_F(ScoreTargetCard, StartsAtTheFirstGapAndChipsToggleOrDropTheMark)
{
    const ShootRound round = makeRound(QStringLiteral("3d"), {QStringLiteral("Ann"), QStringLiteral("Ben")}, 20);
    const qint64 ann = round.archers[0].id, ben = round.archers[1].id;
    // Ann has targets 0 to 6 and Ben 0 to 8. The card opens at the first target that an archer
    // still lacks, 7, though Ben has scored it.
    for (int t = 0; t < 7; ++t)
        rounds->setScore(ann, t, 10);
    for (int t = 0; t < 9; ++t)
        rounds->setScore(ben, t, 8);
    ScorecardScreen card(registry, round.id);
    card.show();
    EXPECT_EQ(card.currentTarget(), 7);

    // Tapping the value already stored takes the score away again: first 10, then nothing.
    card.tap(ann, 10);
    EXPECT_EQ(fresh(round.id).archers[0].scores.at(7), 10);
    card.tap(ann, 10);
    EXPECT_EQ(fresh(round.id).archers[0].scores.count(7), 0u);
    card.record(ann, 10, QPointF(0.1, 0.1));
    // With a hit stored, the same tap drops only the hit and keeps the 10.
    card.tap(ann, 10);
    EXPECT_EQ(fresh(round.id).archers[0].scores.at(7), 10);
    EXPECT_EQ(fresh(round.id).archers[0].hits.count(7), 0u);
    EXPECT_TRUE(card.advanceTimer()->isActive()) << "both archers have target 8";
    EXPECT_EQ(card.advanceTimer()->interval(), ScorecardScreen::advanceMs);
}

TEST_F(ScoreTargetCard, EndRoundFillsUnscoredTargetsAndHandsOverToTheRecap)
{
    const ShootRound round = makeRound(QStringLiteral("3d"), {QStringLiteral("Ann")}, 5);
    // Two of five targets at 10 each leave three to be filled with 0: five scores, still 20 in
    // total.
    for (int t = 0; t < 2; ++t)
        rounds->setScore(round.archers[0].id, t, 10);
    auto *root = new QWidget;
    NavigationStack stack(root);
    auto *card = new ScorecardScreen(registry, round.id);
    stack.push(card);
    stack.show();
    QStringList seen;
    answerNextDialog(QStringLiteral("End round"), &seen);
    triggerMenu(card, QStringLiteral("End round"));
    settleDialogs();
    EXPECT_TRUE(seen.contains(QStringLiteral(
        "3 unscored targets will count as 0 and the round will be marked finished. You can reopen it later.")));
    const ShootRound ended = fresh(round.id);
    EXPECT_TRUE(ended.finishedAt.has_value());
    EXPECT_EQ(ended.archers[0].scores.size(), 5u);
    EXPECT_EQ(ended.archers[0].total(), 20);
    ASSERT_EQ(stack.depth(), 2);
    EXPECT_EQ(stack.top()->objectName(), QStringLiteral("Round recap"));
}

TEST_F(ScoreTargetCard, LoweringTheTargetCountWarnsAndDropsTheScoresBeyond)
{
    const ShootRound round = makeRound(QStringLiteral("3d"), {QStringLiteral("Ann")}, 20);
    // Indexes 15 and 17 are targets 16 and 18. A count of 15 keeps indexes 0 to 14, so both scores
    // go.
    rounds->setScore(round.archers[0].id, 15, 8);
    rounds->setScore(round.archers[0].id, 17, 10);
    ScorecardScreen card(registry, round.id);
    card.resize(1280, 800);
    card.show();
    // The shown target is beyond the new count too, so the card has to fall back to the last one
    // left, index 14.
    card.showTarget(17);
    whenDialogOpens([](QWidget *dialog) {
        dialog->findChild<QSlider *>()->setValue(15);
        auto *warning = dialog->findChild<QLabel *>(QStringLiteral("targetWarning"));
        EXPECT_EQ(warning->text(), QStringLiteral("Targets 16 onward already have 2 recorded scores. Saving this "
                                                  "deletes them."));
        EXPECT_EQ(buttonNamed(dialog, QStringLiteral("confirmAction"))->text(), QStringLiteral("Save and delete 2"));
        writeScreenshots(dialog, QStringLiteral("score_target_count_warning"), QSize(480, 260));
        buttonNamed(dialog, QStringLiteral("confirmAction"))->click();
    });
    triggerMenu(&card, QStringLiteral("Change target count"));
    settleDialogs();
    EXPECT_EQ(fresh(round.id).targetCount, 15);
    EXPECT_TRUE(fresh(round.id).archers[0].scores.empty());
    EXPECT_EQ(card.currentTarget(), 14);
}

TEST_F(ScoreTargetCard, CourseDetailsAndTotalsScreenshots)
{
    Course course;
    course.name = QStringLiteral("Ridge");
    course.club = QStringLiteral("Oak Hollow Archers");
    course.scoringSystem = QStringLiteral("ibo");
    for (int i = 0; i < 3; ++i) {
        CourseTarget target;
        target.position = i;
        target.animal = QStringLiteral("deer");
        target.yards = 25 + i;
        target.terrain = QStringLiteral("uphill");
        target.angleDeg = 12;
        target.notes = QStringLiteral("Shoot from the red stake");
        course.targets << target;
    }
    const qint64 courseId = *courses->save(course)->id;
    NewRound setup;
    setup.shooters = {NewShooter{QStringLiteral("Ann")}, NewShooter{QStringLiteral("Ben")}};
    setup.courseId = courseId;
    setup.name = QStringLiteral("Ridge · Mar 14");
    setup.scoringSystem = QStringLiteral("ibo");
    setup.targetCount = 3;
    const ShootRound round = rounds->createRound(setup);
    rounds->setScore(round.archers[0].id, 0, 8);
    rounds->setScore(round.archers[1].id, 0, 11, QPointF(0.05, 0.02));
    ScorecardScreen card(registry, round.id);
    card.showTarget(0);
    // Widgets replaced by showTarget may still wait for their deferred deletion; flushing it keeps
    // findChild from returning an outdated stepLine.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(card.findChild<QLabel *>(QStringLiteral("stepLine"))->text().indexOf(QStringLiteral("Deer · 25 yd")), -1);
    writeScreenshots(&card, QStringLiteral("score_3d_card_course"));
    std::unique_ptr<QWidget> totals(card.totalsView(nullptr));
    const auto rows = totals->findChildren<QWidget *>(QStringLiteral("totalRow"));
    ASSERT_EQ(rows.size(), 2);
    // Ben's 11 beats Ann's 8, so his row comes first although she was added first.
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("total"))->text(), QStringLiteral("11"));
    writeScreenshots(totals.get(), QStringLiteral("score_totals_sheet"), QSize(560, 260));
}

using WholeCardAdvance = ScoreFixture;

// Scored by mouse, end after end: three arrows, then "Next end" a moment later. The card
// has moved on by itself in between, so that press was meant for the filled end: it
// does not skip the empty one. A press while the move is still pending makes the move
// once; a deliberate press later moves on as always.
TEST_F(WholeCardAdvance, NextEndJustAfterTheCardMovedOnSkipsNothing)
{
    const ShootRound round = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann")});
    const qint64 ann = round.archers[0].id;
    pages->sharedSyncNotice = nullptr;
    EndScorecardScreen card(registry, round.id);
    card.resize(1280, 800);
    card.show();
    // The button is looked up again for each click, so the helper does not depend on a button
    // outliving an entry.
    const auto fillEnd = [&] {
        for (int i = 0; i < 3; ++i)
            valueButton(cardOf(&card, "archerEnd", ann), QStringLiteral("9"))->click();
    };
    const auto next = [&] { buttonNamed(&card, QStringLiteral("Next end"))->click(); };

    // Nine passes fill ends 0 to 8 and leave the card on end 9, which is filled after the loop.
    for (int end = 0; end < 9; ++end) {
        SCOPED_TRACE(end);
        fillEnd();
        ASSERT_TRUE(card.advanceTimer()->isActive());
        // Keeps the fake clock in step with the timeout sent by hand, so the press below comes 150
        // ms after the move.
        clock.advanceMs(EndScorecardScreen::advanceMs);
        emit card.advanceTimer()->timeout({});
        ASSERT_EQ(card.currentEnd(), end + 1);
        clock.advanceMs(150); // the press the user aimed at the end that filled
        next();
        EXPECT_EQ(card.currentEnd(), end + 1) << "the press was meant for the end that filled";
    }
    fillEnd();
    for (int end = 0; end < 10; ++end)
        EXPECT_EQ(RoundRules::arrowsInEnd(fresh(round.id).archers[0], end), 3) << "end " << end + 1;

    // Pressed while the move is pending: one step, and the pending move is dropped.
    card.showEnd(0);
    // Flushes widgets that showEnd replaced, so that the lookup below finds a button of the
    // current card.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // End 1 is emptied so that passing over it would matter; end 0 keeps two arrows, so one click
    // fills it again and starts the timer.
    rounds->clearEnd(ann, 1);
    rounds->clearArrow(ann, 0, 2);
    valueButton(cardOf(&card, "archerEnd", ann), QStringLiteral("9"))->click();
    ASSERT_TRUE(card.advanceTimer()->isActive());
    next();
    EXPECT_EQ(card.currentEnd(), 1);
    // If the timer still runs after the press, its timeout must not take the card on to end 2.
    if (card.advanceTimer()->isActive())
        emit card.advanceTimer()->timeout({});
    EXPECT_EQ(card.currentEnd(), 1) << "the end after the filled one is shown";

    // However late the first press comes, it was meant for the filled end; a second
    // press is the user's own step.
    fillEnd();
    emit card.advanceTimer()->timeout({});
    ASSERT_EQ(card.currentEnd(), 2);
    clock.advanceMs(2000);
    next();
    EXPECT_EQ(card.currentEnd(), 2);
    next();
    EXPECT_EQ(card.currentEnd(), 3);
    clock.advanceMs(2000);
    buttonNamed(&card, QStringLiteral("Previous end"))->click();
    EXPECT_EQ(card.currentEnd(), 2);
}

// The target card moves on by itself the same way: "Next target" just after it does
// not skip the target that is now shown.
TEST_F(WholeCardAdvance, NextTargetJustAfterTheCardMovedOnSkipsNothing)
{
    const ShootRound round = makeRound(QStringLiteral("3d"), {QStringLiteral("Ann")}, 5);
    const qint64 ann = round.archers[0].id;
    ScorecardScreen card(registry, round.id);
    card.resize(1280, 800);
    card.show();
    ASSERT_EQ(card.currentTarget(), 0);
    // With one archer a single tap completes target 0 and starts the timer.
    card.tap(ann, 10);
    ASSERT_TRUE(card.advanceTimer()->isActive());
    emit card.advanceTimer()->timeout({});
    ASSERT_EQ(card.currentTarget(), 1);
    clock.advanceMs(150); // the press the user aimed at the target just scored
    buttonNamed(&card, QStringLiteral("Next target"))->click();
    EXPECT_EQ(card.currentTarget(), 1);
    // The press above was used up without moving, so this one counts and goes from 1 to 2.
    clock.advanceMs(2000);
    buttonNamed(&card, QStringLiteral("Next target"))->click();
    EXPECT_EQ(card.currentTarget(), 2) << "a second press is the user's own step";
}

} // namespace

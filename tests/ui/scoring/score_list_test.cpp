/*
 * Checks the list of stored rounds and the sheet that starts a new one, from the rules that build
 * display text up to swipes, long presses and dialogs on a shown screen. Most tests store or
 * create rounds, drive a ScoreScreen or a bare NewRoundSheet, and then read the repository again,
 * so that they cover what was stored as well as what is shown. A reply to a dialog is registered
 * before the action that opens it, and settleDialogs() runs before the outcome is read. The mouse
 * helpers further down send events straight to one row, and the long press is completed by
 * emitting its timer's signal, so no test waits for real time.
 */
#include "features/scoring/rounds/round_rules.h"
#include "features/scoring/ui/round_list/new_round_sheet.h"
#include "features/scoring/ui/round_list/round_rows.h"
#include "features/scoring/ui/score_dialogs.h"
#include "features/scoring/ui/round_list/score_screen.h"
#include "ui/scoring/score_fixture.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

namespace {

using ScoreRoundList = ScoreFixture;
using ScoreSheet = ScoreFixture;

TEST_F(ScoreRoundList, DoneCountsTakeTheSlowestArcher)
{
    // Three arrows make an end here. Archer A's 7 arrows fill ends 0 and 1 and leave end 2 with
    // one arrow; archer B's 13 fill four ends and start a fifth. The line has to take the smaller
    // count of full ends, min(2, 4) = 2.
    const ShootRound ring = makeRound(QStringLiteral("wa18"), {QStringLiteral("A"), QStringLiteral("B")}, 20);
    for (int i = 0; i < 7; ++i)
        rounds->setArrow(ring.archers[0].id, i / 3, i % 3, 9, false);
    for (int i = 0; i < 13; ++i)
        rounds->setArrow(ring.archers[1].id, i / 3, i % 3, 9, false);
    const ShootRound threeD = makeRound(QStringLiteral("3d"), {QStringLiteral("A"), QStringLiteral("B")}, 20);
    // The scores are 0 on purpose: a stored zero is a scored target. A has 5 targets done and B
    // has 3, so the round stands at 3. If zeros were taken for open targets, the line would read
    // 0.
    for (int t = 0; t < 5; ++t)
        rounds->setScore(threeD.archers[0].id, t, 0);
    for (int t = 0; t < 3; ++t)
        rounds->setScore(threeD.archers[1].id, t, 8);
    // With no archers there is no slowest one, and the count must come out as 0 rather than as the
    // full 20.
    const ShootRound nobody = makeRound(QStringLiteral("3d"), {}, 20);
    const struct
    {
        qint64 id;
        const char *line;
    } cases[] = {{ring.id, "2 of 20 ends scored"}, {threeD.id, "3 of 20 targets scored"}, {nobody.id, "0 of 20 targets scored"}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundRules::doneLine(fresh(c.id)), QString::fromLatin1(c.line));
}

// "Clear all" may delete finished rounds only, and the undo in the message bar must bring back the
// deleted round with its scores under its old id. The unfinished round is there to prove that it
// survives the deletion.
TEST_F(ScoreRoundList, ClearAllKeepsRoundsInProgressAndUndoRestoresExactlyThose)
{
    const ShootRound running = makeRound(QStringLiteral("3d"), {QStringLiteral("A")}, 5);
    const ShootRound done = makeRound(QStringLiteral("3d"), {QStringLiteral("A")}, 5);
    rounds->setScore(done.archers[0].id, 0, 10);
    rounds->finishRound(done.id);
    ScoreScreen screen(registry);
    writeScreenshots(&screen, QStringLiteral("score_list_filled_two_panes"));
    writeScreenshots(&screen, QStringLiteral("score_list_filled_one_pane"), QSize(700, 800));
    QStringList seen;
    // The reply has to be waiting before the click, because the click is what opens the question.
    // `seen` collects the dialog's texts, so the wording can be checked once it has closed.
    answerNextDialog(QStringLiteral("confirmAction"), &seen);
    buttonNamed(&screen, QStringLiteral("Clear all"))->click();
    settleDialogs();
    EXPECT_TRUE(seen.contains(QStringLiteral("All 1 finished rounds will be deleted. Rounds in progress are kept.")));
    ASSERT_EQ(rounds->rounds().size(), 1);
    EXPECT_EQ(rounds->rounds().first().id, running.id);
    QLabel *bar = nullptr;
    // Bars are looked up by object name, and hidden ones can match too, so only a visible one
    // counts as the message the user sees.
    for (QLabel *l : screen.findChildren<QLabel *>(QStringLiteral("messageBar")))
        if (l->isVisible())
            bar = l;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Deleted 1 round"));
    buttonNamed(bar, QStringLiteral("messageBarAction"))->click();
    ASSERT_EQ(rounds->rounds().size(), 2);
    // Looking the round up by its old id shows that undo restores the same round, and the 10 at
    // target 0 shows that its scores come back with it.
    EXPECT_EQ(fresh(done.id).archers[0].scores.at(0), 10);
}

TEST_F(ScoreRoundList, EmptyListScreenshots)
{
    ScoreScreen screen(registry);
    writeScreenshots(&screen, QStringLiteral("score_list_empty"));
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("ScoreInitial")), nullptr);
}

// Walks one sheet through its whole life, so each step starts from the state the step before it
// left. The expected names hold only while the current date reads as March 14.
TEST_F(ScoreSheet, DefaultsCourseAndFormatChoices)
{
    const qint64 robin = addArcher(QStringLiteral("Robin"));
    Course ridge;
    ridge.name = QStringLiteral("Ridge");
    ridge.scoringSystem = QStringLiteral("ibo");
    // The targets are left at their defaults; only their number matters. 28 differs from the
    // sheet's default of 20, so a count taken from the course can be told from an untouched one.
    for (int i = 0; i < 28; ++i)
        ridge.targets << CourseTarget{};
    const Course stored = *courses->save(ridge);
    std::optional<NewRoundResult> answer;
    NewRoundSheet sheet(registry, std::nullopt, [&answer](const NewRoundResult &r) { answer = r; });
    writeScreenshots(&sheet, QStringLiteral("score_new_round_sheet"), QSize(560, 800));
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("Mar 14 3D round"));
    EXPECT_EQ(sheet.formatId(), QStringLiteral("3d"));
    EXPECT_EQ(sheet.systemId(), QStringLiteral("asa"));
    EXPECT_TRUE(sheet.bonus());
    EXPECT_EQ(sheet.targetCount(), 20);
    EXPECT_TRUE(sheet.profileIds().contains(robin));

    sheet.applyCourse(stored);
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("Ridge · Mar 14"));
    EXPECT_EQ(sheet.systemId(), QStringLiteral("ibo"));
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("courseTargets"))->text(),
              QStringLiteral("28 targets from the course layout"));
    // Taking the course away resets only the name. The scoring system and the target count it
    // brought, ibo and 28, stay in the sheet instead of falling back to asa and 20.
    sheet.applyCourse(std::nullopt);
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("Mar 14 3D round"));
    EXPECT_EQ(sheet.systemId(), QStringLiteral("ibo"));
    EXPECT_EQ(sheet.targetCount(), 28);

    // The suggested name follows the format until the user types one. After "League night" is
    // entered, another change of format must leave the name alone.
    sheet.chooseFormat(QStringLiteral("vegas"));
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("Mar 14 Vegas 3-spot"));
    sheet.nameField()->setText(QStringLiteral("League night"));
    sheet.chooseFormat(QStringLiteral("wa18"));
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("League night"));

    // Robin was selected by default, so this toggle takes him out. The guest's name is only spaces
    // and does not count as an archer, which leaves nobody: start() must show the hint and hand
    // over no result.
    sheet.toggleProfile(robin);
    sheet.addGuest()->setText(QStringLiteral("   "));
    sheet.start();
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(sheet.findChild<QLabel *>(QStringLiteral("nobodyHint"))->isVisibleTo(&sheet));
    // The guest's name is trimmed to "Sam". Robin is selected again after the guest was typed in
    // and still comes first, so profiles precede guests whatever the order of entry.
    sheet.guests().first()->setText(QStringLiteral("  Sam "));
    sheet.toggleProfile(robin);
    sheet.start();
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->archers.size(), 2);
    EXPECT_EQ(answer->archers[0].name, QStringLiteral("Robin"));
    EXPECT_EQ(answer->archers[1].name, QStringLiteral("Sam"));
    // A course was applied earlier and then removed, so its id must not linger in the result.
    EXPECT_FALSE(answer->courseId.has_value());
}

// Creates the round through the real dialog and checks the stored record: a ring round takes its
// length from the format's number of ends, not from the target count that the sheet keeps for 3D
// rounds.
TEST_F(ScoreSheet, ARingRoundIsStoredWithItsEndsAndTheBonusOption)
{
    addArcher(QStringLiteral("Robin"));
    ScoreScreen screen(registry);
    screen.resize(1280, 800);
    screen.show();
    whenDialogOpens([](QWidget *dialog) {
        writeScreenshots(dialog, QStringLiteral("score_new_round_dialog"), dialog->size());
        auto *sheet = dialog->findChild<NewRoundSheet *>();
        sheet->chooseFormat(QStringLiteral("wa18"));
        sheet->start();
    });
    screen.list()->newRound();
    settleDialogs();
    ASSERT_EQ(rounds->rounds().size(), 1);
    const ShootRound round = rounds->rounds().first();
    EXPECT_EQ(round.targetCount, RoundFormat::byId(u"wa18").ends());
    EXPECT_FALSE(round.courseId.has_value());
    EXPECT_TRUE(round.location.isEmpty());
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // the comma inside the initializer would otherwise split the macro's arguments.
    EXPECT_EQ(round.options, (QJsonObject{{QStringLiteral("bonus"), true}}));
}

TEST_F(ScoreSheet, A3DRoundKeepsItsTargetCountAndTheBonusSwitchAsSet)
{
    addArcher(QStringLiteral("Robin"));
    ScoreScreen screen(registry);
    screen.resize(1280, 800);
    screen.show();
    // Both values of the switch go through the same screen, so the second pass also shows that an
    // earlier round does not disturb a later one.
    for (const bool bonus : {false, true}) {
        whenDialogOpens([bonus](QWidget *dialog) {
            auto *sheet = dialog->findChild<NewRoundSheet *>();
            ASSERT_EQ(sheet->formatId(), QStringLiteral("3d"));
            // The switch is changed only when it differs from the wanted value, so the test does
            // not depend on how a newly opened sheet starts out.
            if (sheet->bonus() != bonus)
                sheet->setBonus(bonus);
            sheet->setTargetCount(12);
            sheet->start();
        });
        screen.list()->newRound();
        settleDialogs();
        const QList<ShootRound> all = rounds->rounds();
        // The second pass finds two rounds in the list. The highest id picks the one just created,
        // without relying on the order in which rounds() returns them.
        const ShootRound round = *std::max_element(all.begin(), all.end(), [](const auto &a, const auto &b) {
            return a.id < b.id;
        });
        EXPECT_EQ(round.format, QStringLiteral("3d"));
        EXPECT_EQ(round.targetCount, 12);
        EXPECT_EQ(round.options, (QJsonObject{{QStringLiteral("bonus"), bonus}})) << bonus;
    }
    EXPECT_EQ(rounds->rounds().size(), 2);
}

TEST(ScoreRules, DistanceLabelsInBothUnits)
{
    // One yard is 0.9144 m, so 18 m is 19.69 yards, shown as "19.7 yd", and 20 yards is 18.29 m,
    // shown as "18.3 m". In the format's own unit no decimals appear, and a 3D round gets an empty
    // label.
    const struct
    {
        const char *format;
        DistanceUnit unit;
        const char *label;
    } cases[] = {{"wa18", DistanceUnit::meters, "18 m"}, {"wa18", DistanceUnit::yards, "19.7 yd"},
                 {"vegas", DistanceUnit::yards, "20 yd"}, {"vegas", DistanceUnit::meters, "18.3 m"},
                 {"3d", DistanceUnit::yards, ""},
                 // A list of distances is shown as the format gives it, in either unit.
                 {"wa1440_men", DistanceUnit::yards, "90/70/50/30 m"},
                 {"wa1440_men", DistanceUnit::meters, "90/70/50/30 m"}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundRules::formatDistanceLabel(RoundFormat::byId(QString::fromLatin1(c.format)), c.unit),
                  QString::fromLatin1(c.label))
            << c.format;
}

} // namespace

namespace {

// Sends one mouse event at `at` in `row`'s coordinates.
void mouse(QWidget *row, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, row->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent delivers at once and directly to the row, so the row has handled the event when
    // this returns, whatever widget lies under that point on the screen.
    QApplication::sendEvent(row, &event);
}

// Drags with the left button from 20 pixels inside the right edge, at half height; a negative `dx`
// goes left. As Qt reports it, the move names no button but has the left one held, and the release
// names the left button with none held any more.
void drag(QWidget *row, double dx)
{
    const QPointF start(row->width() - 20.0, row->height() / 2.0);
    const QPointF end = start + QPointF(dx, 0);
    mouse(row, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    mouse(row, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    mouse(row, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
}

// A hold must switch the list to selection with the held round already chosen. Two finished rounds
// are stored, so that selecting every round would be noticed.
TEST_F(ScoreRoundList, LongPressOnAFinished3DRoundStartsSelectionWithIt)
{
    const ShootRound kept = makeRound(QStringLiteral("3d"), {QStringLiteral("A")}, 5);
    const ShootRound held = makeRound(QStringLiteral("3d"), {QStringLiteral("A")}, 5);
    rounds->finishRound(kept.id);
    rounds->finishRound(held.id);
    ScoreScreen screen(registry);
    screen.resize(700, 800);
    screen.show();
    auto *row = screen.findChild<HistoryRow *>(QStringLiteral("round-%1").arg(held.id));
    ASSERT_NE(row, nullptr);
    const QPointF at(row->width() / 2.0, row->height() / 2.0);
    mouse(row, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(row->longPressTimer()->isActive());
    EXPECT_EQ(row->longPressTimer()->interval(), HistoryRow::longPressMs);
    EXPECT_FALSE(screen.list()->selecting()) << "not before the hold has passed";
    row->longPressTimer()->stop();
    // The timer was stopped first so that it cannot fire a second time by itself. The empty braces
    // stand for timeout's private-signal argument, whose type cannot be named outside QTimer.
    emit row->longPressTimer()->timeout({}); // the hold has passed
    mouse(row, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); // the old row goes later
    EXPECT_TRUE(screen.list()->selecting());
    // Checked after the button is released: the release that ends a hold must not act as a click
    // that takes the round out of the selection again.
    EXPECT_EQ(screen.list()->selected(), QList<qint64>{held.id});
    EXPECT_EQ(rounds->rounds().size(), 2) << "a hold deletes nothing";
}

TEST_F(ScoreRoundList, SwipeAsksFirstAndUndoMessagesReplaceEachOther)
{
    const ShootRound first = makeRound(QStringLiteral("3d"), {QStringLiteral("A")}, 5);
    const ShootRound second = makeRound(QStringLiteral("3d"), {QStringLiteral("A")}, 5);
    rounds->finishRound(first.id);
    rounds->finishRound(second.id);
    ScoreScreen screen(registry);
    screen.resize(700, 800);
    screen.show();
    // Looks the row up anew for each use, because the list may have replaced it. Pending deferred
    // deletions are carried out first; otherwise findChild could return a row that is on its way
    // out.
    auto row = [&](qint64 id) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return screen.findChild<HistoryRow *>(QStringLiteral("round-%1").arg(id));
    };
    answerNextDialog(QStringLiteral("Cancel"));
    // Ten pixels past the threshold counts as a swipe and asks; the refusal must leave both rounds
    // stored. The later drag ends 20 pixels short of the threshold, and no reply is registered for
    // it since no question should come.
    drag(row(first.id), -(HistoryRow::swipeThreshold + 10));
    settleDialogs();
    EXPECT_EQ(rounds->rounds().size(), 2);
    ASSERT_NE(row(first.id), nullptr) << "a refused swipe leaves the row";

    drag(row(first.id), -(HistoryRow::swipeThreshold - 20));
    EXPECT_EQ(rounds->rounds().size(), 2) << "a short drag is no swipe";

    // Deletes one round by swiping and the other by its trash button, so both ways run through the
    // confirmation and two undo messages follow each other.
    answerNextDialog(QStringLiteral("confirmAction"));
    drag(row(first.id), -(HistoryRow::swipeThreshold + 10));
    settleDialogs();
    answerNextDialog(QStringLiteral("confirmAction"));
    buttonNamed(row(second.id), QStringLiteral("trash"))->click();
    settleDialogs();
    EXPECT_TRUE(rounds->rounds().isEmpty());
    // Two deletions have each had a message, but the list of visible bars must hold a single text.
    // If the first bar stayed up beside the second, the list would have two entries.
    QStringList shown;
    for (QLabel *bar : screen.findChildren<QLabel *>(QStringLiteral("messageBar")))
        if (bar->isVisible())
            shown << bar->text();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Deleted \"Test round\"")});

    // This round is already deleted, so the call finds nothing to delete and must not announce a
    // deletion that undo could not reverse.
    const qint64 gone = first.id;
    deleteRoundsWithUndo(&screen, *rounds, {gone}, QStringLiteral("\"again\""));
    for (QLabel *bar : screen.findChildren<QLabel *>(QStringLiteral("messageBar")))
        EXPECT_NE(bar->text(), QStringLiteral("Deleted \"again\"")) << "nothing deleted, nothing shown";
}

} // namespace

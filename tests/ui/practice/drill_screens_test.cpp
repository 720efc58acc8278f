/*
 * Drives the practice and shot-sequence screens by their buttons and methods, moves time by hand,
 * and checks labels, session state, haptics and logged sessions. A page goes in through host(),
 * which puts it above a bottom page: depth 2 means it is still open, depth 1 that it has closed.
 * Questions are met with openDialog() and closed with answer(). Pictures are taken in light and
 * dark with no time advanced between the two, so both show the same state.
 */
#include "ui/practice/drill_test_support.h"

#include "data/practice/mental_routines.h"
#include "features/coaching/ui/shot_sequence_animation.h"
#include "features/coaching/ui/shot_sequence_screen.h"
#include "features/practice/guided/guided_session.h"
#include "features/practice/ui/guided_drill_screen.h"
#include "features/practice/ui/mental_game_screen.h"
#include "features/practice/ui/player/countdown_bar.h"
#include "features/practice/ui/player/guided_player.h"
#include "features/practice/ui/player/practice_icons.h"
#include "features/practice/ui/practice_routines_screen.h"
#include "features/practice/ui/timer/practice_timer_screen.h"

#include <QPushButton>
#include <QSlider>

namespace {

// A real routine with its cards swapped for twelve short ones, so step counts and holds are known.
// The third card holds for 75 s and the others for 9 s, which gives the player one hold long
// enough for the big clock and eleven that are not. The title stays "Bow grip check", and the
// lookup must find it because the result is dereferenced unchecked.
GuidedRoutine twelveCards()
{
    GuidedRoutine routine = *guidedRoutineByTitle(QStringLiteral("Bow grip check"));
    routine.cards.clear();
    for (int i = 0; i < 12; ++i)
        routine.cards.append(GuidedCard{QStringLiteral("Step number %1.").arg(i + 1), i == 2 ? 75 : 9, 0, 1});
    return routine;
}

} // namespace

TEST_F(DrillFixture, DrillRoutinesListAndRouter)
{
    const QList<PracticeRoutine> &rows = practiceRoutines();
    ASSERT_EQ(rows.size(), 19);
    EXPECT_EQ(rows.first().title, QStringLiteral("Shot clock"));
    EXPECT_EQ(rows[3].title, QStringLiteral("Mental game / visualization"));
    EXPECT_EQ(rows.last().title, QStringLiteral("Uphill, downhill and kneeling shots"));
    for (const PracticeRoutine &row : rows) {
        // The mental game is left out because it is not a guided routine of its own: the router
        // sends it to a screen with a list of exercises.
        if (row.title != QLatin1String("Mental game / visualization")) {
            EXPECT_TRUE(guidedRoutineByTitle(row.title).has_value()) << row.title.toStdString();
        }
    }

    // Starts at -1, a value no case passes, so a 7 or an empty id later can have come from the
    // builder alone.
    std::optional<qint64> groupArcher = -1;
    services.registry.get<PageBuilders>().groupAnalysisForArcher = [&](std::optional<qint64> id) {
        groupArcher = id;
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("groupAnalysis"));
        return page;
    };
    // Titles are matched with their case: "Shot clock" is a guided drill, while "shot clock"
    // matches nothing and falls through to the timer, as does "Evening session". The id matters
    // here for the group check, whose builder records it.
    const struct
    {
        const char *title;
        std::optional<qint64> id;
        const char *page;
    } cases[] = {
        {"Bow grip check", std::nullopt, "GuidedDrillScreen"},
        {"Shot clock", std::nullopt, "GuidedDrillScreen"},
        {"Mental game / visualization", std::nullopt, "MentalGameScreen"},
        {"Group & tuning check", 7, "groupAnalysis"},
        {"shot clock", std::nullopt, "PracticeTimerScreen"},
        {"Evening session", std::nullopt, "PracticeTimerScreen"},
    };
    for (const auto &c : cases) {
        // The pages are made without a parent, so the unique_ptr has to delete them.
        std::unique_ptr<QWidget> page(practiceRoutineScreen(services.registry, QString::fromUtf8(c.title), c.id));
        EXPECT_EQ(page->objectName(), QString::fromUtf8(c.page)) << c.title;
    }
    EXPECT_EQ(groupArcher, 7);
    // With no archer the builder is still called and is handed the empty id, which replaces the 7.
    std::unique_ptr<QWidget> none(practiceRoutineScreen(services.registry, QStringLiteral("Group & tuning check"), std::nullopt));
    EXPECT_EQ(groupArcher, std::nullopt);
    // The builder holds a reference to the local groupArcher, so it is cleared before that
    // variable goes out of scope.
    services.registry.get<PageBuilders>().groupAnalysisForArcher = {};

    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        NavigationStack &s = host(new PracticeRoutinesScreen(services.registry, std::nullopt), QSize(480, 900));
        shot(s.top(), QStringLiteral("routines"), dark);
        // Removes the page built under this theme, so the next round starts with a new stack.
        stack.reset();
    }
}

TEST_F(DrillFixture, DrillPlayerStepsClocksAndBreathing)
{
    services.addArcher();
    services.speech.options().available = true;
    auto *drill = new GuidedDrillScreen(services.registry, twelveCards());
    NavigationStack &s = host(drill);
    GuidedPlayer *player = drill->player();
    GuidedSession *session = player->session();
    // With voice control and narration off, the step's pace depends on the test's time alone, not
    // on a recogniser or a narrator.
    session->setVoiceControl(false);
    session->setNarration(false);
    button(drill, QStringLiteral("Play"))->click();
    EXPECT_EQ(labelNamed(drill, QStringLiteral("stepLabel"))->text(), QStringLiteral("Step 1 of 12"));
    EXPECT_FALSE(button(drill, QStringLiteral("Back"))->isEnabled());
    EXPECT_TRUE(button(drill, QStringLiteral("Next"))->isEnabled());
    // 9 s hold: no big clock while waiting.
    services.time.advance(2000);
    EXPECT_EQ(session->phase(), GuidedPhase::waiting);
    EXPECT_FALSE(labelNamed(drill, QStringLiteral("bigClock"))->isVisible());
    session->next();
    session->next();
    // Two calls of next() lead from step 1 to step 3, the one with the 75 s hold. At 1200 ms the
    // 1.25 s reading is not over; the step at 1400 ms is the first past it, so the hold has just
    // begun.
    services.time.advance(1400); // the reading of three words: 1.25 s, paced in 200 ms steps
    EXPECT_EQ(session->phase(), GuidedPhase::waiting);
    EXPECT_TRUE(labelNamed(drill, QStringLiteral("bigClock"))->isVisible());
    EXPECT_EQ(labelNamed(drill, QStringLiteral("bigClock"))->text(), QStringLiteral("1:15"));
    // The session's own count stands one above the seconds on the clock: 76 here against 1:15,
    // which is 75 s.
    EXPECT_EQ(session->countdown(), 76);
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(drill, QStringLiteral("player_running"), dark);
    }
    session->next();
    session->next();
    // index() counts from zero, so 4 is the "step 5 of 12" that the dialog names below.
    EXPECT_EQ(session->index(), 4);
    // Finish while running pauses quietly and asks; Keep going resumes.
    button(drill, QStringLiteral("Finish"))->click();
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(session->phase(), GuidedPhase::paused);
    bool found = false;
    for (QLabel *l : openDialog()->findChildren<QLabel *>())
        found |= l->text() == QStringLiteral("You are on step 5 of 12. Finish now to log this as a practice session, or keep going.");
    EXPECT_TRUE(found);
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(openDialog(), QStringLiteral("player_finish_dialog"), dark);
    }
    answer(QStringLiteral("Keep going"));
    EXPECT_NE(session->phase(), GuidedPhase::paused);
    // Finish while paused: Keep going leaves it paused.
    session->pause(true);
    // The session was paused before Finish this time, so the dialog must not resume it: "Keep
    // going" puts back the state that Finish found.
    button(drill, QStringLiteral("Finish"))->click();
    answer(QStringLiteral("Keep going"));
    EXPECT_EQ(session->phase(), GuidedPhase::paused);
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(drill, QStringLiteral("player_paused"), dark);
    }
    // Done: Pause and Next off, Back on.
    while (session->phase() != GuidedPhase::done)
        session->next();
    EXPECT_FALSE(button(drill, QStringLiteral("Pause"))->isEnabled());
    EXPECT_FALSE(button(drill, QStringLiteral("Next"))->isEnabled());
    EXPECT_TRUE(button(drill, QStringLiteral("Back"))->isEnabled());
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(drill, QStringLiteral("player_done"), dark);
    }
    Q_UNUSED(s);
}

// breathLine() takes the seconds left, not the seconds gone, hence hold() minus the elapsed time.
// The expected lines fit four phases of 4 s, 16 s a round. After 9 s, in and hold have used 8, so
// breathing out is 1 s old with 3 to go. After 17 s the second round is 1 s old, so breathing in
// has 3 left.
TEST_F(DrillFixture, DrillPlayerBoxBreathingLine)
{
    const GuidedCard box = mentalRoutines()[3].cards[1];
    const GuidedPlayer::BreathLine nine = GuidedPlayer::breathLine(box, box.hold() - 9);
    EXPECT_EQ(nine.phase, QStringLiteral("Breathe out  3"));
    EXPECT_EQ(nine.round, QStringLiteral("round 1 of 4"));
    const GuidedPlayer::BreathLine seventeen = GuidedPlayer::breathLine(box, box.hold() - 17);
    EXPECT_EQ(seventeen.phase, QStringLiteral("Breathe in  3"));
    EXPECT_EQ(seventeen.round, QStringLiteral("round 2 of 4"));
    // Two names are replaced by the same general icon, while "air" passes through unchanged.
    EXPECT_EQ(guidedIconName(QStringLiteral("crop_free")), QStringLiteral("self_improvement"));
    EXPECT_EQ(guidedIconName(QStringLiteral("stairs_outlined")), QStringLiteral("self_improvement"));
    EXPECT_EQ(guidedIconName(QStringLiteral("air")), QStringLiteral("air"));
}

// Covers both sides of the leave guard, then the logged duration. That duration runs from the
// opening of the screen and not from Play: 120 s on the start screen plus 30 s after it give 150.
TEST_F(DrillFixture, DrillLeavingAsksPastTheFirstStepAndLogsTimeFromOpening)
{
    services.addArcher();
    const GuidedRoutine grip = *guidedRoutineByTitle(QStringLiteral("Bow grip check"));
    {
        auto *drill = new GuidedDrillScreen(services.registry, grip);
        NavigationStack &s = host(drill);
        for (const bool dark : {false, true}) {
            ScopedAppTheme theme(dark);
            shot(drill, QStringLiteral("player_start"), dark);
        }
        s.requestPop(); // before Play: closes at once
        QApplication::processEvents();
        EXPECT_EQ(s.depth(), 1);
    }
    auto *drill = new GuidedDrillScreen(services.registry, grip);
    NavigationStack &s = host(drill);
    services.time.advance(120000); // two minutes on the start screen
    drill->player()->session()->setVoiceControl(false);
    button(drill, QStringLiteral("Play"))->click();
    // Moves to the second step, as the guard asks once the first is behind; without this the pop
    // would not test the question.
    drill->player()->session()->next();
    s.requestPop();
    ASSERT_TRUE(openDialog());
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(openDialog(), QStringLiteral("leave_dialog"), dark);
    }
    answer(QStringLiteral("Keep going"));
    EXPECT_EQ(s.depth(), 2);
    services.time.advance(30000);
    while (drill->player()->session()->phase() != GuidedPhase::done)
        drill->player()->session()->next();
    // The session is done, so Finish logs at once: no dialog is answered before the row is
    // checked.
    button(drill, QStringLiteral("Finish"))->click();
    QApplication::processEvents();
    ASSERT_EQ(services.sessions().size(), 1);
    EXPECT_EQ(services.sessions()[0].formatLabel, QStringLiteral("Bow grip check"));
    EXPECT_EQ(services.sessions()[0].clockSeconds, 150);
    EXPECT_EQ(services.sessions()[0].totalArrows, 0);
}

// Picks an exercise, goes back to the list and picks again, to show that the choice is really
// cleared and that a later pick gets a player. The log label is the exercise's title behind
// "Mental game -- ", and its arrow count is not looked at here.
TEST_F(DrillFixture, DrillMentalGameListPickRestartAndLog)
{
    services.addArcher();
    auto *screen = new MentalGameScreen(services.registry);
    NavigationStack &s = host(screen, QSize(480, 860));
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(screen, QStringLiteral("mental_list"), dark);
    }
    QStringList minutes;
    for (const GuidedRoutine &r : mentalRoutines())
        minutes.append(QString::number(r.minutes()));
    EXPECT_EQ(minutes, (QStringList{"3", "2", "2", "2"}));
    screen->pick(mentalRoutines()[1]);
    button(screen, QStringLiteral("Choose a different exercise"))->click();
    EXPECT_FALSE(screen->routine().has_value());
    screen->pick(mentalRoutines()[1]);
    GuidedSession *session = screen->player()->session();
    session->setVoiceControl(false);
    button(screen, QStringLiteral("Play"))->click();
    // The loop below skips through the steps without moving time, so the logged length is exactly
    // these 95 s.
    services.time.advance(95000);
    while (session->phase() != GuidedPhase::done)
        session->next();
    button(screen, QStringLiteral("Finish"))->click();
    QApplication::processEvents();
    ASSERT_EQ(services.sessions().size(), 1);
    EXPECT_EQ(services.sessions()[0].formatLabel, QStringLiteral("Mental game -- Process-focus reset"));
    EXPECT_EQ(services.sessions()[0].clockSeconds, 95);
    Q_UNUSED(s);
}

// Takes one clock through its whole run of 120 s, then a custom one, then the arrow counter. The
// steps build on each other: 60 s, 35 s and 25 s add up to the full two minutes, so changing one
// advance shifts the later states.
TEST_F(DrillFixture, DrillShotClockScreenStates)
{
    services.addArcher();
    auto *timer = new PracticeTimerScreen(services.registry);
    NavigationStack &s = host(timer, QSize(480, 1100));
    EXPECT_EQ(labelNamed(timer, QStringLiteral("clockTime"))->text(), QStringLiteral("2:00"));
    EXPECT_EQ(labelNamed(timer, QStringLiteral("clockStatus"))->text(), QStringLiteral("Ready \u00b7 3 arrows"));
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(timer, QStringLiteral("clock_ready"), dark);
    }
    timer->start();
    EXPECT_EQ(haptics.impulses(), QList<Haptics::Impulse>{Haptics::Impulse::medium});
    services.time.advance(60000);
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(timer, QStringLiteral("clock_shooting"), dark);
    }
    services.time.advance(35000);
    // 95 s have gone and 25 are left. The text is the fixed warning for the last half minute, not
    // the time remaining.
    EXPECT_EQ(labelNamed(timer, QStringLiteral("clockStatus"))->text(), QStringLiteral("30 seconds -- finish the end"));
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(timer, QStringLiteral("clock_finishing"), dark);
    }
    services.time.advance(25000);
    EXPECT_EQ(labelNamed(timer, QStringLiteral("clockStatus"))->text(), QStringLiteral("Time -- stop shooting"));
    // These counts cover the whole run since start(), whose single medium impulse was checked
    // above. The alert is counted apart from the impulses.
    EXPECT_EQ(haptics.impulses().count(Haptics::Impulse::light), 2);
    EXPECT_EQ(haptics.impulses().count(Haptics::Impulse::heavy), 1);
    EXPECT_EQ(haptics.alerts(), 1);
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(timer, QStringLiteral("clock_time_up"), dark);
    }
    timer->selectPreset(ShotClock::customPreset);
    EXPECT_EQ(labelNamed(timer, QStringLiteral("clockTime"))->text(), QStringLiteral("1:30"));
    EXPECT_TRUE(timer->findChild<QSlider *>(QStringLiteral("customSlider"))->isVisible());
    timer->start();
    // The length must not change under a running clock, so the slider stays visible but is locked
    // until stop().
    EXPECT_FALSE(timer->findChild<QSlider *>(QStringLiteral("customSlider"))->isEnabled());
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(timer, QStringLiteral("clock_custom_running"), dark);
    }
    timer->stop();
    timer->count(5);
    timer->logEnd();
    // Five arrows counted by hand plus the three of one logged end make 8; the custom preset still
    // has three arrows to an end.
    EXPECT_EQ(labelNamed(timer, QStringLiteral("sessionCount"))->text(), QStringLiteral("8"));
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(timer, QStringLiteral("clock_counted"), dark);
    }
    Q_UNUSED(s);
}

// No archer is added here, which is the point: the counter still works on the page, but nothing is
// stored and the arrow-location page does not open.
TEST_F(DrillFixture, DrillShotClockWithoutArcherRefusesGroups)
{
    auto *timer = new PracticeTimerScreen(services.registry);
    host(timer);
    timer->count(3);
    button(timer, QStringLiteral("Tap arrow locations"))->click();
    // Depth 2 is the bottom page and the timer; a page for arrow locations would have made it 3.
    EXPECT_EQ(stack->depth(), 2); // nothing opened
    EXPECT_TRUE(services.sessions().isEmpty());
    EXPECT_EQ(labelNamed(timer, QStringLiteral("sessionCount"))->text(), QStringLiteral("3"));
}

TEST_F(DrillFixture, DrillSequenceScreenStepsExpandOneAtATime)
{
    auto *screen = new ShotSequenceScreen(FrameTime::of(services.registry));
    host(screen, QSize(480, 1000));
    EXPECT_EQ(screen->expanded(), 0);
    services.time.advance(7000);
    // Brings the animation up to the advanced time before its label is read.
    screen->animation()->refresh();
    EXPECT_EQ(screen->animation()->label(), QStringLiteral("Expansion & release"));
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(screen, QStringLiteral("sequence"), dark);
    }
    screen->toggle(0);
    // Toggling the open step closes it, so having no step open is a valid state and expanded() is
    // then empty, not 0.
    EXPECT_EQ(screen->expanded(), std::nullopt);
    screen->toggle(1);
    EXPECT_EQ(screen->expanded(), 1);
    // findChildren() also returns hidden widgets, so a single match means that the closed seventh
    // step, which has a note too, has no such label in the page.
    EXPECT_EQ(screen->findChildren<QLabel *>(QStringLiteral("compoundNote")).size(), 1);
    int withNotes = 0;
    for (const ShotStep &step : shotSteps())
        withNotes += step.compoundNote.has_value();
    EXPECT_EQ(withNotes, 2);
    // Indexes count from zero: the second and the seventh step carry the notes. The toggle(1)
    // above relies on the first of them.
    EXPECT_TRUE(shotSteps()[1].compoundNote && shotSteps()[6].compoundNote);
}

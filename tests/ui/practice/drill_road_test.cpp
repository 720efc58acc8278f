// The practice tools in the running program, by clicks, at 1280 x 800: from the
// Coaching section to the routines, a mental-game exercise logged, a guided drill
// paused by a spoken "pause" and finished early, the shot sequence of the help
// guides, and the shot clock with its counter. Time is the test's; the narrator is
// the scripted audio engine reading the lengths of the clips the build made; the real
// recogniser listens to a recording in memory.

#include "app/brand_splash.h"
#include "app/quivora_app.h"
#include "common/stepped_time.h"
#include "common/spoken_recording.h"
#include "data/archer_repository.h"
#include "data/practice/practice_session_repository.h"
#include "features/coaching/ui/shot_sequence_animation.h"
#include "features/coaching/ui/shot_sequence_screen.h"
#include "features/practice/guided/guided_session.h"
#include "features/practice/ui/guided_drill_screen.h"
#include "features/practice/ui/mental_game_screen.h"
#include "features/practice/ui/player/guided_player.h"
#include "features/practice/ui/practice_routines_screen.h"
#include "features/practice/ui/timer/practice_timer_screen.h"
#include "help/ui/screens/glossary_screen.h"
#include "platform/audio/memory_microphone.h"
#include "platform/audio/scripted_audio_engine.h"
#include "platform/recording_haptics.h"
#include "platform/speech/pocketsphinx_speech_recognizer.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/road_support.h"
#include "widgets/brand_app_bar.h"
#include "widgets/page_builders.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// The stand-ins the road hands the program: its time, its narrator and the microphone
// behind the real recogniser. They outlive the program.
struct DrillStandIns
{
    SteppedTime time;
    RecordingHaptics haptics;
    MemoryMicrophone *microphone = nullptr;             // owned by the recogniser
    PocketsphinxSpeechRecognizer *recognizer = nullptr; // owned by the program
};

QAbstractButton *buttonNamed(QWidget *root, const QString &name)
{
    QAbstractButton *found = nullptr;
    waitUntil([&] {
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>(name))
            if (b->isVisible() && b->isEnabled())
                return (found = b) != nullptr;
        return false;
    });
    return found;
}

QWidget *rowNamed(QWidget *root, const QString &name)
{
    QWidget *found = nullptr;
    waitUntil([&] {
        for (QWidget *w : root->findChildren<QWidget *>(name))
            if (w->isVisible())
                return (found = w) != nullptr;
        return false;
    });
    return found;
}

QDialog *modalDialog()
{
    QDialog *dialog = nullptr;
    waitUntil([&] { return (dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) != nullptr; });
    return dialog;
}

void answer(const QString &text)
{
    QDialog *dialog = modalDialog();
    ASSERT_NE(dialog, nullptr) << text.toStdString();
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text) {
            clickCentre(b);
            break;
        }
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
}

// Moves the test's time in steps of 50 ms; after each the decoder has taken all the
// microphone gave and the pages have heard its answers, so that what the drill hears
// keeps step with its time however slowly the decoder runs.
void play(DrillStandIns &standIns, int ms)
{
    for (int t = 0; t < ms; t += 50) {
        standIns.time.advance(50);
        QCoreApplication::processEvents();
        if (standIns.recognizer) {
            ASSERT_TRUE(waitUntil([&] { return standIns.recognizer->audioInFlight() == 0; }));
        }
    }
}

QList<PracticeSessionEntry> loggedNamed(PracticeSessionRepository &sessions, const QString &label)
{
    QList<PracticeSessionEntry> found;
    for (const PracticeSessionEntry &entry : sessions.entries())
        if (entry.formatLabel == label)
            found << entry;
    return found;
}

void runRoad(bool dark)
{
    DrillStandIns standIns;
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    ScopedAppTheme scopedTheme(dark);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    setup.beforeStart = [&standIns](AppServices &services) {
        // The clips the build made, beside the test artifacts in the build folder.
        ScriptedAudioEngine::Options audio;
        audio.root = QFileInfo(QStringLiteral(QUIVORA_TEST_ARTIFACTS)).path();
        services.audioEngine = std::make_unique<ScriptedAudioEngine>(standIns.time, audio);
        MemoryMicrophone::Options heard;
        auto microphone = std::make_unique<MemoryMicrophone>(standIns.time, heard);
        standIns.microphone = microphone.get();
        auto recognizer = std::make_unique<PocketsphinxSpeechRecognizer>(std::move(microphone));
        standIns.recognizer = recognizer.get();
        services.speechRecognizer = std::move(recognizer);
    };
    setup.afterStart = [&standIns](ServiceRegistry &registry) {
        registry.addExternal<TimerScheduler>(standIns.time);
        registry.addExternal<Clock>(standIns.time.clock);
    };
    RunningProgram program(setup);
    MainWindow &window = program.window();
    PracticeSessionRepository &sessions = program.registry().get<PracticeSessionRepository>();
    auto snap = [&](const char *step) {
        // A few turns: a page that grew lays itself out again a turn after its change.
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        window.grab().save(testArtifactDir() + QStringLiteral("/drill_road_%1_%2.png").arg(QLatin1String(step), theme));
    };

    ASSERT_TRUE(waitUntil([&] { return window.app()->splash()->isGone(); }));

    // Coaching → "Practice routines".
    pressKey(&window, Qt::Key_2, Qt::ControlModifier);
    clickCentre(rowNamed(&window, QStringLiteral("routinesCard")));
    PracticeRoutinesScreen *routines = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (routines = road::shown<PracticeRoutinesScreen>(&window)) != nullptr; }));
    snap("1_routines");

    // The mental game: "Breathing & relaxation", played to the end and logged.
    clickCentre(rowNamed(routines, QStringLiteral("Mental game / visualization")));
    MentalGameScreen *mental = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (mental = road::shown<MentalGameScreen>(&window)) != nullptr; }));
    snap("2_mental_list");
    const qint64 pickedMs = standIns.time.nowMs();
    clickCentre(rowNamed(mental, QStringLiteral("Breathing & relaxation")));
    clickCentre(buttonNamed(mental, QStringLiteral("Play")));
    GuidedPlayer *player = road::shown<GuidedPlayer>(mental);
    ASSERT_NE(player, nullptr);
    // The introduction, then the first step, with the recogniser listening.
    ASSERT_TRUE(waitUntil([&] { return player->session()->listening(); })); // the model loads
    for (int i = 0; i < 200 && player->session()->countdown() == 0; ++i)
        play(standIns, 100);
    ASSERT_GT(player->session()->countdown(), 0);
    snap("3_mental_playing");
    for (int i = 0; i < 4; ++i)
        clickCentre(buttonNamed(mental, QStringLiteral("Next")));
    EXPECT_EQ(player->session()->phase(), GuidedPhase::done);
    snap("4_mental_done");
    play(standIns, 1000);
    const qint64 elapsedSeconds = (standIns.time.nowMs() - pickedMs) / 1000;
    clickCentre(buttonNamed(mental, QStringLiteral("Finish")));
    ASSERT_TRUE(waitUntil([&] { return !road::shown<MentalGameScreen>(&window); }));
    const QList<PracticeSessionEntry> breathing =
        loggedNamed(sessions, QStringLiteral("Mental game -- Breathing & relaxation"));
    ASSERT_EQ(breathing.size(), 1);
    EXPECT_EQ(breathing.first().totalArrows, 0);
    EXPECT_EQ(breathing.first().clockSeconds, elapsedSeconds);

    // "Bow grip check": past the first step the leave guard asks; "Keep going" stays.
    clickCentre(rowNamed(routines, QStringLiteral("Bow grip check")));
    GuidedDrillScreen *drill = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (drill = road::shown<GuidedDrillScreen>(&window)) != nullptr; }));
    snap("5_drill_start");
    clickCentre(buttonNamed(drill, QStringLiteral("Play")));
    play(standIns, 1000);
    clickCentre(buttonNamed(drill, QStringLiteral("Next")));
    player = road::shown<GuidedPlayer>(drill);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->session()->index(), 1);
    QAbstractButton *titleBack = nullptr;
    for (QAbstractButton *b : drill->findChildren<BrandAppBar *>().value(0)->findChildren<QAbstractButton *>())
        if (b->accessibleName() == QLatin1String("Back"))
            titleBack = b;
    ASSERT_NE(titleBack, nullptr);
    clickCentre(titleBack);
    QDialog *leave = modalDialog();
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->windowTitle(), QStringLiteral("Leave this session?"));
    snap("6_leave_asked");
    answer(QStringLiteral("Keep going"));
    EXPECT_TRUE(drill->isVisible());

    // The microphone hears "pause": the drill pauses.
    ASSERT_NE(standIns.microphone, nullptr);
    GuidedSession *session = player->session();
    ASSERT_TRUE(waitUntil([&] { return session->listening() && standIns.microphone->running(); }));
    standIns.microphone->options().pcm = QByteArray(standIns.microphone->sentBytes(), '\0') + spokenPcm(QStringLiteral("pause"), 300, 300);
    for (int i = 0; i < 100 && session->phase() != GuidedPhase::paused; ++i)
        play(standIns, 100);
    ASSERT_EQ(session->phase(), GuidedPhase::paused);
    standIns.microphone->options().pcm.clear();
    snap("7_drill_paused_by_voice");

    // Finish before the last step: "Finish now?" → "Finish and log".
    clickCentre(buttonNamed(drill, QStringLiteral("Finish")));
    QDialog *finish = modalDialog();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->windowTitle(), QStringLiteral("Finish now?"));
    snap("8_finish_asked");
    answer(QStringLiteral("Finish and log"));
    ASSERT_TRUE(waitUntil([&] { return !road::shown<GuidedDrillScreen>(&window); }));
    sessions.load();
    const QList<PracticeSessionEntry> grip = loggedNamed(sessions, QStringLiteral("Bow grip check"));
    ASSERT_EQ(grip.size(), 1);
    EXPECT_EQ(grip.first().totalArrows, 0);

    // Help: the guide "The shot sequence", seven seconds into its ten-second loop.
    pressKey(&window, Qt::Key_4, Qt::ControlModifier);
    clickCentre(rowNamed(&window, QStringLiteral("termsAtoZ")));
    GlossaryScreen *glossary = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (glossary = road::shown<GlossaryScreen>(&window)) != nullptr; }));
    QWidget *sequenceGuide = nullptr;
    for (QAbstractButton *card : glossary->findChildren<QAbstractButton *>(QStringLiteral("guideCard")))
        if (card->accessibleName() == QLatin1String("The shot sequence"))
            sequenceGuide = card;
    ASSERT_NE(sequenceGuide, nullptr);
    if (auto *tabs = road::shown<QTabBar>(glossary))
        tabs->setCurrentIndex(1);
    clickCentre(sequenceGuide);
    ShotSequenceScreen *sequence = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sequence = road::shown<ShotSequenceScreen>(&window)) != nullptr; }));
    standIns.time.advance(7000);
    sequence->animation()->refresh();
    EXPECT_EQ(sequence->animation()->label(), QStringLiteral("Expansion & release"));
    snap("9_shot_sequence");
    pressKey(&window, Qt::Key_Escape);

    // The shot clock, as coaching opens it for a routine no tool claims.
    pressKey(&window, Qt::Key_2, Qt::ControlModifier);
    QWidget *coachingRoot = rowNamed(&window, QStringLiteral("routinesCard"));
    ASSERT_NE(coachingRoot, nullptr);
    const std::optional<ArcherProfile> archer = program.registry().get<ArcherRepository>().active();
    ASSERT_TRUE(archer.has_value());
    PageBuilders::of(program.registry()).runStartPracticeRoutine(coachingRoot, QStringLiteral("Evening session"), archer->id);
    PracticeTimerScreen *timer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (timer = road::shown<PracticeTimerScreen>(&window)) != nullptr; }));
    auto *format = timer->findChild<OptionPickerFieldBase *>(QStringLiteral("presetField"));
    ASSERT_TRUE(chooseRow(format, 2)); // WA 70 m · 6 arrows
    EXPECT_EQ(timer->findChild<QLabel *>(QStringLiteral("clockTime"))->text(), QStringLiteral("4:00"));
    clickCentre(buttonNamed(timer, QStringLiteral("startStop")));
    play(standIns, 1000);
    snap("10_clock_running");
    standIns.time.advance(240000);
    QApplication::processEvents();
    EXPECT_EQ(timer->findChild<QLabel *>(QStringLiteral("clockTime"))->text(), QStringLiteral("0:00"));
    EXPECT_EQ(timer->findChild<QLabel *>(QStringLiteral("clockStatus"))->text(), QStringLiteral("Time -- stop shooting"));
    EXPECT_EQ(standIns.haptics.alerts(), 1);
    snap("11_clock_time_up");
    clickCentre(buttonNamed(timer, QStringLiteral("logEnd")));
    EXPECT_EQ(timer->counter().sessionCount(), 6);
    clickCentre(buttonNamed(timer, QStringLiteral("Undo")));
    EXPECT_EQ(timer->counter().sessionCount(), 0);
    for (int i = 0; i < 12; ++i)
        clickCentre(buttonNamed(timer, QStringLiteral("+1")));
    EXPECT_EQ(timer->findChild<QLabel *>(QStringLiteral("sessionCount"))->text(), QStringLiteral("12"));
    snap("12_clock_counted");
    const std::optional<qint64> rowId = timer->counter().entry() ? timer->counter().entry()->id : std::nullopt;
    ASSERT_TRUE(rowId.has_value());
    clickCentre(buttonNamed(timer, QStringLiteral("New session")));
    snap("13_clock_new_session");
    sessions.load();
    bool found = false;
    for (const PracticeSessionEntry &entry : sessions.entries())
        if (entry.id == rowId) {
            found = true;
            EXPECT_EQ(entry.totalArrows, 12);
            EXPECT_TRUE(entry.endedAt.has_value());
            EXPECT_EQ(entry.formatLabel, QStringLiteral("WA 70 m \u00b7 6 arrows"));
        }
    EXPECT_TRUE(found);
    pressKey(&window, Qt::Key_Escape);
    QApplication::processEvents();
    program.quit();
}

} // namespace

TEST(DrillRoad, LightTheme)
{
    runRoad(false);
}

TEST(DrillRoad, DarkTheme)
{
    runRoad(true);
}

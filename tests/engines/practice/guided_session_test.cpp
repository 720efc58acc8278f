/*
 * Runs guided practice sessions against a stepped clock, a scripted audio engine and a scripted
 * speech recogniser, so hours of waiting or a lost microphone can be played out exactly and at
 * once. A session moves through idle, narrating, waiting, paused and done: it reads a card aloud
 * or allows time for silent reading, holds it, then goes on to the next. Spoken commands reach it
 * through the recogniser, and its switches are kept in InputMemory. That store is shared by the
 * whole process, so the fixture clears it around each test.
 */
#include "common/stepped_time.h"
#include "data/input_memory.h"
#include "data/practice/mental_routines.h"
#include "features/practice/guided/guided_session.h"
#include "platform/audio/scripted_audio_engine.h"
#include "platform/speech/scripted_speech_recognizer.h"

#include <gtest/gtest.h>

namespace {

// Carries 0 reps of 1 second, which makes it a plain card that holds for the given seconds.
GuidedCard card(const QString &text, int seconds)
{
    return GuidedCard{text, seconds, 0, 1};
}

// Thirteen words, as in the reading-time examples.
const QString thirteen = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen");

// Owns the clock and the scripted services and builds the session under test on request. A test
// first sets clip lengths and stored switches, then calls make() and start(), and moves time
// forward by hand.
class DrillGuidedSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputMemory::instance().init(nullptr);
        // The introduction is heard already unless a test says otherwise.
        InputMemory::instance().setBool(QStringLiteral("guided.introHeard"), true);
    }
    void TearDown() override
    {
        // The session has to go first: the check below demands that its destruction leaves no step
        // waiting on the clock.
        session.reset();
        EXPECT_EQ(time.pending(), 0u) << "a step of the session outlived it";
        InputMemory::instance().init(nullptr);
    }

    // The new session is built before the old one is destroyed, so a test that needs the old one
    // gone calls session.reset() beforehand. The returned reference is valid until the next make()
    // or reset.
    GuidedSession &make(QList<GuidedCard> cards)
    {
        session = std::make_unique<GuidedSession>(std::move(cards), GuidedSession::Services{audio, speech, time});
        return *session;
    }
    // Lengths are stored under the clip's asset name, not its text. A card whose text has no
    // length here is timed by the reading estimate instead.
    void lengthOf(const QString &text, qint64 ms) { audio.options().lengths.insert(voiceClipAsset(text), ms); }
    // Covers the session's own phrases, such as the introduction and the spoken "paused", with 1.5
    // s each.
    void phraseLengths()
    {
        for (const GuidedPhrase &phrase : guidedPhrases())
            lengthOf(phrase.text, 1500);
    }

    // Must be declared before the audio engine and the recogniser, which are constructed from it,
    // so that it also outlives them and the session.
    SteppedTime time;
    ScriptedAudioEngine audio{time, {.root = QStringLiteral("/nonexistent")}};
    ScriptedSpeechRecognizer speech{time};
    std::unique_ptr<GuidedSession> session;
};

} // namespace

TEST(DrillCommands, PhrasesParseWholeAndNormalised)
{
    // Case, punctuation and extra spaces are ignored, but the phrase must match as a whole: "pause
    // now" and "please pause" are not commands.
    const struct
    {
        const char *text;
        std::optional<GuidedCommand> command;
    } cases[] = {
        {"hold on", GuidedCommand::pause},       {"Pause it!", GuidedCommand::pause},
        {"  HOLD   ON. ", GuidedCommand::pause}, {"ok go", GuidedCommand::resume},
        {"keep going", GuidedCommand::resume},   {"next step", GuidedCommand::next},
        {"go back", GuidedCommand::back},        {"say that again", GuidedCommand::repeat},
        {"please pause", std::nullopt},          {"pause now", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseCommand(QString::fromUtf8(c.text)), c.command) << c.text;
}

// Heard words are matched against the narration from a cursor that looks six words ahead. After
// "one" those are "two" to "seven", so "back", the seventh, falls outside and is taken as a
// command.
TEST(DrillCommands, EchoesOfTheNarrationAreDroppedInOrder)
{
    const QString card = QStringLiteral("Stand tall with your feet shoulder width apart.");
    EXPECT_EQ(commandHeard(QStringLiteral("stand tall with your next"), card), GuidedCommand::next);
    // "back" stands among the next six words of the echo, so it counts as an echo.
    EXPECT_EQ(commandHeard(QStringLiteral("stand tall back"), QStringLiteral("stand tall and back again")), std::nullopt);
    // Far beyond the cursor it is a command.
    EXPECT_EQ(commandHeard(QStringLiteral("one back"), QStringLiteral("one two three four five six seven back")),
              GuidedCommand::back);
    // With no narration there is no echo to drop.
    EXPECT_EQ(commandHeard(QStringLiteral("pause"), QString()), GuidedCommand::pause);
}

TEST_F(DrillGuidedSession, CountdownRebasesOnTheClipLength)
{
    lengthOf(thirteen, 3200);
    GuidedSession &s = make({card(thirteen, 4), card(QStringLiteral("after"), 2)});
    EXPECT_EQ(GuidedSession::readingEstimate(s.cards()[0]), 5);
    speech.options().available = true;
    s.setVoiceControl(false);
    s.start();
    // 4 + ceil(3.2) = 8 from the start; the estimate of 9 is gone.
    EXPECT_EQ(s.countdownTotal(), 8);
    EXPECT_EQ(s.countdown(), 8);
    time.advance(1000);
    EXPECT_EQ(s.countdown(), 7);
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    time.advance(2200); // the clip ends at 3.2 s
    EXPECT_EQ(s.phase(), GuidedPhase::waiting);
    time.advance(4800); // 8 s in all
    EXPECT_EQ(s.index(), 1);
}

TEST_F(DrillGuidedSession, SilentReadingCountsOnlyUnpausedTime)
{
    // The hold of 60 s keeps the card from ending while its reading time is measured.
    GuidedSession &s = make({card(thirteen, 60)});
    // Thirteen words at 2.4 words a second take 5.417 s. This is finer than the whole seconds used
    // for the countdown, where the same card is estimated at 5.
    EXPECT_EQ(GuidedSession::silentReadingMs(s.cards()[0]), 5417);
    s.setVoiceControl(false);
    s.setNarration(false);
    s.start();
    // 2 s before the pause and 3.4 s after it make 5.4 s, just short of 5.417. If the 10 s pause
    // counted, the reading would be over on resuming.
    time.advance(2000);
    s.pause(true);
    time.advance(10000);
    s.resume(true);
    time.advance(3400); // 5.4 s unpaused: not yet
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    time.advance(200); // 5.6 s
    EXPECT_EQ(s.phase(), GuidedPhase::waiting);
}

TEST_F(DrillGuidedSession, RepCardHoldsForItsReps)
{
    // Cards are picked by their place in the built-in lists, so reordering those lists changes
    // what is checked here.
    const GuidedRoutine breathing = mentalRoutines()[3];
    EXPECT_EQ(breathing.cards[1].hold(), 64);
    EXPECT_TRUE(breathing.cards[1].isRepCard());
    // The built-in drills' cards carry reps 0 and secondsPerRep 1: no rep counter.
    EXPECT_FALSE(guidedDrills()[0].cards[0].isRepCard());
    EXPECT_EQ(breathing.cards[0].hold(), 5);
}

TEST_F(DrillGuidedSession, ClipWithoutEndEventEndsTwoSecondsLateUnlessPaused)
{
    // The engine now never reports the end of a clip, so the session must rely on its own
    // fallback: 1 s of clip plus 2 s of grace, 3 s in all.
    audio.options().endEvents = false;
    lengthOf(QStringLiteral("read me"), 1000);
    GuidedSession &s = make({card(QStringLiteral("read me"), 10)});
    s.setVoiceControl(false);
    s.start();
    time.advance(2999);
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    time.advance(1);
    EXPECT_EQ(s.phase(), GuidedPhase::waiting);

    // Paused when the wait runs out: it waits again.
    s.repeat();
    time.advance(500);
    s.pause(true);
    // The fallback runs out 2.5 s into this pause. Were it to end the reading then, resuming would
    // find the card waiting instead of narrating.
    time.advance(6000);
    s.resume(true);
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    time.advance(3000);
    EXPECT_EQ(s.phase(), GuidedPhase::waiting);
}

TEST_F(DrillGuidedSession, BackNextEndsAndNoChangeCases)
{
    lengthOf(QStringLiteral("first"), 1000);
    lengthOf(QStringLiteral("last"), 1000);
    GuidedSession &s = make({card(QStringLiteral("first"), 5), card(QStringLiteral("last"), 5)});
    s.setVoiceControl(false);
    s.resume();
    s.next(); // idle: nothing happens before start
    EXPECT_EQ(s.phase(), GuidedPhase::idle);
    s.start();
    // The 1 s clip is over by now, so the card is waiting; narrating after back() proves that the
    // reading began again.
    time.advance(1500);
    s.back(); // first card restarts
    EXPECT_EQ(s.index(), 0);
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    s.resume(); // not paused
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    s.next();
    EXPECT_EQ(s.index(), 1);
    // One clip, not two: moving on stops the first card's reading before the next begins.
    EXPECT_EQ(audio.playingCount(), 1);
    s.next(); // last card: done at once, reading silenced
    EXPECT_EQ(s.phase(), GuidedPhase::done);
    EXPECT_EQ(audio.playingCount(), 0);
    // Once the session is done, pausing, resuming and toggling have no effect.
    s.pause();
    s.resume();
    s.togglePause();
    EXPECT_EQ(s.phase(), GuidedPhase::done);
    s.back(); // back from done returns to the previous card
    EXPECT_EQ(s.index(), 0);
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    s.pause(true);
    s.pause(); // paused already
    EXPECT_EQ(s.phase(), GuidedPhase::paused);
}

TEST_F(DrillGuidedSession, NarrationOffMidReadingRestartsSilentlyAndOnReadsTheNextCard)
{
    lengthOf(thirteen, 3000);
    lengthOf(QStringLiteral("second card"), 1000);
    GuidedSession &s = make({card(thirteen, 4), card(QStringLiteral("second card"), 2)});
    s.setVoiceControl(false);
    s.start();
    // The countdown began at 4 s hold + 3 s clip = 7, so 5 remain.
    time.advance(2000);
    EXPECT_EQ(s.countdown(), 5);
    s.setNarration(false);
    EXPECT_EQ(s.countdown(), 9); // fresh countdown from the estimate
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    EXPECT_EQ(audio.playingCount(), 0);
    s.setNarration(true);
    EXPECT_EQ(audio.playingCount(), 0); // this card stays silent
    // The 9 s are counted from the moment narration was switched off, not from the start of the
    // card.
    time.advance(9000);
    EXPECT_EQ(s.index(), 1);
    EXPECT_EQ(audio.played().last(), voiceClipAsset(QStringLiteral("second card")));
    EXPECT_EQ(InputMemory::instance().getBool(QStringLiteral("guided.narration")), true);
}

TEST_F(DrillGuidedSession, IntroductionPlaysOnceAndOnlyWithBothSwitchesOn)
{
    phraseLengths();
    InputMemory::instance().init(nullptr); // never heard
    {
        // With narration off the introduction is skipped and not marked as heard, so a later
        // session can still play it.
        GuidedSession &s = make({card(QStringLiteral("a"), 5)});
        s.setNarration(false);
        s.start();
        EXPECT_TRUE(audio.played().isEmpty());
        EXPECT_FALSE(InputMemory::instance().getBool(QStringLiteral("guided.introHeard")).has_value());
        // Ends this session before the stored switch is changed and the next one is built.
        session.reset();
    }
    // setNarration(false) above was stored, and the next session would otherwise start silent.
    InputMemory::instance().setBool(QStringLiteral("guided.narration"), true);
    GuidedSession &s = make({card(QStringLiteral("a"), 5)});
    s.start();
    EXPECT_EQ(audio.played(), QStringList{voiceClipAsset(guidedPhraseText(QStringLiteral("intro")))});
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    EXPECT_EQ(s.countdown(), 0); // no clock during the introduction
    time.advance(2099);
    EXPECT_EQ(s.countdown(), 0);
    time.advance(1); // 1.5 s + 600 ms
    EXPECT_EQ(s.countdown(), 6); // silent card: 5 s hold + 1 s reading estimate
    session.reset();
    GuidedSession &again = make({card(QStringLiteral("a"), 5)});
    again.start();
    // The count covers both sessions, so 1 means the second one found the introduction marked as
    // heard.
    EXPECT_EQ(audio.played().count(voiceClipAsset(guidedPhraseText(QStringLiteral("intro")))), 1);
}

TEST_F(DrillGuidedSession, PauseDuringTheIntroductionResumesIntoTheFirstCard)
{
    phraseLengths();
    InputMemory::instance().init(nullptr);
    GuidedSession &s = make({card(QStringLiteral("a b c"), 5), card(QStringLiteral("d"), 5)});
    s.start();
    // Well inside the introduction, which takes 1.5 s plus a gap of 600 ms.
    time.advance(500);
    s.pause(true);
    time.advance(5000); // the introduction's end passes while paused
    EXPECT_EQ(s.phase(), GuidedPhase::paused);
    s.resume(true);
    EXPECT_EQ(s.index(), 0);
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    // 5 s hold plus an estimate of 2 s for three words. Resuming neither replays the introduction
    // nor skips a card.
    EXPECT_EQ(s.countdown(), 7); // card 0 began
}

TEST_F(DrillGuidedSession, SpokenCommandsDebounceAndApplyOnce)
{
    phraseLengths();
    GuidedSession &s = make({card(QStringLiteral("Stand tall with your feet shoulder width apart."), 20),
                             card(QStringLiteral("two"), 20)});
    // No voice switch is stored at this point, so listening here also shows that voice control is
    // on by default.
    s.start();
    ASSERT_TRUE(speech.isListening());
    EXPECT_TRUE(s.listening());
    EXPECT_EQ(speech.lastOptions()->mode, ListenMode::confirmation);
    // A partial result waits 450 ms in case the words change. The final result arrives after 200
    // ms and takes its place, so the pause is applied once.
    speech.hear(QStringLiteral("pause"), SpeechResultKind::partial);
    time.advance(200);
    speech.hear(QStringLiteral("pause"), SpeechResultKind::final); // within 450 ms: replaces it
    // A step of zero runs what is already due, which is enough because a final result is not held
    // back.
    time.advance(0);
    EXPECT_EQ(s.phase(), GuidedPhase::paused);
    EXPECT_EQ(audio.played().count(voiceClipAsset(guidedPhraseText(QStringLiteral("paused")))), 1);
    time.advance(1000);
    EXPECT_EQ(audio.played().count(voiceClipAsset(guidedPhraseText(QStringLiteral("paused")))), 1);
    // The run ended; a new one opens 400 ms later.
    EXPECT_TRUE(speech.isListening());

    // The same words again are not applied twice ...
    speech.hear(QStringLiteral("continue"), SpeechResultKind::final);
    time.advance(2000);
    EXPECT_EQ(s.phase(), GuidedPhase::narrating);
    time.advance(500);
    // The first four words echo the card being read and are dropped, leaving "next".
    speech.hear(QStringLiteral("stand tall with your next"), SpeechResultKind::final);
    time.advance(0);
    EXPECT_EQ(s.index(), 1);
    time.advance(500);
    speech.hear(QStringLiteral("stand tall with your next"), SpeechResultKind::final);
    time.advance(0);
    EXPECT_EQ(s.index(), 1);
    // ... until a final result without a command clears them.
    time.advance(500);
    speech.hear(QStringLiteral("hello"), SpeechResultKind::final);
    time.advance(500);
    speech.hear(QStringLiteral("back"), SpeechResultKind::final);
    time.advance(0);
    EXPECT_EQ(s.index(), 0);
}

TEST_F(DrillGuidedSession, SilenceEndsARunAndANewOneStarts400msLater)
{
    GuidedSession &s = make({card(QStringLiteral("a"), 60)});
    s.start();
    EXPECT_EQ(speech.listenCount(), 1);
    time.advance(4000);
    EXPECT_FALSE(s.listening());
    time.advance(399);
    EXPECT_EQ(speech.listenCount(), 1);
    time.advance(1);
    EXPECT_EQ(speech.listenCount(), 2);
    EXPECT_TRUE(s.listening());
    // After an error the session waits 1000 ms before listening again, longer than the 400 ms
    // after a run that ended in silence.
    speech.fail(QStringLiteral("lost"));
    time.advance(999);
    EXPECT_EQ(speech.listenCount(), 2);
    time.advance(1);
    EXPECT_EQ(speech.listenCount(), 3);
}

TEST_F(DrillGuidedSession, VoiceErrorsSwitchVoiceControlOffForThisSession)
{
    const struct
    {
        ScriptedSpeechOptions options;
        QString message;
    } cases[] = {
        {{.available = false}, GuidedSession::permissionMessage},
        {{.failInitialize = true}, GuidedSession::notAvailableMessage},
    };
    for (const auto &c : cases) {
        // Declared before the session that uses it, so it is destroyed after it.
        ScriptedSpeechRecognizer refusing(time, c.options);
        InputMemory::instance().setBool(QStringLiteral("guided.voice"), true);
        GuidedSession s({card(QStringLiteral("a"), 5)}, GuidedSession::Services{audio, refusing, time});
        s.start();
        EXPECT_EQ(s.voiceError(), c.message);
        EXPECT_FALSE(s.voiceControl());
        EXPECT_EQ(InputMemory::instance().getBool(QStringLiteral("guided.voice")), true); // stored switch kept
        EXPECT_EQ(s.phase(), GuidedPhase::narrating); // the drill goes on
        // Switching it on again clears the message and retries.
        s.setVoiceControl(true);
        // The retry runs inside setVoiceControl() and fails in the same way, so the message is
        // already back when the call returns.
        EXPECT_EQ(s.voiceError(), c.message);
        // TearDown resets just the fixture's own session, while this local one uses the same clock
        // and must leave nothing pending on it.
        s.dispose();
    }
}

namespace {

// Adds nothing to the fixture; GoogleTest takes the suite name from the class, so the test is
// listed under this one.
class PolishDrillNoMicrophone : public DrillGuidedSession
{
};

} // namespace

// Without a microphone the drill says so as it starts, instead of waiting for a
// microphone that never comes, and plays on without voice commands.
TEST_F(PolishDrillNoMicrophone, SaysSoAtOnceAndTheDrillGoesOn)
{
    ScriptedSpeechRecognizer deaf(time, {.noMicrophone = true});
    InputMemory::instance().setBool(QStringLiteral("guided.voice"), true);
    GuidedSession s({card(QStringLiteral("a"), 2), card(QStringLiteral("b"), 2)},
                    GuidedSession::Services{audio, deaf, time});
    int changes = 0;
    QObject::connect(&s, &GuidedSession::changed, [&changes] { ++changes; });
    s.start();
    EXPECT_EQ(deaf.listenCount(), 1);
    EXPECT_EQ(s.voiceError(), GuidedSession::noMicrophoneMessage);
    EXPECT_FALSE(s.voiceControl());
    EXPECT_FALSE(s.listening());
    // The failure must be signalled as a change, or a listener would not learn of the message.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(InputMemory::instance().getBool(QStringLiteral("guided.voice")), true);

    // Two silent cards of 2 s hold and 1 s reading take 6 s, so 20 s finishes the drill and leaves
    // ample room for the 400 ms or 1000 ms restarts that must not happen here.
    time.advance(20000);
    EXPECT_EQ(s.phase(), GuidedPhase::done);
    EXPECT_EQ(deaf.listenCount(), 1) << "no retry loop against a missing microphone";
    s.dispose();
}

// The coach chat: what each question carries, the saved conversation and its key,
// stopping, failures and retries, the chips and the styled replies.

#include "cloud/coaching_service.h"
#include "features/coaching/ui/coach_chat_screen.h"
#include "frame/manual_scheduler.h"
#include "common/spoken_recording.h"
#include "platform/audio/memory_microphone.h"
#include "platform/speech/pocketsphinx_speech_recognizer.h"
#include "platform/speech/scripted_speech_recognizer.h"
#include "support/error_log.h"
#include "ui/coaching/mentor_test_support.h"
#include "widgets/kit/analysis_progress.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Drives the coach chat screen against a coach whose replies the test hands out, and checks what
// is asked, shown, saved and logged. A question adds an entry to coach.calls and stays open until
// the test answers or fails it by its index, so replies can come late or not at all. Saved
// conversations are read back from the database by key, apart from what the screen shows. The
// dictation fixtures further down build on this one and register a recogniser before a test builds
// its screen; one is scripted, the other decodes spoken audio.
class MentorChat : public MentorFixture
{
protected:
    // The caller owns the screen, so a test closes it by resetting the pointer while the registry
    // lives on. It is shown and its events are run first, because scroll ranges and visibility
    // mean nothing before the layout is done. The fixed summary text makes it easy to recognise in
    // a call.
    std::unique_ptr<CoachChatScreen> chat()
    {
        auto screen = std::make_unique<CoachChatScreen>(registry, [] { return QStringLiteral("SUMMARY"); });
        screen->resize(560, 800);
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    // Gives nothing when the key was never stored; otherwise the result is whatever
    // decodeConversation makes of the stored text.
    std::optional<QList<ChatTurn>> saved(const QString &key)
    {
        const std::optional<QString> value = database->getSetting(key);
        return value ? decodeConversation(*value) : std::nullopt;
    }
};

TEST_F(MentorChat, SummaryOnlyWithTheFirstQuestionAndTheConversationKept)
{
    const qint64 id = *addArcher().id;
    const QString key = QStringLiteral("coach_chat:%1").arg(id);
    {
        auto screen = chat();
        EXPECT_EQ(screen->key(), key);
        // Seven chips is the count with an empty log; a logged question adds one more, as the end
        // of this test shows.
        EXPECT_EQ(screen->chips().size(), 7);
        // The spaces around the question must be gone both in the call and in the log entry
        // checked below.
        screen->setInputText(QStringLiteral("  Why do I drop my bow arm?  "));
        screen->sendButton()->click();
        ASSERT_EQ(coach.calls.size(), 1);
        EXPECT_EQ(coach.calls[0].question, QStringLiteral("Why do I drop my bow arm?"));
        EXPECT_TRUE(coach.calls[0].history.isEmpty());
        EXPECT_EQ(coach.calls[0].summary, QStringLiteral("SUMMARY"));
        EXPECT_TRUE(screen->busy());
        EXPECT_EQ(screen->sendButton()->accessibleName(), QStringLiteral("Working"));
        screen->setInputText(QStringLiteral("And my draw?"));
        screen->sendButton()->click(); // asks nothing while the coach answers
        ASSERT_EQ(coach.calls.size(), 1);
        screen->setInputText(QString());
        EXPECT_EQ(screen->inputText(), QString());
        coach.answer(0, QStringLiteral("You are **peeking**."));
        EXPECT_FALSE(screen->busy());
        // Question and reply make the two turns.
        EXPECT_EQ(saved(key)->size(), 2);
        ASSERT_EQ(log().entries().size(), 1);
        EXPECT_EQ(log().entries()[0].kind, QStringLiteral("chat"));
        EXPECT_EQ(log().entries()[0].promptSummary, QStringLiteral("Why do I drop my bow arm?"));
        clock.advanceMs(60'000);
        screen->ask(QStringLiteral("How do I fix it?"));
        EXPECT_EQ(coach.calls[1].history.size(), 2);
        // Two turns of history and the new question make 3, which leaves no room for a separate
        // summary turn.
        EXPECT_EQ(CoachingService::chatTurns(coach.calls[1].history, coach.calls[1].question, coach.calls[1].summary).size(),
                  3);
        coach.answer(1, QStringLiteral("Hold the follow-through."));
        EXPECT_EQ(saved(key)->size(), 4);
    }
    // Reopened: the conversation is back, and the next question goes without the summary.
    auto screen = chat();
    // At this height the four turns no longer fit, so the thread has somewhere to scroll.
    screen->resize(560, 300);
    EXPECT_EQ(screen->messages().size(), 4);
    EXPECT_TRUE(screen->chips().isEmpty());
    ASSERT_NE(screen->newConversationButton(), nullptr);
    // The check for a maximum above 0 matters: before the layout is done both values can be 0, and
    // the comparison alone would pass at once.
    EXPECT_TRUE(waitUntil([&] {
        QScrollBar *bar = screen->thread()->verticalScrollBar();
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    }));
    clock.advanceMs(60'000);
    screen->ask(QStringLiteral("And the release?"));
    // The four saved turns and the new question, again with no turn for the summary.
    EXPECT_EQ(CoachingService::chatTurns(coach.calls[2].history, coach.calls[2].question, coach.calls[2].summary).size(),
              5);
    coach.answer(2, QStringLiteral("Surprise release."));
    screen->newConversationButton()->click();
    // Starting anew stores an empty list under the key; the setting is not removed.
    EXPECT_EQ(database->getSetting(key), QStringLiteral("[]"));
    EXPECT_EQ(screen->chips().size(), 8); // the follow-up chip leads now
    // The conversation is empty by now, so the quoted question comes from the coaching log, which
    // a new conversation leaves alone.
    EXPECT_TRUE(screen->chips().first()->text().startsWith(QStringLiteral("Follow up: \"And the release?\"")));
}

TEST_F(MentorChat, StopWaitingPutsTheQuestionBackAndDropsTheLateReply)
{
    addArcher();
    auto screen = chat();
    screen->ask(QStringLiteral("Tuning or form?"));
    ASSERT_NE(screen->progress(), nullptr);
    // Stopping ends the wait on the screen only. Call 0 can still be answered, which is how the
    // late reply below comes about.
    screen->progress()->stopButton()->click();
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(screen->messages().isEmpty());
    EXPECT_EQ(screen->inputText(), QStringLiteral("Tuning or form?"));
    coach.answer(0, QStringLiteral("Late"));
    EXPECT_TRUE(screen->messages().isEmpty());
    // A question without an accepted reply leaves no trace: there is no setting under the key and
    // no log entry.
    EXPECT_FALSE(database->getSetting(screen->key()));
    EXPECT_TRUE(log().entries().isEmpty());
}

TEST_F(MentorChat, FailureOffersTryAgain)
{
    auto screen = chat(); // no archer: "coach_chat:0"
    EXPECT_EQ(screen->key(), QStringLiteral("coach_chat:0"));
    screen->ask(QStringLiteral("Why?"));
    coach.fail(0, CoachingFailure::signedOut);
    // The failed question is taken out of the thread again, and nothing is saved for it.
    EXPECT_TRUE(screen->messages().isEmpty());
    EXPECT_EQ(screen->error(), QStringLiteral("Please sign in again (Profile tab), then try again."));
    ASSERT_NE(screen->tryAgainButton(), nullptr);
    EXPECT_FALSE(database->getSetting(QStringLiteral("coach_chat:0")));
    // Trying again makes a new call, so the answer goes to index 1; the failed call keeps index 0.
    screen->tryAgainButton()->click();
    EXPECT_FALSE(screen->error());
    coach.answer(1, QStringLiteral("Because."));
    EXPECT_EQ(saved(QStringLiteral("coach_chat:0"))->size(), 2);
    // Without an archer the key uses 0, but the log entry holds no archer id at all, not a 0.
    EXPECT_EQ(log().entries()[0].archerId, std::nullopt);
}

TEST_F(MentorChat, BadSavedConversationIsIgnoredThenReplaced)
{
    const qint64 id = *addArcher().id;
    const QString key = QStringLiteral("coach_chat:%1").arg(id);
    // This is not valid JSON. The screen must open as if nothing had been saved, and the first
    // answered question then overwrites the text.
    database->setSetting(key, QStringLiteral("{broken"));
    auto screen = chat();
    EXPECT_TRUE(screen->messages().isEmpty());
    EXPECT_EQ(screen->chips().size(), 7);
    screen->ask(QStringLiteral("Hi"));
    coach.answer(0, QStringLiteral("Hello"));
    EXPECT_EQ(saved(key)->size(), 2);
}

TEST_F(MentorChat, ALogThatCannotTakeTheReplyLeavesTheConversationSaved)
{
    const qint64 id = *addArcher().id;
    auto screen = chat();
    // Dropped only once the screen is up, so what fails is the logging of the reply and not the
    // opening.
    database->db().execute(QStringLiteral("DROP TABLE coaching_log"));
    screen->ask(QStringLiteral("Hi"));
    coach.answer(0, QStringLiteral("Hello"));
    EXPECT_EQ(saved(QStringLiteral("coach_chat:%1").arg(id))->size(), 2);
    EXPECT_EQ(screen->messages().size(), 2);
    EXPECT_FALSE(screen->busy());
    // The failure ends up in the error log under the chat's prefix, while the screen shows the
    // reply and is ready for the next question.
    EXPECT_TRUE(ErrorLog::instance().lines().back().contains(QStringLiteral("Coach chat: ")));
}

TEST_F(MentorChat, AChatKeepsItsArcherAcrossASwitch)
{
    const qint64 first = *addArcher(QStringLiteral("beginner"), QStringLiteral("Ann")).id;
    auto screen = chat();
    const qint64 second = *addArcher(QStringLiteral("beginner"), QStringLiteral("Ben")).id;
    // The second archer gets one saved turn of his own, so a reply stored under the wrong key
    // would show.
    database->setSetting(QStringLiteral("coach_chat:%1").arg(second), QStringLiteral(R"([{"u":true,"t":"Ben's"}])"));
    screen->ask(QStringLiteral("Ann asks"));
    coach.answer(0, QStringLiteral("Answer for Ann"));
    EXPECT_EQ(saved(QStringLiteral("coach_chat:%1").arg(first))->size(), 2);
    // Still one turn. Had the chat followed the switch, his conversation would hold three turns if
    // the new ones were appended, or two if it was overwritten.
    EXPECT_EQ(saved(QStringLiteral("coach_chat:%1").arg(second))->size(), 1);
}

TEST_F(MentorChat, ALongConversationOpensAtItsEndAndBuildsEarlierTurnsOnTheWayUp)
{
    const qint64 id = *addArcher().id;
    QList<ChatTurn> turns;
    // The flag alternates, so the turns change sides. Each text is 300 letters turned into 100
    // groups of "ww ", which gives the label spaces to wrap at and makes the whole far taller than
    // the view.
    for (int i = 0; i < 60; ++i)
        turns.append({i % 2 == 0, QStringLiteral("Turn %1: ").arg(i) + QString(300, QLatin1Char('w')).replace(
                                                                             QStringLiteral("www"), QStringLiteral("ww "))});
    database->setSetting(QStringLiteral("coach_chat:%1").arg(id), encodeConversation(turns));
    auto screen = chat();
    QScrollBar *bar = screen->thread()->verticalScrollBar();
    ASSERT_EQ(screen->messages().size(), 60);
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    QList<QLabel *> built = screen->bubbleTexts();
    // messages() knows all 60 turns, but only those near the end have a label yet.
    ASSERT_LT(built.size(), 60);
    EXPECT_TRUE(built.last()->text().contains(QStringLiteral("Turn 59: ")));

    // Scrolling up to the top builds earlier turns above, and what was in view stays put.
    while (screen->bubbleTexts().size() < 60) {
        QLabel *top = screen->bubbleTexts().first();
        // Measured in the thread's content, not in the view. With the bar at 0 the two agree, so
        // this is where the label would appear if nothing were added above it. Say it is at 12 and
        // 900 pixels of earlier turns are built: it moves to 912 in the content, and the bar has
        // to go to 900 to keep it at 12 in the view.
        const int topInThread = top->mapTo(screen->thread()->widget(), QPoint()).y();
        bar->setValue(0);
        // Each visit to the top must build at least one more turn; without this stop the loop
        // could run for ever.
        ASSERT_GT(screen->bubbleTexts().size(), built.size());
        EXPECT_EQ(top->mapTo(screen->thread()->viewport(), QPoint()).y(), topInThread);
        built = screen->bubbleTexts();
    }
    // Turns built later are put above the earlier ones, so the list has to come out in the order
    // of the conversation and not in the order of building.
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(built[i]->text().contains(QStringLiteral("Turn %1: ").arg(i))) << i;

    // Reopened at its end, questions and replies move the view to the end without
    // building earlier turns on the way.
    screen.reset();
    screen = chat();
    // The old bar was destroyed with the old screen, so it has to be fetched again.
    bar = screen->thread()->verticalScrollBar();
    const qsizetype opened = screen->bubbleTexts().size();
    for (int i = 0; i < 2; ++i) {
        screen->ask(QStringLiteral("One more"));
        // This test has asked nothing before, so the calls are 0 and 1. Each reply is 400 short
        // groups, long enough to push the end of the thread well down.
        coach.answer(i, QString(1200, QLatin1Char('r')).replace(QStringLiteral("rrr"), QStringLiteral("rr ")));
    }
    // Through the whole move (250 ms) and after it.
    QElapsedTimer moving;
    moving.start();
    while (moving.elapsed() < 400) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Two questions and two replies add four labels. The count is checked on every pass,
        // because a view that touched the top on its way down would build earlier turns and raise
        // it.
        ASSERT_EQ(screen->bubbleTexts().size(), opened + 4) << moving.elapsed() << " ms";
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    // Emptied so that the next question is call 0 again.
    coach.calls.clear();

    // A new conversation starts empty; the next turns build as they come.
    screen->newConversation();
    EXPECT_TRUE(screen->bubbleTexts().isEmpty());
    screen->ask(QStringLiteral("Fresh question"));
    coach.answer(0, QStringLiteral("Fresh answer"));
    ASSERT_EQ(screen->bubbleTexts().size(), 2);
    EXPECT_EQ(screen->bubbleTexts()[0]->text(), QStringLiteral("Fresh question"));
}

TEST_F(MentorChat, ChipsAndStyledReplies)
{
    addArcher();
    CoachingLogEntry asked;
    // This one logged question is enough for the follow-up chip; no conversation has been saved
    // yet.
    asked.archerId = archers().active()->id;
    asked.kind = QStringLiteral("chat");
    asked.promptSummary = QStringLiteral("How should I structure my practice this week to actually improve?");
    asked.createdAt = clock.now();
    log().add(asked);
    screenshots(QStringLiteral("chat_chips"), [this] { return new CoachChatScreen(registry, [] { return QString(); }); },
                {560, 700});
    auto screen = chat();
    ASSERT_EQ(screen->chips().size(), 8);
    // The follow-up chip sits at index 0 and moves the seven usual ones to 1 to 7, so index 5 is
    // the fifth of those. A chip may send a fuller question than the label it shows.
    screen->chips()[5]->click(); // "How should I structure practice this week?"
    ASSERT_EQ(coach.calls.size(), 1);
    EXPECT_EQ(coach.calls[0].question, QStringLiteral("How should I structure my practice this week to actually improve?"));
    coach.answer(0, QStringLiteral("## Plan\n- **Warm up** first\n  * then `relax`\nNo <img src=\"x.png\"> here."));
    const QList<QLabel *> bubbles = screen->bubbleTexts();
    ASSERT_EQ(bubbles.size(), 2);
    // A question is shown as typed, with no styling read into it.
    EXPECT_EQ(bubbles[0]->textFormat(), Qt::PlainText);
    // The reply is shown as rich text, so markup inside it has to be escaped first; otherwise the
    // label would take the tag for a picture instead of showing it as words.
    EXPECT_TRUE(bubbles[1]->text().contains(QStringLiteral("&lt;img src=&quot;x.png&quot;&gt;")));
    EXPECT_TRUE(bubbles[1]->text().contains(QStringLiteral("font-weight:700\">Warm up</span>")));
    // The factory builds a new screen, which finds the conversation saved just above and so draws
    // the styled reply without asking.
    screenshots(QStringLiteral("chat_styled_reply"),
                [this] { return new CoachChatScreen(registry, [] { return QString(); }); }, {560, 700});
}

} // namespace

namespace {

// The chat with a recogniser that hears what the test says.
class MentorDictation : public MentorChat
{
protected:
    // The registry is given the fixture's own recogniser. The screens are locals of the tests, so
    // they are gone before it is destroyed.
    explicit MentorDictation(ScriptedSpeechOptions options = {}) : speech(timers, options)
    {
        registry.addExternal<SpeechRecognizer>(speech);
    }
    // Looks in the screen's own window, so a message shown by another screen does not count. A
    // missing bar and a hidden one both read as empty text.
    static QString barText(const QWidget *screen)
    {
        const auto *bar = screen->window()->findChild<QLabel *>(QStringLiteral("messageBar"));
        return bar && bar->isVisible() ? bar->text() : QString();
    }

    // Declared before the recogniser, which is built with it: members are made in this order and
    // destroyed in reverse.
    ManualScheduler timers;
    ScriptedSpeechRecognizer speech;
};

TEST_F(MentorDictation, WordsReplaceTheQuestionUntilStoppedAndNothingIsSent)
{
    addArcher();
    auto screen = chat();
    screen->setInputText(QStringLiteral("typed before"));
    EXPECT_EQ(screen->micButton()->toolTip(), QStringLiteral("Speak your question"));
    clickOn(screen->micButton());
    // Setting up the recogniser gives a future, so listening may begin only after events have run;
    // hence the wait after each click.
    ASSERT_TRUE(waitUntil([&] { return screen->listening(); }));
    EXPECT_EQ(speech.lastOptions()->mode, ListenMode::dictation);
    EXPECT_TRUE(speech.lastOptions()->partialResults);
    EXPECT_EQ(screen->micButton()->toolTip(), QStringLiteral("Stop listening"));
    EXPECT_EQ(screen->findChild<ChatInput *>()->placeholderText(), QStringLiteral("Listening..."));

    speech.hear(QStringLiteral("how should"), SpeechResultKind::partial);
    EXPECT_EQ(screen->inputText(), QStringLiteral("how should"));
    // Each partial result carries the whole phrase so far. It has to replace the one before, or
    // the box would read "how should how should i structure practice".
    speech.hear(QStringLiteral("how should i structure practice"), SpeechResultKind::partial);
    EXPECT_EQ(screen->inputText(), QStringLiteral("how should i structure practice"));
    EXPECT_EQ(screen->findChild<ChatInput *>()->textCursor().position(), screen->inputText().size());

    // Stopping delivers what was heard and ends the run; nothing goes to the coach.
    clickOn(screen->micButton());
    EXPECT_FALSE(screen->listening());
    EXPECT_EQ(speech.stopCount(), 1);
    EXPECT_EQ(screen->inputText(), QStringLiteral("how should i structure practice"));
    EXPECT_EQ(screen->findChild<ChatInput *>()->placeholderText(), QStringLiteral("Ask a question..."));
    EXPECT_TRUE(coach.calls.isEmpty());

    // A run that ends by itself (a final result) leaves listening too; the recogniser is set up once.
    clickOn(screen->micButton());
    ASSERT_TRUE(waitUntil([&] { return screen->listening(); }));
    speech.hear(QStringLiteral("my groups are spread out"), SpeechResultKind::final);
    EXPECT_FALSE(screen->listening());
    EXPECT_EQ(screen->inputText(), QStringLiteral("my groups are spread out"));
    EXPECT_EQ(speech.initializeCount(), 1);

    // Busy: the microphone waits with the send button.
    screen->sendButton()->click();
    EXPECT_FALSE(screen->micButton()->isEnabled());
    coach.answer(0, QStringLiteral("Check your anchor."));
    EXPECT_TRUE(screen->micButton()->isEnabled());
}

TEST_F(MentorDictation, ClosingWhileListeningStopsTheRecogniser)
{
    addArcher();
    auto screen = chat();
    clickOn(screen->micButton());
    ASSERT_TRUE(waitUntil([&] { return screen->listening(); }));
    speech.hear(QStringLiteral("hold"), SpeechResultKind::partial);
    // Closing the screen in the middle of a run must stop the recogniser exactly once, as it
    // outlives the screen.
    screen.reset();
    EXPECT_EQ(speech.stopCount(), 1);
    EXPECT_FALSE(speech.isListening());
}

class MentorDictationFailing : public MentorDictation
{
protected:
    // These options make the start fail before listen is reached, which is why the listen count
    // below stays at 0.
    MentorDictationFailing() : MentorDictation(ScriptedSpeechOptions{true, true, 0}) {}
};

TEST_F(MentorDictationFailing, RecogniserThatCannotStartShowsTheMessage)
{
    addArcher();
    auto screen = chat();
    clickOn(screen->micButton());
    const QString message = QStringLiteral("Couldn't start voice input -- check that Quivora may use the microphone in "
                                           "your system's privacy or sound settings.");
    ASSERT_TRUE(waitUntil([&] { return barText(screen.get()) == message; }));
    EXPECT_FALSE(screen->listening());
    EXPECT_EQ(speech.listenCount(), 0);

    // Unavailable (no microphone) and a refused run say the same.
    speech.options() = ScriptedSpeechOptions{false, false, 0};
    // Each case gets a screen of its own, so the message from the case before cannot satisfy the
    // check.
    auto second = chat();
    clickOn(second->micButton());
    ASSERT_TRUE(waitUntil([&] { return barText(second.get()) == message; }));
    EXPECT_EQ(speech.listenCount(), 0);
    // Here the run is reached and then refused: the listen count goes from 0 to 1, yet the screen
    // must not stay in its listening state.
    speech.options() = ScriptedSpeechOptions{true, false, 1};
    auto third = chat();
    clickOn(third->micButton());
    waitUntil([&] { return speech.listenCount() == 1; });
    EXPECT_EQ(speech.listenCount(), 1);
    EXPECT_FALSE(third->listening());
    EXPECT_EQ(barText(third.get()), message);
}

// The recogniser the program runs, listening to a spoken question from a microphone
// paced by the test's scheduler; each result it hands the chat is noted on the way.
class NotedRecognizer final : public SpeechRecognizer
{
public:
    // Only a reference is kept, so the real recogniser has to outlive this one.
    explicit NotedRecognizer(SpeechRecognizer &real) : _real(real) {}
    QFuture<bool> initialize(QObject *owner, ErrorHandler onError, StatusHandler onStatus) override
    {
        return _real.initialize(owner, std::move(onError), std::move(onStatus));
    }
    bool isAvailable() const override { return _real.isAvailable(); }
    bool isListening() const override { return _real.isListening(); }
    void listen(ResultHandler onResult, const ListenOptions &options) override
    {
        // The result is noted before it is passed on, so by the time the question box changes it
        // is already in the list. The handler holds this object's address, so no result may arrive
        // after it is gone.
        _real.listen(
            [this, onResult](const SpeechResult &result) {
                results.append(result);
                onResult(result);
            },
            options);
    }
    void stop() override { _real.stop(); }
    void cancel() override { _real.cancel(); }

    QList<SpeechResult> results;

private:
    SpeechRecognizer &_real;
};

class MentorDictationSpoken : public MentorChat
{
protected:
    MentorDictationSpoken()
    {
        MemoryMicrophone::Options options;
        options.pcm = spokenPcm(QStringLiteral("how should I structure practice"), 1000, 0);
        // Paced by the test's scheduler: sound arrives only when the test moves the time on.
        auto microphone = std::make_unique<MemoryMicrophone>(timers, options);
        recognizer = std::make_unique<PocketsphinxSpeechRecognizer>(std::move(microphone));
        noted = std::make_unique<NotedRecognizer>(*recognizer);
        // The chat gets the noting wrapper, not the recogniser behind it, or no results would be
        // recorded.
        registry.addExternal<SpeechRecognizer>(*noted);
    }

    // First in the list so that it is destroyed last, after the recogniser that owns the
    // microphone running on it.
    ManualScheduler timers;
    std::unique_ptr<PocketsphinxSpeechRecognizer> recognizer;
    std::unique_ptr<NotedRecognizer> noted;
};

TEST_F(MentorDictationSpoken, ASpokenQuestionReachesTheBoxPartlyThenWhole)
{
    addArcher();
    auto screen = chat();
    QStringList shown; // each text the question box showed, in order
    // Connected before the microphone is clicked, so even the first partial text is caught.
    QObject::connect(screen->findChild<ChatInput *>(), &QPlainTextEdit::textChanged, screen.get(),
            [&] { shown.append(screen->inputText()); });
    clickOn(screen->micButton());
    ASSERT_TRUE(waitUntil([&] { return screen->listening(); }));

    // The question, then the microphone's silence until the pause ends the run; the
    // decoder keeps up with the microphone.
    for (int ms = 0; ms < 12000 && screen->listening(); ms += 50) {
        timers.advance(50);
        // The scheduler's time jumps, while decoding takes real time. Without this wait all the
        // sound could be delivered before the first of it was decoded.
        ASSERT_TRUE(waitUntil([&] { return recognizer->audioInFlight() == 0; }));
    }
    ASSERT_TRUE(waitUntil([&] { return !screen->listening(); }));

    const QList<SpeechResult> &results = noted->results;
    // One partial and one final result at the least, or the checks on the first and last would
    // look at the same entry.
    ASSERT_GE(results.size(), 2);
    EXPECT_EQ(results.first().kind, SpeechResultKind::partial);
    EXPECT_TRUE(results.last().isFinal());
    // Every result reached the box as it came; the box keeps the final text, which
    // shares a word with what was said. Nothing went to the coach.
    EXPECT_TRUE(shown.contains(results.first().words));
    EXPECT_EQ(screen->inputText(), results.last().words);
    const QStringList said = QStringLiteral("how should i structure practice").split(QLatin1Char(' '));
    // Empty parts are skipped so that an empty final text gives no words at all and fails the
    // check below.
    const QStringList heard = results.last().words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // One common word is enough, because the decoder may mishear the others and the exact wording
    // is not what is tested.
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const QString &word) { return said.contains(word); }))
        << results.last().words.toStdString();
    EXPECT_TRUE(coach.calls.isEmpty());
}

} // namespace

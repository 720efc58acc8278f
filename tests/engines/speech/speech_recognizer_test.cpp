#include "common/spoken_recording.h"
#include "common/test_support.h"
#include "frame/manual_scheduler.h"
#include "platform/audio/memory_microphone.h"
#include "platform/speech/pocketsphinx_speech_recognizer.h"
#include "platform/speech/scripted_speech_recognizer.h"
#include "platform/speech/speech_resampler.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

// Builds 16-bit little-endian samples at 44,100 Hz, two bytes each, with a peak of 10000 to stay
// well inside the qint16 range.
QByteArray tone(double hz, int samples)
{
    QByteArray out(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(std::lround(10000 * std::sin(2 * std::numbers::pi * hz * i / 44100))), out.data() + 2 * i);
    return out;
}

// Skips the first `from` samples so a filter's start-up does not weigh on the level. `from` must
// be smaller than the sample count, as the divisor is their difference.
double rms(const std::vector<int16_t> &samples, std::size_t from)
{
    double sum = 0;
    for (std::size_t i = from; i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(samples.size() - from));
}

// `chunk` counts bytes, not samples, and must be positive. One resampler serves all the pieces, so
// a sample cut in half or filter history can carry over from one push to the next.
std::vector<int16_t> resampleInChunks(const QByteArray &pcm, int chunk)
{
    SpeechResampler resampler;
    std::vector<int16_t> out;
    for (qsizetype at = 0; at < pcm.size(); at += chunk) {
        const std::vector<int16_t> part = resampler.push(pcm.mid(at, chunk));
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

} // namespace

TEST(DrillSpeechResampler, KeepsSpeechBandDropsWhatWouldFoldBackAndIgnoresChunking)
{
    const QByteArray speech = tone(1000, 44100);
    const std::vector<int16_t> whole = resampleInChunks(speech, int(speech.size()));
    // One second in, one second out, less the filter's look-ahead.
    EXPECT_NEAR(double(whole.size()), 16000, 20);
    // A sine with peak 10000 has an RMS of 10000 / √2, about 7071, so speech must pass at nearly
    // full level. For the 12 kHz tone below, 30 dB is a factor of 10^(30/20) = 31.6, which puts
    // the limit near 224.
    EXPECT_NEAR(rms(whole, 100), 10000 / std::sqrt(2.0), 150);
    // Odd chunk sizes split samples; the output does not change.
    EXPECT_EQ(resampleInChunks(speech, 4411), whole);
    EXPECT_EQ(resampleInChunks(speech, 3), whole);

    // 12 kHz would alias to 4 kHz at 16,000 Hz: at least 30 dB down.
    EXPECT_LT(rms(resampleInChunks(tone(12000, 44100), 4410), 100), 10000 / std::sqrt(2.0) / 31.6);
}

namespace {

// The real recogniser listening to a memory microphone paced by the test's scheduler.
class DrillSpeechRecognizer : public ::testing::Test
{
protected:
    struct Heard
    {
        QList<SpeechResult> results;
        QStringList statuses;
        QStringList errors;
    };

    // Replaces any earlier recogniser and waits for initialising to finish, whether it worked or
    // not. A failure stays in the future and is thrown only when a test asks for the result.
    void start(const QByteArray &pcm, SpeechModel model = SpeechModel::installed())
    {
        MemoryMicrophone::Options options;
        options.pcm = pcm;
        auto microphone = std::make_unique<MemoryMicrophone>(timers, options);
        recognizer = std::make_unique<PocketsphinxSpeechRecognizer>(std::move(microphone), model);
        initialized = recognizer->initialize(&owner, [this](const SpeechError &e) { heard.errors.append(e.message); },
                                             [this](const QString &status) { heard.statuses.append(status); });
        ASSERT_TRUE(waitUntil([this] { return initialized.isFinished(); }));
    }

    void listen(ListenOptions options)
    {
        recognizer->listen([this](const SpeechResult &result) { heard.results.append(result); }, options);
    }

    // Plays `ms` of the microphone; after each step the decoder has taken what it gave
    // and its answers are in, however slowly it runs.
    void play(int ms)
    {
        // Time moves in 50 ms steps, so `ms` is in effect rounded up to a multiple of 50.
        // Advancing in one jump would let audio pile up ahead of the decoder and make the outcome
        // depend on its speed.
        for (int t = 0; t < ms; t += 50) {
            timers.advance(50);
            ASSERT_TRUE(waitUntil([this] { return recognizer->audioInFlight() == 0; }));
        }
    }

    // Looks for `done` anywhere in the record, so a status left from an earlier run would satisfy
    // it at once. Clear `heard` before starting another run.
    bool waitForDone() { return waitUntil([this] { return heard.statuses.contains(SpeechStatus::done); }); }

    // Offers the command words together with narration sentences, so the recogniser has something
    // other than a command to match when narration is heard.
    static ListenOptions commands()
    {
        ListenOptions options;
        options.mode = ListenMode::confirmation;
        // The drills' commands beside some narration that the microphone may pick up.
        options.commands = {QStringLiteral("pause stop wait hold on continue resume go next skip back previous repeat again")};
        options.vocabulary = {QStringLiteral("Stand tall with your feet shoulder width apart."),
                              QStringLiteral("Take a slow breath in through your nose and let your shoulders drop.")};
        return options;
    }

    // Declared before the recogniser and so destroyed after it, because the microphone the
    // recogniser owns is built on this scheduler.
    ManualScheduler timers;
    QObject owner;
    std::unique_ptr<PocketsphinxSpeechRecognizer> recognizer;
    QFuture<bool> initialized;
    Heard heard;
};

} // namespace

// Gives each command a new recogniser and an empty record. Only the last result has to match,
// since earlier guesses may differ.
TEST_F(DrillSpeechRecognizer, HearsEachSpokenCommand)
{
    for (const QString command : {"pause", "next", "back", "repeat", "continue"}) {
        SCOPED_TRACE(command.toStdString());
        heard = {};
        start(spokenPcm(command, 1500, 1500));
        ASSERT_TRUE(initialized.result());
        listen(commands());
        play(3500);
        ASSERT_TRUE(waitForDone());
        ASSERT_FALSE(heard.results.isEmpty());
        EXPECT_EQ(heard.results.last().words.toStdString(), command.toStdString());
        EXPECT_TRUE(heard.results.last().isFinal());
        EXPECT_FALSE(recognizer->isListening());
    }
}

TEST_F(DrillSpeechRecognizer, SilenceEndsTheRunAfterThePauseTime)
{
    // The recording is longer than the time played, so the run ends because of the pause limit and
    // not because the audio ran out. It must still be open at 3900 ms and closed by 4200 ms.
    start(silencePcm(6000));
    listen(commands());
    play(3900);
    EXPECT_TRUE(recognizer->isListening());
    EXPECT_EQ(heard.statuses, QStringList{SpeechStatus::listening});
    play(300);
    ASSERT_TRUE(waitForDone());
    EXPECT_TRUE(heard.results.isEmpty());
    EXPECT_EQ(heard.statuses, (QStringList{SpeechStatus::listening, SpeechStatus::notListening, SpeechStatus::done}));
    EXPECT_FALSE(recognizer->isListening());
}

TEST_F(DrillSpeechRecognizer, StopGivesWhatWasHeardAndCancelGivesNothing)
{
    start(spokenPcm(QStringLiteral("stand tall with your feet"), 200, 0) + silencePcm(200));
    listen(commands());
    play(1200);
    // Stopping after 1200 ms comes before the pause limit, so the final result is owed to stop()
    // alone. Only the first two words are compared, since the phrase may be cut short.
    recognizer->stop();
    ASSERT_TRUE(waitForDone());
    ASSERT_FALSE(heard.results.isEmpty());
    EXPECT_TRUE(heard.results.last().isFinal());
    EXPECT_EQ(heard.results.last().words.section(QLatin1Char(' '), 0, 1).toStdString(), "stand tall");

    heard = {};
    listen(commands());
    play(1200);
    recognizer->cancel();
    ASSERT_TRUE(waitForDone());
    // Partial results may arrive before the cancel; what must not appear is a final one.
    EXPECT_TRUE(std::none_of(heard.results.begin(), heard.results.end(), [](const SpeechResult &r) { return r.isFinal(); }));
}

// Two phrases separated by a gap shorter than the pause limit must form one run: an intermediate
// result may close a stretch, but just one final result ends it.
TEST_F(DrillSpeechRecognizer, DictationGathersStretchesUntilThePause)
{
    start(silencePcm(1500) + spokenPcm(QStringLiteral("hold the bow"), 0, 1200) + spokenPcm(QStringLiteral("check your anchor"), 0, 0));
    ListenOptions options; // dictation with partial results
    listen(options);
    play(12000);
    ASSERT_TRUE(waitForDone());
    ASSERT_GE(heard.results.size(), 3);
    EXPECT_EQ(heard.results.first().kind, SpeechResultKind::partial);
    EXPECT_TRUE(std::any_of(heard.results.begin(), heard.results.end(),
                            [](const SpeechResult &r) { return r.kind == SpeechResultKind::intermediate; }));
    // The final result carries both stretches, as the last intermediate one did plus more.
    const SpeechResult last = heard.results.last();
    EXPECT_TRUE(last.isFinal());
    // Six words are spoken. Asking for four tolerates a misheard word or two, yet needs more than
    // the first phrase's three.
    EXPECT_GE(last.words.split(QLatin1Char(' ')).size(), 4);
    EXPECT_EQ(std::count_if(heard.results.begin(), heard.results.end(), [](const SpeechResult &r) { return r.isFinal(); }), 1);
}

TEST_F(DrillSpeechRecognizer, ModelThatCannotLoadFailsInitialisingAndListenRefuses)
{
    SpeechModel missing = SpeechModel::installed();
    missing.acousticModel = QStringLiteral("/nonexistent/en-us");
    start(silencePcm(100), missing);
    // The future finished with an exception inside start(), and waitForFinished() rethrows it
    // here. A later listen must also throw instead of starting a run without a model.
    EXPECT_THROW(initialized.waitForFinished(), SpeechRecognizerError);
    EXPECT_FALSE(recognizer->isAvailable());
    EXPECT_THROW(listen(commands()), SpeechRecognizerError);
}

TEST(DrillSpeechScripted, RunsEndByPauseFinalStopAndCancelWithStatuses)
{
    ManualScheduler timers;
    ScriptedSpeechRecognizer speech(timers);
    QList<SpeechResult> results;
    QStringList statuses;
    auto owner = std::make_unique<QObject>();
    ASSERT_TRUE(speech.initialize(owner.get(), nullptr, [&](const QString &s) { statuses.append(s); }).result());
    const auto listen = [&] { speech.listen([&](const SpeechResult &r) { results.append(r); }, ListenOptions{}); };

    listen();
    EXPECT_THROW(listen(), SpeechRecognizerError); // one run at a time
    timers.advance(3999);
    EXPECT_TRUE(speech.isListening());
    timers.advance(1);
    EXPECT_FALSE(speech.isListening());
    EXPECT_EQ(statuses, (QStringList{SpeechStatus::listening, SpeechStatus::notListening, SpeechStatus::done}));

    // A partial result keeps the run open; stop turns it into a final one.
    listen();
    speech.hear(QStringLiteral("pause"), SpeechResultKind::partial);
    timers.advance(3000);
    EXPECT_TRUE(speech.isListening());
    speech.stop();
    // The two results are the partial and the final made from it by stop().
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[1], (SpeechResult{QStringLiteral("pause"), SpeechResultKind::final}));

    listen();
    speech.hear(QStringLiteral("next"), SpeechResultKind::partial);
    speech.cancel();
    // Cancelling adds no final result; the third entry is just the partial "next".
    EXPECT_EQ(results.size(), 3);

    // Handlers go silent with their owner.
    listen();
    owner.reset();
    speech.hear(QStringLiteral("back"), SpeechResultKind::final);
    EXPECT_EQ(results.size(), 3);
    // The final result still ends the run although nobody receives it, so no pause timer is left
    // behind.
    EXPECT_EQ(timers.active(), 0u);
}

// The three refusals differ: an unavailable recogniser finishes with false, a failed one throws
// through the future, and a refused listen throws at the call itself.
TEST(DrillSpeechScripted, RefusesAndFailsAsScripted)
{
    ManualScheduler timers;
    ScriptedSpeechRecognizer unusable(timers, {.available = false});
    QObject owner;
    EXPECT_FALSE(unusable.initialize(&owner, nullptr, nullptr).result());

    ScriptedSpeechRecognizer broken(timers, {.failInitialize = true});
    EXPECT_THROW(broken.initialize(&owner, nullptr, nullptr).waitForFinished(), SpeechRecognizerError);

    ScriptedSpeechRecognizer speech(timers, {.refuseListens = 1});
    QStringList errors;
    speech.initialize(&owner, [&](const SpeechError &e) { errors.append(e.message); }, nullptr).waitForFinished();
    // refuseListens counts down, so with 1 the first call throws and the next starts normally.
    EXPECT_THROW(speech.listen(nullptr, {}), SpeechRecognizerError);
    speech.listen(nullptr, {});
    // A failure during a run reports its message, ends the run and releases its timer.
    speech.fail(QStringLiteral("audio lost"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("audio lost")});
    EXPECT_FALSE(speech.isListening());
    EXPECT_EQ(timers.active(), 0u);
}

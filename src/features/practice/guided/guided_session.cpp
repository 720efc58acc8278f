/*
 * Drives a drill as a chain of single-shot timers and audio callbacks. `go` begins a card: it
 * raises the generation, starts the one-second clock and the narration, and the card ends once the
 * countdown is at zero and the reading is done. Pausing halts the clock but keeps the generation,
 * so the same card can carry on. Speech runs beside this as a loop of short listening sessions
 * whose results end in the same control methods as the buttons. Timers go through `later`, which
 * lets `dispose` cancel whatever is still pending.
 */
#include "features/practice/guided/guided_session.h"

#include "data/input_memory.h"
#include "data/practice/mental_routines.h"
#include "platform/speech/speech_recognizer.h"
#include "support/future_then.h"
#include "support/timer_scheduler.h"

#include <QtMath>

namespace {

const QString narrationKey = QStringLiteral("guided.narration");
const QString voiceKeyField = QStringLiteral("guided.voice");
const QString introHeardKey = QStringLiteral("guided.introHeard");

constexpr int clockMs = 1000;
constexpr int silentStepMs = 200;
constexpr int readingGraceMs = 2000;
constexpr int introGapMs = 600;
constexpr int resumeGapMs = 150;
constexpr int phraseDisposeMs = 1000;
constexpr int relistenAfterStatusMs = 400;
constexpr int relistenAfterErrorMs = 1000;
constexpr int partialDebounceMs = 450;

// Counts the pieces between single blanks, so an empty text counts as one word and the reading
// times below stay above zero.
int wordCount(const QString &text)
{
    return int(text.split(QLatin1Char(' ')).size());
}

QString clipPath(const QString &text)
{
    return voiceClipAsset(text);
}

// The narration the microphone may pick up besides the card: the fixed phrases.
QString phraseEcho()
{
    QStringList texts;
    for (const QString &key : {QStringLiteral("paused"), QStringLiteral("resumed"), QStringLiteral("intro")})
        texts.append(guidedPhraseText(key));
    return texts.join(QLatin1Char(' '));
}

} // namespace

const QString GuidedSession::notAvailableMessage = QStringLiteral("Voice control is not available on this device.");
const QString GuidedSession::permissionMessage =
    QStringLiteral("Voice control could not use the microphone. Check that Quivora may use it in your system's "
                   "privacy or sound settings.");
const QString GuidedSession::noMicrophoneMessage =
    QStringLiteral("No microphone found, so voice control is off. Connect a microphone and turn voice control on "
                   "again.");

GuidedSession::GuidedSession(QList<GuidedCard> cards, Services services, QObject *parent)
    : QObject(parent), _cards(std::move(cards)), _services(services)
{
    // Both switches are remembered between sessions and count as on until the user has stored a
    // choice.
    _narrate = InputMemory::instance().getBool(narrationKey).value_or(true);
    _voiceControl = InputMemory::instance().getBool(voiceKeyField).value_or(true);
}

GuidedSession::~GuidedSession()
{
    dispose();
}

// Rounds up to whole seconds: 20 words give 20 / 2.6 = 7.7, so 8 seconds.
int GuidedSession::readingEstimate(const GuidedCard &card)
{
    return int(std::ceil(wordCount(card.text) / 2.6));
}

// Slightly slower than the spoken estimate and in milliseconds: 20 words give 8333.
int GuidedSession::silentReadingMs(const GuidedCard &card)
{
    return int(std::lround(wordCount(card.text) / 2.4 * 1000));
}

// The countdown covers reading and hold together, so it is capped at the hold. With a hold of 15,
// a countdown of 20 still shows 15 and a countdown of 6 shows 6.
int GuidedSession::silenceLeft() const
{
    if (_cards.isEmpty())
        return 0;
    return std::max(0, std::min(_countdown, card().hold()));
}

// The command phrases are not added here; `listenOnce` passes them separately in its options.
QStringList GuidedSession::listeningVocabulary()
{
    QStringList texts;
    for (const GuidedRoutine &routine : guidedDrills() + mentalRoutines()) {
        for (const GuidedCard &card : routine.cards)
            texts.append(card.text);
    }
    for (const GuidedPhrase &phrase : guidedPhrases())
        texts.append(phrase.text);
    return texts;
}

// The id is known only after `schedule` returns, so the step reads it through a shared cell to
// take itself out of `_timers`. A step whose id is also kept in a field has to zero that field
// itself, as the clock, reading and debounce steps do.
quint64 GuidedSession::later(int delayMs, std::function<void()> step)
{
    auto id = std::make_shared<quint64>(0);
    *id = _services.timers.schedule(delayMs, [this, id, step = std::move(step)] {
        _timers.erase(*id);
        step();
    });
    _timers.insert(*id);
    return *id;
}

// Zero means no timer. The id comes by reference so that the caller's field is cleared along with
// the timer and a second cancel does nothing.
void GuidedSession::cancelTimer(quint64 &id)
{
    if (id) {
        _services.timers.cancel(id);
        _timers.erase(id);
        id = 0;
    }
}

// --- starting, cards and the clock -------------------------------------------------

void GuidedSession::start()
{
    // Works once, from idle and with at least one card; the other methods rely on this, since
    // `card()` and the clamp in `go` need a non-empty list.
    if (_disposed || _phase != GuidedPhase::idle || _cards.isEmpty())
        return;
    if (_voiceControl && _narrate && !InputMemory::instance().getBool(introHeardKey).value_or(false)) {
        // Stored before the phrase plays, so an introduction that fails or is cut short is not
        // offered again.
        InputMemory::instance().setBool(introHeardKey, true);
        _phase = GuidedPhase::narrating;
        emit changed();
        const qint64 length = say(QStringLiteral("intro"));
        // If the phrase cannot be played, its length is 0 and the first card follows after the gap
        // alone.
        later(int(length) + introGapMs, [this] {
            // The user may have acted during the introduction. Skipping ahead has already started
            // a card, and after a pause it is `resume` that starts the first one.
            if (!_disposed && _index == 0 && _phase == GuidedPhase::narrating && !_cardStarted)
                go(0);
        });
    } else {
        go(0);
    }
    if (_voiceControl)
        startListening();
}

void GuidedSession::go(int index)
{
    // Raised before anything else, so steps left over from the previous card find themselves stale
    // even if they still run.
    ++_generation;
    cancelClock();
    cancelTimer(_readingTimer);
    stopNarrationAudio();
    // The clamp makes going back from the first card restart that card.
    _index = std::clamp(index, 0, int(_cards.size()) - 1);
    _narrationDone = false;
    _cardStarted = true;
    // A first estimate, used until the clip's length is known: a hold of 15 and 20 words give 15 +
    // 8 = 23 seconds.
    _countdownTotal = _countdown = card().hold() + readingEstimate(card());
    _phase = GuidedPhase::narrating;
    emit changed();
    const quint64 generation = _generation;
    startClock(generation);
    narrateCard(generation);
}

// One shot at a time: `tick` arms the next second itself. Cancelling first keeps two clocks from
// counting the same card down at double speed.
void GuidedSession::startClock(quint64 generation)
{
    cancelClock();
    _clock = later(clockMs, [this, generation] {
        _clock = 0;
        tick(generation);
    });
}

// Returning without a new `startClock` ends the chain; `resume` or `go` starts it again.
void GuidedSession::tick(quint64 generation)
{
    if (stale(generation) || _phase == GuidedPhase::paused || _phase == GuidedPhase::done)
        return;
    if (_countdown > 0)
        --_countdown;
    // Both conditions are needed. If the countdown runs out during the reading, it stays at 0 and
    // the card waits for the narration to end.
    if (_countdown < 1 && _narrationDone) {
        advance();
        return;
    }
    emit changed();
    startClock(generation);
}

void GuidedSession::cancelClock()
{
    cancelTimer(_clock);
}

// Reached from the clock or from the end of a reading, whichever completes the card. After the
// last card no new clock is armed, so the drill rests in `done`.
void GuidedSession::advance()
{
    if (isLast()) {
        _phase = GuidedPhase::done;
        emit changed();
        return;
    }
    go(_index + 1);
}

// --- narration ---------------------------------------------------------------------

void GuidedSession::narrateCard(quint64 generation)
{
    // Without narration the card still takes its reading time, and the countdown keeps the
    // estimate made in `go`.
    if (!_narrate) {
        readSilently(generation, silentReadingMs(card()));
        return;
    }
    AudioEngine &audio = _services.audio;
    qint64 length = 0;
    try {
        if (!audio.isInitialized())
            audio.initialize();
        const AudioEngine::Clip clip = audio.load(clipPath(card().text));
        QObject::disconnect(_finishedSubscription);
        // Connected before `play`, so the end of even a very short clip is noticed. The engine
        // signals for other clips too, such as the fixed phrases, hence the comparison with this
        // one.
        _finishedSubscription = connect(&audio, &AudioEngine::allInstancesFinished, this, [this, clip, generation](AudioEngine::Clip finished) {
            if (finished != clip)
                return;
            QObject::disconnect(_finishedSubscription);
            // The signal and the fallback timer each switch the other off, so one reading is
            // finished once.
            cancelTimer(_readingTimer);
            narrationFinished(generation);
        });
        _narrationClip = clip;
        _narrationHandle = audio.play(clip);
        length = audio.lengthMs(clip);
    } catch (const AudioEngineError &) {
        // A failure at any step above lands here: the half-prepared clip is released and the card
        // goes on as a silent reading instead of stopping the drill.
        QObject::disconnect(_finishedSubscription);
        if (_narrationClip) {
            try {
                audio.dispose(*_narrationClip);
            } catch (const AudioEngineError &) {
            }
        }
        _narrationClip.reset();
        _narrationHandle.reset();
        readSilently(generation, silentReadingMs(card()));
        return;
    }
    // Count the real length from now on: seconds already ticked stay counted.
    const int total = int(std::ceil(double(length) / 1000.0)) + card().hold();
    // Shifts the countdown by the error of the estimate. With 23 estimated, a hold of 15 and a
    // clip of 9400 ms, the total is 10 + 15 = 25, so a countdown of 23 becomes 25.
    _countdown = std::max(0, _countdown + (total - _countdownTotal));
    _countdownTotal = total;
    emit changed();
    awaitReading(generation, length);
}

void GuidedSession::awaitReading(quint64 generation, qint64 lengthMs)
{
    // A reading whose end never comes ends its length and two seconds later, unless paused.
    _readingTimer = later(int(lengthMs) + readingGraceMs, [this, generation, lengthMs] {
        _readingTimer = 0;
        if (stale(generation))
            return;
        // A paused clip cannot finish, so the whole wait starts over rather than ending the
        // reading under the pause.
        if (_phase == GuidedPhase::paused) {
            awaitReading(generation, lengthMs);
            return;
        }
        QObject::disconnect(_finishedSubscription);
        narrationFinished(generation);
    });
}

// Counts in short steps because a pause can then simply leave the remainder untouched. 8333 ms
// take 42 steps, about 8.4 seconds.
void GuidedSession::readSilently(quint64 generation, int leftMs)
{
    if (stale(generation))
        return;
    if (leftMs <= 0) {
        narrationFinished(generation);
        return;
    }
    _readingTimer = later(silentStepMs, [this, generation, leftMs] {
        _readingTimer = 0;
        readSilently(generation, _phase == GuidedPhase::paused ? leftMs : leftMs - silentStepMs);
    });
}

void GuidedSession::narrationFinished(quint64 generation)
{
    if (stale(generation))
        return;
    _narrationDone = true;
    // The reading can end while paused, for instance just as the pause is made. Clearing the flag
    // makes `resume` go to the waiting phase and not try to unpause a finished clip.
    if (_phase == GuidedPhase::paused) {
        _pausedInNarration = false;
        return;
    }
    _phase = GuidedPhase::waiting;
    // With time left the running clock finishes the card; with none left it moves on here, and the
    // clock is cancelled first so that it cannot advance a second time.
    if (_countdown > 0) {
        emit changed();
    } else {
        cancelClock();
        advance();
    }
}

void GuidedSession::stopNarrationAudio()
{
    // Disconnected before stopping, so whatever the engine reports about the stopped clip cannot
    // count as a finished reading.
    QObject::disconnect(_finishedSubscription);
    AudioEngine &audio = _services.audio;
    try {
        if (_narrationHandle)
            audio.stop(*_narrationHandle);
        if (_narrationClip)
            audio.dispose(*_narrationClip);
    } catch (const AudioEngineError &) {
        // A clip that cannot be stopped is over for the session all the same.
    }
    _narrationHandle.reset();
    _narrationClip.reset();
}

// Plays a fixed phrase and returns its length in milliseconds, or 0 when narration is off or the
// engine fails. Callers use the length to wait for the phrase, so 0 means carry on at once.
qint64 GuidedSession::say(const QString &key)
{
    if (!_narrate)
        return 0;
    AudioEngine &audio = _services.audio;
    try {
        if (!audio.isInitialized())
            audio.initialize();
        const AudioEngine::Clip clip = audio.load(clipPath(guidedPhraseText(key)));
        const qint64 length = audio.lengthMs(clip);
        audio.play(clip);
        // The phrase plays on whatever happens to the card; its clip goes a second after.
        _phraseClips.insert(clip);
        later(int(length) + phraseDisposeMs, [this, clip] { disposePhrase(clip); });
        return length;
    } catch (const AudioEngineError &) {
        return 0;
    }
}

void GuidedSession::disposePhrase(AudioEngine::Clip clip)
{
    // Erasing from the set claims the clip: the timer and `dispose` may both ask for it, but it is
    // released once.
    if (_phraseClips.erase(clip) == 0)
        return;
    try {
        _services.audio.dispose(clip);
    } catch (const AudioEngineError &) {
    }
}

// --- controls ------------------------------------------------------------------------

void GuidedSession::pause(bool quiet)
{
    if (_disposed || (_phase != GuidedPhase::narrating && _phase != GuidedPhase::waiting))
        return;
    // Must be read before the phase is overwritten, because `resume` uses it to choose between
    // continuing the clip and continuing the countdown.
    _pausedInNarration = _phase == GuidedPhase::narrating;
    // The reading timer is left running on purpose; its steps check for the paused phase
    // themselves.
    cancelClock();
    if (_narrationHandle) {
        try {
            _services.audio.pause(*_narrationHandle);
        } catch (const AudioEngineError &) {
        }
    }
    _phase = GuidedPhase::paused;
    emit changed();
    if (!quiet)
        say(QStringLiteral("paused"));
}

void GuidedSession::resume(bool quiet)
{
    if (_disposed || _phase != GuidedPhase::paused)
        return;
    // The phase stays `paused` while the "resumed" phrase plays. If the user jumps to another card
    // meanwhile, the generation differs and `carryOn` does nothing; after two resumes in a row,
    // the second finds the phase already changed.
    const quint64 generation = _generation;
    const auto carryOn = [this, generation] {
        if (stale(generation) || _phase != GuidedPhase::paused)
            return;
        // Paused during the introduction: no card has begun yet, so begin the first.
        if (!_cardStarted) {
            go(0);
            return;
        }
        if (_pausedInNarration && _narrationHandle) {
            _phase = GuidedPhase::narrating;
            try {
                _services.audio.unpause(*_narrationHandle);
            } catch (const AudioEngineError &) {
            }
        } else {
            _phase = _narrationDone ? GuidedPhase::waiting : GuidedPhase::narrating;
        }
        emit changed();
        startClock(generation);
    };
    const qint64 length = quiet ? 0 : say(QStringLiteral("resumed"));
    if (length > 0)
        later(int(length) + resumeGapMs, carryOn);
    else
        carryOn();
}

void GuidedSession::togglePause()
{
    if (_phase == GuidedPhase::paused)
        resume();
    else
        pause();
}

void GuidedSession::next()
{
    if (_disposed || _phase == GuidedPhase::idle)
        return;
    // Skipping the last card ends the drill. It does the clean-up that `go` would otherwise do,
    // since no new card follows to replace the old one's timers and audio.
    if (isLast()) {
        ++_generation;
        cancelClock();
        cancelTimer(_readingTimer);
        stopNarrationAudio();
        _phase = GuidedPhase::done;
        emit changed();
        return;
    }
    go(_index + 1);
}

void GuidedSession::back()
{
    if (_disposed || _phase == GuidedPhase::idle)
        return;
    // Also works once the drill is done: the index still points at the last card, so this returns
    // to the one before it.
    go(_index - 1);
}

void GuidedSession::repeat()
{
    if (_disposed || _phase == GuidedPhase::idle)
        return;
    go(_index);
}

void GuidedSession::setNarration(bool on)
{
    _narrate = on;
    InputMemory::instance().setBool(narrationKey, on);
    if (_disposed)
        return;
    // Switching off during a reading restarts the card as a silent one with its full time; during
    // the introduction this begins the first card. Switching on takes effect with the next card or
    // phrase.
    if (!on && _phase == GuidedPhase::narrating) {
        go(_index);
        return;
    }
    if (!on)
        stopNarrationAudio();
    emit changed();
}

void GuidedSession::setVoiceControl(bool on)
{
    _voiceControl = on;
    InputMemory::instance().setBool(voiceKeyField, on);
    _voiceError.reset();
    if (_disposed)
        return;
    if (!on) {
        _listening = false;
        cancelTimer(_debounce);
        // `_voiceControl` is already false here, so the status that follows the stop does not
        // schedule another listening session.
        _services.speech.stop();
    } else if (_phase != GuidedPhase::idle) {
        // Before the drill starts nothing is opened, because `start` begins listening itself.
        startListening();
    }
    emit changed();
}

void GuidedSession::dispose()
{
    if (_disposed)
        return;
    // Set before anything is torn down, so callbacks triggered by the stopping and cancelling
    // below find the session over. A second call, such as the destructor's after an explicit one,
    // returns at once.
    _disposed = true;
    ++_generation;
    QObject::disconnect(_finishedSubscription);
    stopNarrationAudio();
    for (const quint64 id : _timers)
        _services.timers.cancel(id);
    _timers.clear();
    // Loops over a copy because `disposePhrase` erases from the set.
    for (const AudioEngine::Clip clip : std::set<AudioEngine::Clip>(_phraseClips))
        disposePhrase(clip);
    _clock = _readingTimer = _debounce = 0;
    if (_listening || _services.speech.isListening())
        _services.speech.cancel();
    _listening = false;
}

// --- voice commands ------------------------------------------------------------------

void GuidedSession::voiceOff(const QString &message)
{
    _voiceError = message;
    _voiceControl = false; // this session only: the stored switch keeps its value
    _listening = false;
    emit changed();
}

void GuidedSession::startListening()
{
    if (_disposed || !_voiceControl)
        return;
    // The recogniser is initialised until it has once reported ready; its two handlers then serve
    // the later listening sessions too.
    if (_speechReady) {
        listenOnce();
        return;
    }
    QFuture<bool> ready;
    try {
        ready = _services.speech.initialize(
            this,
            [this](const SpeechError &) {
                _listening = false;
                if (_voiceControl && !_disposed)
                    later(relistenAfterErrorMs, [this] { listenOnce(); });
            },
            [this](const QString &status) {
                // A listening session ends by itself after silence or a stop, so this is what
                // keeps voice control going. If both statuses arrive, two tries are scheduled, and
                // the guards in `listenOnce` drop the one that finds listening under way.
                if ((status == SpeechStatus::done || status == SpeechStatus::notListening) && _voiceControl && !_disposed) {
                    _listening = false;
                    later(relistenAfterStatusMs, [this] { listenOnce(); });
                }
            });
    } catch (...) {
        voiceOff(notAvailableMessage);
        return;
    }
    const auto answered = [this](QFuture<bool> finished) {
        if (_disposed || !_voiceControl)
            return;
        // Checked before `result()`, which would throw the stored exception again.
        if (exceptionOf(finished)) {
            voiceOff(notAvailableMessage);
            return;
        }
        _speechReady = finished.result();
        if (!_speechReady) {
            voiceOff(permissionMessage);
            return;
        }
        listenOnce();
    };
    // An answer that is already there is handled at once; otherwise it is handled when the future
    // finishes.
    if (ready.isFinished())
        answered(ready);
    else
        whenFinished(this, ready, answered);
}

void GuidedSession::listenOnce()
{
    if (_disposed || !_voiceControl || !_speechReady || _services.speech.isListening() || _listenBusy)
        return;
    // Set before `changed` is emitted, so a slot that reacts to the signal cannot open a second
    // session while this one is being started.
    _listenBusy = true;
    _listening = true;
    emit changed();
    ListenOptions options;
    options.mode = ListenMode::confirmation;
    options.vocabulary = listeningVocabulary();
    options.commands = guidedCommandPhrases();
    options.partialResults = true;
    options.pauseForMs = 4000;
    options.listenForMs = 300000;
    try {
        _services.speech.listen([this](const SpeechResult &result) { heardResult(result); }, options);
    } catch (const NoMicrophoneSpeechError &) {
        // Nothing to listen with: say so now, and the drill goes on without voice.
        _listenBusy = false;
        voiceOff(noMicrophoneMessage);
        return;
    } catch (const SpeechRecognizerError &) {
        // Unlike a missing microphone, other recogniser errors leave voice control switched on.
        _listening = false;
    }
    _listenBusy = false;
}

void GuidedSession::heardResult(const SpeechResult &result)
{
    if (_disposed)
        return;
    _heard = result.words;
    // The card and the fixed phrases are joined because either may be coming from the loudspeaker
    // while the user talks.
    const QString echo = (_cards.isEmpty() ? QString() : card().text) + QLatin1Char(' ') + phraseEcho();
    const std::optional<GuidedCommand> command = commandHeard(_heard, echo);
    // A newer result replaces a command still waiting. If "go" grows into "go back" within the
    // delay, the pending resume is dropped and only back is carried out.
    cancelTimer(_debounce);
    if (command) {
        const QString words = _heard;
        const GuidedCommand what = *command;
        _debounce = later(result.isFinal() ? 0 : partialDebounceMs, [this, words, what] {
            _debounce = 0;
            // A partial result and the final one often carry the same words; comparing them keeps
            // one spoken "next" from skipping two cards.
            if (_disposed || words == _lastApplied)
                return;
            _lastApplied = words;
            switch (what) {
            case GuidedCommand::pause: pause(); break;
            case GuidedCommand::resume: resume(); break;
            case GuidedCommand::next: next(); break;
            case GuidedCommand::back: back(); break;
            case GuidedCommand::repeat: repeat(); break;
            }
            // Ends this utterance so that its words do not grow further; listening starts again
            // when the recogniser reports that it is done.
            _services.speech.stop();
        });
    } else if (result.isFinal()) {
        // A final result without a command forgets the last words, so the same command can be
        // given again afterwards.
        _lastApplied.clear();
    }
    emit changed();
}

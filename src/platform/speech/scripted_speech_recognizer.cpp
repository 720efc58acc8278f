/*
 * Imitates speech recognition without any audio: calls to `hear` and `fail` take the microphone's
 * place, and the scheduler supplies the silence that ends a run. `initialize` has to succeed
 * before `listen` can open a run; results, errors and statuses then go to the stored handlers
 * while the owner lives. `stop`, `cancel`, a final result and the pause timer close a run through
 * `endRun`, whereas `fail` closes it by itself. `_pauseTimer` holds the one pending timer, 0
 * meaning none.
 */
#include "platform/speech/scripted_speech_recognizer.h"

#include "support/future_then.h"
#include "support/timer_scheduler.h"

ScriptedSpeechRecognizer::ScriptedSpeechRecognizer(TimerScheduler &timers, Options options, QObject *parent)
    : SpeechRecognizer(parent), _timers(timers), _options(options)
{
}

ScriptedSpeechRecognizer::~ScriptedSpeechRecognizer()
{
    // The scheduled callback captures `this`, so it must not outlive the recogniser.
    if (_pauseTimer)
        _timers.cancel(_pauseTimer);
}

QFuture<bool> ScriptedSpeechRecognizer::initialize(QObject *owner, ErrorHandler onError, StatusHandler onStatus)
{
    ++_initializeCount;
    _owner = owner;
    _onError = std::move(onError);
    _onStatus = std::move(onStatus);
    if (_options.failInitialize)
        return failedFuture<bool>(std::make_exception_ptr(SpeechRecognizerError("The speech model could not be loaded.")));
    _initialized = true;
    QPromise<bool> promise;
    promise.start();
    promise.addResult(_options.available);
    promise.finish();
    return promise.future();
}

void ScriptedSpeechRecognizer::listen(ResultHandler onResult, const ListenOptions &options)
{
    ++_listenCount;
    _lastOptions = options;
    if (!_initialized)
        throw SpeechRecognizerError("Speech recognition is not initialised.");
    if (_listening)
        throw SpeechRecognizerError("Speech recognition is already listening.");
    if (_options.noMicrophone)
        throw NoMicrophoneSpeechError("No microphone is available.");
    // Counts down with each refusal: at 2, two calls throw here and the third opens a run.
    if (_options.refuseListens > 0) {
        --_options.refuseListens;
        throw SpeechRecognizerError("The microphone refused.");
    }
    _listening = true;
    _onResult = std::move(onResult);
    _pendingWords.clear();
    armPause();
    report(SpeechStatus::listening);
}

void ScriptedSpeechRecognizer::stop()
{
    ++_stopCount;
    if (_listening)
        endRun(true);
}

void ScriptedSpeechRecognizer::cancel()
{
    ++_cancelCount;
    if (_listening)
        endRun(false);
}

void ScriptedSpeechRecognizer::hear(const QString &words, SpeechResultKind kind)
{
    if (!_listening)
        return;
    // New words replace the pending ones rather than adding to them; a final result clears them,
    // so `endRun` has nothing left to deliver again.
    _pendingWords = kind == SpeechResultKind::final ? QString() : words;
    armPause();
    if (_owner && _onResult)
        _onResult({words, kind});
    if (kind == SpeechResultKind::final && _listening)
        endRun(false);
}

void ScriptedSpeechRecognizer::fail(const QString &message)
{
    if (!_listening)
        return;
    _listening = false;
    if (_pauseTimer)
        _timers.cancel(std::exchange(_pauseTimer, 0));
    if (_owner && _onError)
        _onError(SpeechError{message, false});
}

void ScriptedSpeechRecognizer::armPause()
{
    if (_pauseTimer)
        _timers.cancel(_pauseTimer);
    const int pauseFor = _lastOptions ? _lastOptions->pauseForMs : 4000;
    _pauseTimer = _timers.schedule(pauseFor, [this] {
        // This timer has fired, so its id is dropped before `endRun` could cancel it.
        _pauseTimer = 0;
        if (_listening)
            endRun(true);
    });
}

void ScriptedSpeechRecognizer::endRun(bool withResult)
{
    // Closed before the handlers are called, so that one of them can open the next run from its
    // callback.
    _listening = false;
    if (_pauseTimer)
        _timers.cancel(std::exchange(_pauseTimer, 0));
    const QString words = std::exchange(_pendingWords, QString());
    if (withResult && !words.isEmpty() && _owner && _onResult)
        _onResult({words, SpeechResultKind::final});
    report(SpeechStatus::notListening);
    // Skipped when a handler has already opened a new run, which "done" would seem to end.
    if (!_listening)
        report(SpeechStatus::done);
}

void ScriptedSpeechRecognizer::report(const QString &status)
{
    if (_owner && _onStatus)
        _onStatus(status);
}

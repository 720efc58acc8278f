#pragma once

#include "platform/speech/speech_recognizer.h"

#include <QList>
#include <QPointer>

#include <optional>

class TimerScheduler;

struct ScriptedSpeechOptions
{
    bool available = true;       // what initialising answers
    bool failInitialize = false; // initialising fails (the model cannot load)
    int refuseListens = 0;       // listen requests refused before one succeeds
    bool noMicrophone = false;   // every listen request finds no microphone
};

// A recogniser that hears what the test says it hears, on the test's scheduler: a run
// ends by itself after its pause time-out without results, with a final result, or
// with `stop`/`cancel`, reporting "notListening" and "done" as the real one does.
class ScriptedSpeechRecognizer final : public SpeechRecognizer
{
    Q_OBJECT
public:
    using Options = ScriptedSpeechOptions;

    explicit ScriptedSpeechRecognizer(TimerScheduler &timers, Options options = {}, QObject *parent = nullptr);
    ~ScriptedSpeechRecognizer() override;

    QFuture<bool> initialize(QObject *owner, ErrorHandler onError, StatusHandler onStatus) override;
    bool isAvailable() const override { return _initialized && _options.available; }
    bool isListening() const override { return _listening; }
    void listen(ResultHandler onResult, const ListenOptions &options) override;
    void stop() override;
    void cancel() override;

    // The open run hears `words`; a final result ends the run.
    void hear(const QString &words, SpeechResultKind kind);
    // The open run fails with `message`.
    void fail(const QString &message);

    Options &options() { return _options; }
    int initializeCount() const { return _initializeCount; }
    int listenCount() const { return _listenCount; }
    int stopCount() const { return _stopCount; }
    int cancelCount() const { return _cancelCount; }
    std::optional<ListenOptions> lastOptions() const { return _lastOptions; }

private:
    void armPause();
    void endRun(bool withResult);
    void report(const QString &status);

    TimerScheduler &_timers;
    Options _options;
    QPointer<QObject> _owner;
    ErrorHandler _onError;
    StatusHandler _onStatus;
    ResultHandler _onResult;
    bool _initialized = false;
    bool _listening = false;
    QString _pendingWords; // the last words that no final result has carried yet
    quint64 _pauseTimer = 0;
    int _initializeCount = 0;
    int _listenCount = 0;
    int _stopCount = 0;
    int _cancelCount = 0;
    std::optional<ListenOptions> _lastOptions;
};

#pragma once

#include "data/practice/guided_drills.h"
#include "features/practice/guided/guided_command.h"
#include "platform/audio/audio_engine.h"

#include <QObject>

#include <functional>
#include <optional>
#include <set>

class SpeechRecognizer;
class TimerScheduler;
struct SpeechResult;

// The phases of a guided drill: not started, a card (or the introduction) being read,
// the silent countdown after the reading, paused, past the last card.
enum class GuidedPhase { idle, narrating, waiting, paused, done };

// Runs one voice-guided drill: reads each card from its clip, holds a silent
// countdown, moves on by itself and follows the buttons and spoken commands. One per
// player; everything runs on the UI thread. Every pending step remembers the
// generation it started in and does nothing once a jump or `dispose` changed it.
class GuidedSession : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        AudioEngine &audio;
        SpeechRecognizer &speech;
        TimerScheduler &timers;
    };

    static const QString notAvailableMessage;
    static const QString permissionMessage;
    static const QString noMicrophoneMessage;

    GuidedSession(QList<GuidedCard> cards, Services services, QObject *parent = nullptr);
    ~GuidedSession() override;

    void start();
    void pause(bool quiet = false);
    void resume(bool quiet = false);
    void togglePause();
    void next();
    void back();
    void repeat();
    void setNarration(bool on);
    void setVoiceControl(bool on);
    void dispose();

    // The words the recogniser listens for: every built-in spoken text and the commands.
    static QStringList listeningVocabulary();

    const QList<GuidedCard> &cards() const { return _cards; }
    int index() const { return _index; }
    GuidedPhase phase() const { return _phase; }
    int countdown() const { return _countdown; }
    int countdownTotal() const { return _countdownTotal; }
    bool narrate() const { return _narrate; }
    bool voiceControl() const { return _voiceControl; }
    bool listening() const { return _listening; }
    std::optional<QString> voiceError() const { return _voiceError; }
    QString heard() const { return _heard; }
    const GuidedCard &card() const { return _cards[_index]; }
    bool isLast() const { return _index >= _cards.size() - 1; }
    int silenceLeft() const;
    bool disposed() const { return _disposed; }

    // Seconds of reading a text aloud is estimated to take, and its silent reading time.
    static int readingEstimate(const GuidedCard &card);
    static int silentReadingMs(const GuidedCard &card);

signals:
    void changed();

private:
    void go(int index);
    void narrateCard(quint64 generation);
    void readSilently(quint64 generation, int leftMs);
    void awaitReading(quint64 generation, qint64 lengthMs);
    void narrationFinished(quint64 generation);
    void startClock(quint64 generation);
    void tick(quint64 generation);
    qint64 say(const QString &key);
    void disposePhrase(AudioEngine::Clip clip);
    void advance();
    void stopNarrationAudio();
    void cancelClock();
    void startListening();
    void listenOnce();
    void heardResult(const SpeechResult &result);
    void voiceOff(const QString &message);
    bool stale(quint64 generation) const { return _disposed || generation != _generation; }
    quint64 later(int delayMs, std::function<void()> step);
    void cancelTimer(quint64 &id);

    QList<GuidedCard> _cards;
    Services _services;
    int _index = 0;
    GuidedPhase _phase = GuidedPhase::idle;
    int _countdown = 0;
    int _countdownTotal = 1;
    bool _narrationDone = false;
    bool _narrate = true;
    bool _voiceControl = true;
    bool _disposed = false;
    bool _pausedInNarration = false;
    bool _cardStarted = false; // a card has begun (the introduction is not one)
    std::optional<AudioEngine::Clip> _narrationClip;
    std::optional<AudioEngine::Handle> _narrationHandle;
    QMetaObject::Connection _finishedSubscription;
    quint64 _clock = 0;
    quint64 _readingTimer = 0;
    quint64 _generation = 0;
    bool _speechReady = false;
    bool _listening = false;
    std::optional<QString> _voiceError;
    QString _heard;
    quint64 _debounce = 0;
    QString _lastApplied;
    bool _listenBusy = false;
    std::set<quint64> _timers; // every step scheduled and not yet run
    std::set<AudioEngine::Clip> _phraseClips; // fixed phrases not yet disposed
};

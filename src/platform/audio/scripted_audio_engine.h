#pragma once

#include "platform/audio/audio_engine.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <map>

class TimerScheduler;

// An audio engine that plays nothing, on the test's scheduler: a clip's length comes
// from the MP3 file under `root` (or `lengths`), and each played instance finishes
// when its length has passed unpaused, unless end events are off.
class ScriptedAudioEngine final : public AudioEngine
{
    Q_OBJECT
public:
    struct Options
    {
        QString root = {};               // folder the asset paths are read under
        QHash<QString, qint64> lengths = {}; // asset path → length, read before the files
        QSet<QString> missing = {};      // asset paths that fail to load
        bool failInitialize = false;
        bool endEvents = true;           // instances report their end
    };

    ScriptedAudioEngine(TimerScheduler &timers, Options options, QObject *parent = nullptr);
    ~ScriptedAudioEngine() override;

    bool isInitialized() const override { return _initialized; }
    void initialize() override;
    Clip load(const QString &assetPath) override;
    qint64 lengthMs(Clip clip) const override;
    Handle play(Clip clip) override;
    void pause(Handle handle) override;
    void unpause(Handle handle) override;
    void stop(Handle handle) override;
    void dispose(Clip clip) override;

    Options &options() { return _options; }
    QStringList played() const { return _played; }   // asset paths in order of play
    int loadedCount() const { return int(_clips.size()); }
    int playingCount() const;

private:
    struct Instance
    {
        Clip clip = 0;
        qint64 leftMs = 0;
        quint64 timer = 0;
        bool paused = false;
    };
    void run(Handle handle);
    void finish(Handle handle);

    TimerScheduler &_timers;
    Options _options;
    bool _initialized = false;
    std::map<Clip, std::pair<QString, qint64>> _clips; // path and length
    std::map<Handle, Instance> _instances;
    QStringList _played;
    quint64 _next = 1;
};

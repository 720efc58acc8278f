/*
 * Imitates playback by counting down time on the scheduler. play() stores an instance with the
 * clip's length, and run() schedules one step at a time until the length is used up and finish()
 * removes the instance. The step's callback looks its handle up with at(), which throws for a
 * missing one, so whatever else erases an instance must cancel its timer first. initialize() has
 * to succeed before load().
 */
#include "platform/audio/scripted_audio_engine.h"

#include "support/timer_scheduler.h"

#include <QDir>
#include <QFile>

namespace {
// Lengths round up to whole steps: 250 ms goes to 150, 50 and −50, so the end comes after 300 ms.
// A clip of length zero ends after one step, not inside play().
constexpr int stepMs = 100;
}

ScriptedAudioEngine::ScriptedAudioEngine(TimerScheduler &timers, Options options, QObject *parent)
    : AudioEngine(parent), _timers(timers), _options(std::move(options))
{
}

ScriptedAudioEngine::~ScriptedAudioEngine()
{
    // Pending callbacks hold this object's address, and the scheduler is only referenced here, so
    // it may live on.
    for (auto &[handle, instance] : _instances) {
        if (instance.timer)
            _timers.cancel(instance.timer);
    }
}

void ScriptedAudioEngine::initialize()
{
    if (_options.failInitialize)
        throw AudioEngineError("No audio output device.");
    _initialized = true;
}

AudioEngine::Clip ScriptedAudioEngine::load(const QString &assetPath)
{
    if (!_initialized)
        throw AudioEngineError("The audio engine is not initialised.");
    // Tested before the set lengths, so a path listed in both fails to load.
    if (_options.missing.contains(assetPath))
        throw AudioEngineError("The clip is missing.");
    // A path without a set length gives −1 and is read from its file; a negative set length has
    // the same effect.
    qint64 length = _options.lengths.value(assetPath, -1);
    if (length < 0) {
        QFile file(QDir(_options.root).filePath(assetPath));
        if (!file.open(QIODevice::ReadOnly))
            throw AudioEngineError("The clip is missing.");
        const std::optional<qint64> read = mp3LengthMs(file.readAll());
        if (!read)
            throw AudioEngineError("The clip cannot be read.");
        length = *read;
    }
    const Clip clip = _next++;
    _clips[clip] = {assetPath, length};
    return clip;
}

qint64 ScriptedAudioEngine::lengthMs(Clip clip) const
{
    const auto it = _clips.find(clip);
    if (it == _clips.end())
        throw AudioEngineError("Unknown clip.");
    return it->second.second;
}

AudioEngine::Handle ScriptedAudioEngine::play(Clip clip)
{
    const auto it = _clips.find(clip);
    if (it == _clips.end())
        throw AudioEngineError("Unknown clip.");
    const Handle handle = _next++;
    _instances[handle] = Instance{clip, it->second.second, 0, false};
    _played.append(it->second.first);
    run(handle);
    return handle;
}

void ScriptedAudioEngine::run(Handle handle)
{
    Instance &instance = _instances.at(handle);
    // Without end events no timer runs, and the instance stays in the map until stop() or
    // dispose().
    if (!_options.endEvents)
        return;
    instance.timer = _timers.schedule(stepMs, [this, handle] {
        Instance &playing = _instances.at(handle);
        // This timer has fired, so its id is cleared before anything could try to cancel it.
        playing.timer = 0;
        playing.leftMs -= stepMs;
        if (playing.leftMs <= 0)
            finish(handle);
        else
            run(handle);
    });
}

void ScriptedAudioEngine::finish(Handle handle)
{
    const Clip clip = _instances.at(handle).clip;
    _instances.erase(handle);
    for (const auto &[other, instance] : _instances) {
        if (instance.clip == clip)
            return;
    }
    emit allInstancesFinished(clip);
}

void ScriptedAudioEngine::pause(Handle handle)
{
    const auto it = _instances.find(handle);
    if (it == _instances.end() || it->second.paused)
        return;
    it->second.paused = true;
    // The step under way is dropped, not counted in part: paused 250 ms into a 1,000 ms clip, the
    // instance still has 800 ms left.
    if (it->second.timer) {
        _timers.cancel(it->second.timer);
        it->second.timer = 0;
    }
}

void ScriptedAudioEngine::unpause(Handle handle)
{
    const auto it = _instances.find(handle);
    // A running instance is left alone, as a second run() would start another chain of timers and
    // count down twice as fast.
    if (it == _instances.end() || !it->second.paused)
        return;
    it->second.paused = false;
    run(handle);
}

void ScriptedAudioEngine::stop(Handle handle)
{
    const auto it = _instances.find(handle);
    if (it == _instances.end())
        return;
    if (it->second.timer)
        _timers.cancel(it->second.timer);
    _instances.erase(it);
}

void ScriptedAudioEngine::dispose(Clip clip)
{
    for (auto it = _instances.begin(); it != _instances.end();) {
        if (it->second.clip == clip) {
            if (it->second.timer)
                _timers.cancel(it->second.timer);
            // erase() returns the following entry; the erased iterator could no longer be
            // advanced.
            it = _instances.erase(it);
        } else {
            ++it;
        }
    }
    _clips.erase(clip);
}

int ScriptedAudioEngine::playingCount() const
{
    // Paused instances count too, since they stay in the map.
    return int(_instances.size());
}

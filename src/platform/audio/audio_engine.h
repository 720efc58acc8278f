#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The audio engine cannot start, or a clip cannot be loaded or played.
class AudioEngineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Plays short clips shipped beside the program (the drills' voice clips), one process-
// wide instance. Everything runs on the UI thread; failures throw AudioEngineError.
class AudioEngine : public QObject
{
    Q_OBJECT
public:
    using Clip = quint64;
    using Handle = quint64;

    using QObject::QObject;

    virtual bool isInitialized() const = 0;
    virtual void initialize() = 0;
    // Loads the clip at `assetPath`, relative to the program's folder ("assets/voice/…").
    virtual Clip load(const QString &assetPath) = 0;
    // The clip's length in milliseconds.
    virtual qint64 lengthMs(Clip clip) const = 0;
    virtual Handle play(Clip clip) = 0;
    virtual void pause(Handle handle) = 0;
    virtual void unpause(Handle handle) = 0;
    virtual void stop(Handle handle) = 0;
    // Stops every instance of the clip and forgets it.
    virtual void dispose(Clip clip) = 0;

signals:
    // Every playing instance of `clip` has finished (or failed while playing).
    void allInstancesFinished(AudioEngine::Clip clip);
};

// The length of an MP3 file in milliseconds, from its frame headers (an ID3v2 tag in
// front is skipped); none when no frame is found.
std::optional<qint64> mp3LengthMs(const QByteArray &bytes);

// The system's audio output over Qt Multimedia; clips are read under `assetRoot`
// (the program's folder when empty).
std::unique_ptr<AudioEngine> makeSystemAudioEngine(const QString &assetRoot = {}, QObject *parent = nullptr);

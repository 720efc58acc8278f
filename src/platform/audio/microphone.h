#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// One input device as the platform lists it.
struct AudioInputDevice
{
    QString id;
    QString label;
    bool operator==(const AudioInputDevice &) const = default;
};

// Which capture path a stream asks for where the platform offers a choice.
enum class MicrophoneSource { unprocessed, standard };

// The recorder refused to start, or failed while recording.
class MicrophoneError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The program's audio recorder: 16-bit signed little-endian mono PCM at 44,100 Hz,
// either streamed as bytes (`bytes`) or written to a WAV file with a peak level in
// dBFS every 50 ms (`amplitude`). Automatic gain, echo cancellation and noise
// suppression stay off. Everything runs on the UI thread.
class Microphone : public QObject
{
    Q_OBJECT
public:
    static constexpr int sampleRate = 44100;
    static constexpr int bitRate = 128000;
    static constexpr int amplitudeIntervalMs = 50;

    using QObject::QObject;

    virtual bool hasPermission() = 0;
    // Throws MicrophoneError when the list cannot be read.
    virtual QList<AudioInputDevice> devices() = 0;
    // Starts a byte stream; throws MicrophoneError when it cannot.
    virtual void startStream(const std::optional<AudioInputDevice> &device, MicrophoneSource source) = 0;
    // Starts recording into a WAV file at `path`; throws MicrophoneError when it cannot.
    virtual void startFile(const QString &path, const std::optional<AudioInputDevice> &device) = 0;
    // Stops whatever runs; the path of a file recording, or none. Throws MicrophoneError on a failed stop.
    virtual std::optional<QString> stop() = 0;
    // Stops without reading anything; a file recording's file is removed.
    virtual void dispose() = 0;

signals:
    void bytes(const QByteArray &chunk);
    void amplitude(double dbfs);
};

// The system's microphone over Qt Multimedia.
std::unique_ptr<Microphone> makeSystemMicrophone(QObject *parent = nullptr);

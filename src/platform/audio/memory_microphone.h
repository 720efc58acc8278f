#pragma once

#include "platform/audio/microphone.h"
#include "platform/audio/pcm_converter.h"

#include <functional>
#include <optional>

class TimerScheduler;

// A microphone that plays back a recording held in memory: `chunkBytes` bytes (odd
// sizes too) every `paceMs` from the scheduler, then silence. It can refuse the
// permission, the stream (a number of times), the file or the device list, and
// can lose the file's path. File recordings are written at the stop.
class MemoryMicrophone final : public Microphone
{
public:
    struct Options
    {
        QByteArray pcm; // 16-bit little-endian mono samples at 44,100 Hz
        int chunkBytes = 4410;
        int paceMs = 50;
        bool permission = true;
        int refuseStreams = 0; // stream starts refused before one succeeds
        bool refuseFile = false;
        bool noPath = false;
        bool refuseDevices = false;
        bool failStop = false;
        std::optional<QByteArray> fileBytes; // written in place of a file recording
        QList<AudioInputDevice> devices;
    };

    MemoryMicrophone(TimerScheduler &timers, Options options, QObject *parent = nullptr);
    ~MemoryMicrophone() override;

    bool hasPermission() override { return _options.permission; }
    QList<AudioInputDevice> devices() override;
    void startStream(const std::optional<AudioInputDevice> &device, MicrophoneSource source) override;
    void startFile(const QString &path, const std::optional<AudioInputDevice> &device) override;
    std::optional<QString> stop() override;
    void dispose() override;

    Options &options() { return _options; }
    bool running() const { return _running; }
    bool disposed() const { return _disposed; }
    std::optional<AudioInputDevice> lastDevice() const { return _device; }
    QList<MicrophoneSource> streamAttempts() const { return _attempts; }
    QString filePath() const { return _path; }
    qint64 sentBytes() const { return _offset; }

private:
    void begin(const std::optional<AudioInputDevice> &device);
    void schedule();
    void deliver();

    TimerScheduler &_timers;
    Options _options;
    bool _running = false;
    bool _disposed = false;
    bool _fileMode = false;
    QString _path;
    QByteArray _written;
    QByteArray _meterPending;
    qint64 _offset = 0;
    quint64 _timer = 0;
    PeakMeter _meter;
    std::optional<AudioInputDevice> _device;
    QList<MicrophoneSource> _attempts;
};

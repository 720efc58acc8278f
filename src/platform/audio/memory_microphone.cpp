/*
 * Replays a PCM buffer in timed chunks as if it were being recorded. Both start methods go through
 * begin, which resets the position and meter and schedules the first deliver; deliver then re-arms
 * the timer while running. Stream mode emits the raw bytes, whereas file mode collects them, emits
 * peak levels and leaves the writing to stop.
 */
#include "platform/audio/memory_microphone.h"

#include "platform/audio/wav_writer.h"
#include "support/timer_scheduler.h"

#include <QFile>
#include <QtEndian>

MemoryMicrophone::MemoryMicrophone(TimerScheduler &timers, Options options, QObject *parent)
    : Microphone(parent), _timers(timers), _options(std::move(options))
{
}

MemoryMicrophone::~MemoryMicrophone()
{
    // The pending callback captures this, so it must not outlive the object.
    if (_timer)
        _timers.cancel(_timer);
}

QList<AudioInputDevice> MemoryMicrophone::devices()
{
    if (_options.refuseDevices)
        throw MicrophoneError("The device list is not available.");
    return _options.devices;
}

void MemoryMicrophone::startStream(const std::optional<AudioInputDevice> &device, MicrophoneSource source)
{
    // Recorded before the refusal, so refused attempts are listed too. With refuseStreams at 2,
    // two starts throw and the third runs.
    _attempts.append(source);
    if (_options.refuseStreams > 0) {
        --_options.refuseStreams;
        throw MicrophoneError("The stream was refused.");
    }
    _fileMode = false;
    begin(device);
}

void MemoryMicrophone::startFile(const QString &path, const std::optional<AudioInputDevice> &device)
{
    if (_options.refuseFile)
        throw MicrophoneError("The file recording was refused.");
    _fileMode = true;
    _path = path;
    _written.clear();
    begin(device);
}

void MemoryMicrophone::begin(const std::optional<AudioInputDevice> &device)
{
    _device = device;
    _running = true;
    _offset = 0;
    _meter = PeakMeter();
    _meterPending.clear();
    schedule();
}

void MemoryMicrophone::schedule()
{
    _timer = _timers.schedule(_options.paceMs, [this] {
        // Cleared before delivering, so that a nonzero _timer afterwards means a slot has
        // restarted the recording.
        _timer = 0;
        deliver();
    });
}

void MemoryMicrophone::deliver()
{
    if (!_running)
        return;
    QByteArray chunk = _options.pcm.mid(_offset, _options.chunkBytes);
    // With 1000 bytes left and chunks of 4410, 3410 zero bytes are added; past the end the whole
    // chunk is silence. The offset counts that silence as well.
    if (chunk.size() < _options.chunkBytes)
        chunk.append(QByteArray(_options.chunkBytes - chunk.size(), '\0')); // silence after the recording
    _offset += chunk.size();
    if (!_fileMode) {
        emit bytes(chunk);
    } else {
        _written.append(chunk);
        // An odd chunk can split a sample, so the spare byte waits for the next one. With chunks
        // of 5, the first reads 4 bytes and keeps 1, and the second reads all 6.
        const QByteArray whole = _meterPending + chunk;
        const qsizetype even = whole.size() / 2 * 2;
        _meterPending = whole.mid(even);
        // Levels are gathered before any is emitted, because a slot may restart the recording and
        // reset the meter.
        std::vector<double> levels;
        for (qsizetype i = 0; i < even; i += 2) {
            if (const std::optional<double> level = _meter.add(qFromLittleEndian<qint16>(whole.constData() + i)))
                levels.push_back(*level);
        }
        for (double level : levels) {
            emit amplitude(level);
            if (!_running)
                return;
        }
    }
    // A slot may have stopped the recording, or restarted it with a timer of its own; a second
    // timer would double the pace.
    if (_running && !_timer)
        schedule();
}

std::optional<QString> MemoryMicrophone::stop()
{
    const bool wasRunning = _running;
    _running = false;
    if (_timer) {
        _timers.cancel(_timer);
        _timer = 0;
    }
    // Thrown after the timer is cancelled, so delivery has ended even when the stop fails.
    if (_options.failStop)
        throw MicrophoneError("The recorder failed while stopping.");
    // Stopping a stream, or stopping twice, yields no path.
    if (!wasRunning || !_fileMode)
        return std::nullopt;
    _fileMode = false;
    if (_options.noPath)
        return std::nullopt;
    QFile file(_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;
    if (_options.fileBytes) {
        file.write(*_options.fileBytes);
        return _path;
    }
    // The header needs the total byte count, which is known only now.
    file.write(WavWriter::header(_written.size(), sampleRate, 1));
    file.write(_written);
    return _path;
}

void MemoryMicrophone::dispose()
{
    _disposed = true;
    _running = false;
    if (_timer) {
        _timers.cancel(_timer);
        _timer = 0;
    }
}

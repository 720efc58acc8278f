#pragma once

#include "features/chrono/capture/mic_session.h"
#include "platform/audio/microphone.h"
#include "platform/audio/pcm_converter.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// One live recording: the recorder's byte stream stored as 16-bit samples, with the
// peak level of every 50 ms computed on the way in. Never stores more than 180 s.
class LiveCapture
{
public:
    static constexpr int sampleRate = 44100;
    static constexpr int levelBlock = 2205;
    static constexpr int64_t sampleCap = 7938000;
    static constexpr int64_t initialCapacity = 1323000;
    static constexpr double floorDb = -90.0;

    explicit LiveCapture(Microphone &recorder);
    ~LiveCapture();
    LiveCapture(const LiveCapture &) = delete;
    LiveCapture &operator=(const LiveCapture &) = delete;

    // Starts the stream (unprocessed source, then once the standard one); throws
    // MicrophoneError with the recorder's error when both fail.
    void start(const std::optional<AudioInputDevice> &device, std::function<void(double)> onLevel);
    // The samples stored so far, not copied.
    std::span<const int16_t> snapshot() const { return {_buffer.data(), std::size_t(_count)}; }
    // Stops the stream and the recorder; a copy of the stored samples.
    std::vector<int16_t> stop();
    const std::vector<double> &levels() const { return _levels; }

    void onBytes(const QByteArray &chunk);
    std::size_t capacity() const { return _buffer.size(); }

private:
    Microphone &_recorder;
    MicSession _session;
    std::vector<int16_t> _buffer;
    int64_t _count = 0;
    std::optional<char> _pending;
    QMetaObject::Connection _subscription;
    std::function<void(double)> _onLevel;
    PeakMeter _meter; // the 50 ms blocks run on across chunks
    std::vector<double> _levels;
};

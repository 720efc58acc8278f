#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// Turns what an input device really delivers (any rate, channel count and sample
// format) into 16-bit mono at 44,100 Hz, so that every time measured on the
// recording holds whatever the device granted. Streaming: chunks may split frames.
class PcmConverter
{
public:
    enum class Format { uint8, int16, int32, float32 };

    PcmConverter(int rate, int channels, Format format);

    // Signed 16-bit little-endian mono bytes at 44,100 Hz for the next chunk.
    QByteArray convert(const QByteArray &chunk);
    bool passThrough() const { return _rate == 44100 && _channels == 1 && _format == Format::int16; }

private:
    double frameValue(const char *frame) const;

    int _rate;
    int _channels;
    Format _format;
    int _bytesPerSample;
    QByteArray _pending;  // a partial frame from the last chunk
    double _position = 0; // next output position, in input frames from `_previous`
    double _previous = 0; // the last input frame of the last chunk
    bool _started = false;
};

// The peak level of every 50 ms (2,205 samples) of 16-bit samples in dBFS, floored
// at −90; a block runs on across chunks.
class PeakMeter
{
public:
    static constexpr int blockSamples = 2205;
    static double dbfs(int peak);

    // Feeds one sample; the level when it completes a block.
    std::optional<double> add(int16_t sample);

private:
    int _peak = 0;
    int _count = 0;
};

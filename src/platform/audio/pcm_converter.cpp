/*
 * Brings device audio to one mono stream at a fixed rate and measures peaks. convert() puts the
 * bytes left over from the last chunk before the new ones, averages each whole frame to one value
 * and steps through those values at the output rate. The partial frame, the last value and the
 * position carry over to the next call, so one object serves one stream, fed in order.
 */
#include "platform/audio/pcm_converter.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

PcmConverter::PcmConverter(int rate, int channels, Format format)
    : _rate(std::max(1, rate)), _channels(std::max(1, channels)), _format(format)
{
    switch (format) {
    case Format::uint8: _bytesPerSample = 1; break;
    case Format::int16: _bytesPerSample = 2; break;
    case Format::int32:
    case Format::float32: _bytesPerSample = 4; break;
    }
}

double PcmConverter::frameValue(const char *frame) const
{
    double sum = 0;
    for (int c = 0; c < _channels; ++c) {
        const char *p = frame + c * _bytesPerSample;
        // Each format is scaled to the 16-bit range before averaging: 8-bit silence is 128, so 0
        // gives −32768 and 255 gives 32512.
        switch (_format) {
        case Format::uint8: sum += (static_cast<unsigned char>(*p) - 128) * 256.0; break;
        case Format::int16: sum += qFromLittleEndian<qint16>(p); break;
        case Format::int32: sum += qFromLittleEndian<qint32>(p) / 65536.0; break;
        case Format::float32: {
            float f;
            std::memcpy(&f, p, 4);
            sum += double(f) * 32768.0;
            break;
        }
        }
    }
    return sum / _channels;
}

QByteArray PcmConverter::convert(const QByteArray &chunk)
{
    if (passThrough())
        return chunk;
    const QByteArray data = _pending + chunk;
    const int frameBytes = _bytesPerSample * _channels;
    const qsizetype frames = data.size() / frameBytes;
    _pending = data.mid(frames * frameBytes);
    QByteArray out;
    if (frames == 0)
        return out;
    std::vector<double> in;
    in.reserve(frames + 1);
    if (_started)
        in.push_back(_previous);
    for (qsizetype i = 0; i < frames; ++i)
        in.push_back(frameValue(data.constData() + i * frameBytes));
    if (!_started) {
        _started = true;
        _position = 0;
    }
    // Linear interpolation between input frames; `_position` counts from in[0].
    const double step = double(_rate) / 44100.0;
    const double last = double(in.size() - 1);
    out.reserve(int((last - _position) / step + 2) * 2);
    // At 22,050 Hz the step is 0.5: three first frames give outputs at 0, 0.5, 1, 1.5 and 2, and
    // the 2.5 left over becomes 0.5 past the kept frame, where the next chunk goes on.
    while (_position <= last) {
        const auto i = static_cast<qsizetype>(std::floor(_position));
        const double frac = _position - double(i);
        const double v = i + 1 < qsizetype(in.size()) ? in[i] + (in[i + 1] - in[i]) * frac : in[i];
        // Float input may exceed full scale; without the clamp it would wrap round to the other
        // sign.
        const auto s = static_cast<qint16>(std::clamp(std::lround(v), -32768L, 32767L));
        char bytes[2];
        qToLittleEndian<qint16>(s, bytes);
        out.append(bytes, 2);
        _position += step;
    }
    _previous = in.back();
    _position -= last; // relative to the kept last frame
    return out;
}

double PeakMeter::dbfs(int peak)
{
    // Zero has no logarithm, so silence takes the floor directly; a peak of 16384 gives about
    // −6.02.
    const double db = peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -90.0;
    return std::max(-90.0, db);
}

std::optional<double> PeakMeter::add(int16_t sample)
{
    // Widened to int first, as the magnitude of −32768 does not fit 16 bits.
    _peak = std::max(_peak, std::abs(int(sample)));
    if (++_count < blockSamples)
        return std::nullopt;
    const double level = dbfs(_peak);
    _peak = 0;
    _count = 0;
    return level;
}

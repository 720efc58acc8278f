/*
 * Converts the sample rate with a table of filters computed once, one for each position an output
 * sample can take between two input samples. `push` joins the new bytes to what earlier chunks
 * left over, emits each output whose whole window has arrived, then discards input that later
 * windows cannot reach. Positions count from the start of the stream, so an instance serves one
 * continuous stream.
 */
#include "platform/speech/speech_resampler.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

// The cut-off is 0.45 × 160 / 441 ≈ 0.163 cycles per input sample, which is 7,200 Hz at 44,100 Hz.
SpeechResampler::SpeechResampler()
{
    // Cut-off just under the output's Nyquist frequency, in cycles per input sample.
    const double cutoff = 0.45 * ratioOut / ratioIn;
    for (int phase = 0; phase < ratioOut; ++phase) {
        const double fraction = double(phase) / ratioOut;
        double sum = 0;
        for (int i = 0; i < 2 * halfTaps; ++i) {
            const double distance = fraction - (i - halfTaps + 1);
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * distance / halfTaps);
            // At distance 0 the quotient would be 0 / 0; 2 × cutoff is its limit.
            const double sinc = std::abs(distance) < 1e-9
                                    ? 2 * cutoff
                                    : std::sin(2 * std::numbers::pi * cutoff * distance) / (std::numbers::pi * distance);
            _filters[phase][i] = float(window * sinc);
            sum += window * sinc;
        }
        for (float &h : _filters[phase])
            h = float(h / sum); // unity gain at 0 Hz
    }
}

std::vector<int16_t> SpeechResampler::push(const QByteArray &chunk)
{
    const QByteArray bytes = _pendingByte + chunk;
    // Rounds down to whole samples: of 5 bytes, 4 are read and 1 waits for the next chunk.
    const qsizetype whole = bytes.size() / 2 * 2;
    _pendingByte = bytes.mid(whole);
    for (qsizetype i = 0; i < whole; i += 2)
        _history.push_back(float(qFromLittleEndian<qint16>(bytes.constData() + i)));

    std::vector<int16_t> out;
    const qint64 available = _dropped + qint64(_history.size());
    while (true) {
        // Output 1 lies at 441 / 160: base 2, phase 121, window from input -13 to 18.
        const qint64 base = _next * ratioIn / ratioOut;
        if (base + halfTaps >= available)
            break; // the window's last sample has not come yet
        const auto &filter = _filters[std::size_t(_next * ratioIn % ratioOut)];
        float sum = 0;
        for (int i = 0; i < 2 * halfTaps; ++i) {
            const qint64 k = base - halfTaps + 1 + i;
            // Positions before the stream's start count as silence.
            if (k >= _dropped)
                sum += _history[std::size_t(k - _dropped)] * filter[std::size_t(i)];
        }
        out.push_back(int16_t(std::lround(std::clamp(sum, -32768.0f, 32767.0f))));
        ++_next;
    }
    // Keep only what the next windows still reach.
    const qint64 keepFrom = _next * ratioIn / ratioOut - halfTaps + 1;
    if (keepFrom > _dropped) {
        _history.erase(_history.begin(), _history.begin() + (keepFrom - _dropped));
        _dropped = keepFrom;
    }
    return out;
}

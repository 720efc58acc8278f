#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// Streams 16-bit mono samples from the microphone's 44,100 Hz down to the 16,000 Hz
// the recogniser's model was trained on, through a windowed-sinc low-pass so that
// nothing above 8 kHz folds back into the speech band. Chunks may split samples.
class SpeechResampler
{
public:
    static constexpr int inputRate = 44100;
    static constexpr int outputRate = 16000;

    SpeechResampler();

    // The 16 kHz samples that the next chunk of little-endian bytes completes.
    std::vector<int16_t> push(const QByteArray &chunk);

private:
    // Output sample n sits at input position n × 441 / 160: 160 phases repeat.
    static constexpr int ratioIn = 441;
    static constexpr int ratioOut = 160;
    static constexpr int halfTaps = 16;

    std::array<std::array<float, 2 * halfTaps>, ratioOut> _filters{};
    std::vector<float> _history; // input samples from `_dropped` on
    QByteArray _pendingByte;     // half a sample left over from the last chunk
    qint64 _dropped = 0;         // input samples no window reaches any more
    qint64 _next = 0;            // index of the next output sample
};

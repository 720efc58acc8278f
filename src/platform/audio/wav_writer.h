#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// Writes PCM WAV files: the recorder's file mode and test fixtures.
namespace WavWriter {

// The 44-byte header of a 16-bit PCM file holding `dataBytes` of samples.
QByteArray header(qint64 dataBytes, int sampleRate, int channels);
// A whole 16-bit file; `samples` interleaved when `channels` > 1.
QByteArray encode(const std::vector<int16_t> &samples, int sampleRate = 44100, int channels = 1);

} // namespace WavWriter

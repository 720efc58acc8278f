#include "platform/audio/audio_engine.h"

#include <array>

namespace {

// MPEG audio frame header fields by version: 0 = MPEG 2.5, 2 = MPEG 2, 3 = MPEG 1.
constexpr std::array<int, 4> baseRates{11025, 0, 22050, 44100};
// Layer III bit rates in kbit/s, by bit-rate index: MPEG 1, then MPEG 2 and 2.5.
constexpr std::array<int, 16> bitRatesV1{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<int, 16> bitRatesV2{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

qsizetype skipId3(const QByteArray &bytes)
{
    if (bytes.size() < 10 || !bytes.startsWith("ID3"))
        return 0;
    const auto b = [&](int i) { return qsizetype(quint8(bytes[i]) & 0x7f); };
    const qsizetype size = (b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9);
    const bool footer = quint8(bytes[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

} // namespace

std::optional<qint64> mp3LengthMs(const QByteArray &bytes)
{
    qsizetype at = skipId3(bytes);
    double seconds = 0;
    int frames = 0;
    while (at + 4 <= bytes.size()) {
        const quint8 h1 = quint8(bytes[at + 1]);
        const quint8 h2 = quint8(bytes[at + 2]);
        const bool sync = quint8(bytes[at]) == 0xff && (h1 & 0xe0) == 0xe0;
        const int version = (h1 >> 3) & 3;
        const int layer = (h1 >> 1) & 3;
        const int bitRateIndex = h2 >> 4;
        const int rateIndex = (h2 >> 2) & 3;
        if (!sync || version == 1 || layer != 1 || rateIndex == 3 || bitRateIndex == 0 || bitRateIndex == 15) {
            if (frames > 0)
                break; // trailing tag or garbage after the last frame
            ++at;      // look for the first frame
            continue;
        }
        const int rate = baseRates[std::size_t(version)] >> rateIndex;
        const bool v1 = version == 3;
        const int bitRate = (v1 ? bitRatesV1 : bitRatesV2)[std::size_t(bitRateIndex)] * 1000;
        const int samples = v1 ? 1152 : 576;
        const int padding = (h2 >> 1) & 1;
        const qsizetype length = qsizetype(samples / 8) * bitRate / rate + padding;
        // The first frame of a VBR/LAME file is an "Xing"/"Info" header without sound.
        const QByteArray body = bytes.mid(at + 4, 40);
        if (frames > 0 || !(body.contains("Xing") || body.contains("Info")))
            seconds += double(samples) / rate;
        ++frames;
        at += length;
    }
    if (frames == 0)
        return std::nullopt;
    return qint64(seconds * 1000 + 0.5);
}

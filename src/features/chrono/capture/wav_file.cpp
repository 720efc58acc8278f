/*
 * Walks the chunks of a RIFF file held in memory and returns at the first data chunk, averaging
 * its channels into one. The format chunk, when it comes earlier, sets the rate, channel count and
 * bit depth used for that data.
 */
#include "features/chrono/capture/wav_file.h"

#include <QtEndian>

namespace {

constexpr const char *notWave = "Not a WAVE file";

// Little-endian reads that refuse to run past the end.
struct Reader
{
    const QByteArray &bytes;

    bool has(qint64 offset, qint64 length) const { return offset >= 0 && offset + length <= bytes.size(); }
    quint32 u32(qint64 o) const
    {
        if (!has(o, 4))
            throw WavFormatError(notWave);
        return qFromLittleEndian<quint32>(bytes.constData() + o);
    }
    quint16 u16(qint64 o) const
    {
        if (!has(o, 2))
            throw WavFormatError(notWave);
        return qFromLittleEndian<quint16>(bytes.constData() + o);
    }
    bool idAt(qint64 o, const char *id) const { return has(o, 4) && bytes.mid(o, 4) == QByteArray(id, 4); }
};

} // namespace

WavFile WavFile::parse(const QByteArray &bytes)
{
    const Reader r{bytes};
    if (!r.idAt(0, "RIFF") || !r.idAt(8, "WAVE"))
        throw WavFormatError(notWave);
    int rate = 44100;
    int channels = 1;
    int bits = 16;
    const qint64 end = bytes.size();
    // The first 12 bytes are "RIFF", a size that is not consulted, and "WAVE". Each chunk then
    // starts with a 4-byte id and a 4-byte size.
    qint64 o = 12;
    while (o + 8 <= end) {
        const QByteArray id = bytes.mid(o, 4);
        const qint64 size = r.u32(o + 4);
        if (id == "fmt ") {
            if (size < 16)
                throw WavFormatError(notWave);
            channels = r.u16(o + 10);
            const quint32 declaredRate = r.u32(o + 12);
            bits = r.u16(o + 22);
            if (channels == 0 || declaredRate < 8000 || declaredRate > 192000)
                throw WavFormatError(notWave);
            rate = int(declaredRate);
        } else if (id == "data") {
            // Checked only here, so the defaults above apply when no format chunk came first.
            if (bits != 16)
                throw WavFormatError("Unsupported bit depth " + std::to_string(bits));
            const qint64 from = o + 8;
            // A declared size that runs past the file is cut to what is there: 1000 declared with
            // 100 bytes left gives 50 mono frames.
            const qint64 to = std::min(from + size, end);
            const qint64 frameBytes = qint64(channels) * 2;
            // An incomplete last frame is dropped: 11 bytes of stereo make 2 frames.
            const qint64 frames = std::max<qint64>(0, to - from) / frameBytes;
            WavFile wav;
            wav.sampleRate = rate;
            wav.samples.resize(std::size_t(frames));
            const char *p = bytes.constData() + from;
            for (qint64 f = 0; f < frames; ++f) {
                // Even 65535 channels at -32768 sum to -2147450880, which fits a 32-bit long.
                // Stereo samples 3 and -6 average to -1.
                long sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += qFromLittleEndian<qint16>(p + (f * channels + c) * 2);
                wav.samples[std::size_t(f)] = static_cast<int16_t>(sum / channels); // rounds toward zero
            }
            return wav;
        }
        // Chunks are padded to an even length, so one of size 5 advances by 14 bytes.
        o += 8 + size + (size % 2);
    }
    throw WavFormatError("WAVE file has no data chunk");
}

/*
 * Builds 16-bit PCM WAV data in memory: header() appends the fields in file order, and encode()
 * adds the samples behind them.
 */
#include "platform/audio/wav_writer.h"

#include <QtEndian>

namespace {

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}

} // namespace

QByteArray WavWriter::header(qint64 dataBytes, int sampleRate, int channels)
{
    QByteArray out;
    out.append("RIFF", 4);
    // Counts the bytes after this field: one mono second at 44,100 Hz has 88,200 data bytes, so
    // 88,236 here and 88,244 in the whole file.
    put32(out, quint32(36 + dataBytes));
    out.append("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, quint16(channels));
    put32(out, quint32(sampleRate));
    put32(out, quint32(sampleRate * channels * 2));
    put16(out, quint16(channels * 2));
    put16(out, 16);
    out.append("data", 4);
    put32(out, quint32(dataBytes));
    return out;
}

QByteArray WavWriter::encode(const std::vector<int16_t> &samples, int sampleRate, int channels)
{
    QByteArray out = header(qint64(samples.size()) * 2, sampleRate, channels);
    out.reserve(out.size() + qsizetype(samples.size()) * 2);
    // The cast keeps the bit pattern, so −1 is written as ff ff.
    for (int16_t s : samples)
        put16(out, quint16(s));
    return out;
}

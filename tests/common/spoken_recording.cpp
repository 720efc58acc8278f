/*
 * Turns text into PCM in the microphone's format: espeak-ng writes a WAV to its standard output,
 * the data chunk is cut out of it, and the samples are resampled and set between two runs of zero
 * bytes. A failed run or a WAV without samples gives an empty array.
 */
#include "common/spoken_recording.h"
#include "common/test_support.h"

#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr int microphoneRate = 44100;

// The 16-bit samples of a WAV file's data chunk, and its rate.
QByteArray wavSamples(const QByteArray &wav, int &rate)
{
    if (wav.size() < 44 || !wav.startsWith("RIFF"))
        return {};
    rate = qFromLittleEndian<qint32>(wav.constData() + 24);
    // Chunks start after the 12-byte RIFF header, each with a 4-byte id and a 4-byte size.
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        qint64 size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        if (id == "data") {
            // Streamed output leaves the size open.
            if (size == 0 || size == 0xffffffff || at + 8 + size > wav.size())
                size = wav.size() - at - 8;
            return wav.mid(at + 8, size);
        }
        // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace

QByteArray silencePcm(int ms)
{
    // Doubling last keeps the byte count even, two per sample: 300 ms gives 13230 samples, 26460
    // bytes.
    return QByteArray(qsizetype(microphoneRate) * ms / 1000 * 2, '\0');
}

QByteArray spokenPcm(const QString &text, int silenceBeforeMs, int silenceAfterMs)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us+klatt2"), QStringLiteral("-s"), QStringLiteral("150"),
                                           QStringLiteral("--stdout"), text});
    // The wait also fails when espeak-ng can't be started.
    if (!espeak.waitForFinished(waitLimitMs) || espeak.exitCode() != 0)
        return {};
    int rate = 0;
    const QByteArray samples = wavSamples(espeak.readAllStandardOutput(), rate);
    if (samples.isEmpty() || rate <= 0)
        return {};
    // Linear interpolation up to the microphone's rate.
    const qsizetype count = samples.size() / 2;
    // The index is clamped because interpolating at the end asks for one sample past the last.
    const auto at = [&](qsizetype i) { return double(qFromLittleEndian<qint16>(samples.constData() + 2 * std::min(i, count - 1))); };
    const qsizetype outCount = count * microphoneRate / rate;
    QByteArray out = silencePcm(silenceBeforeMs);
    out.reserve(out.size() + outCount * 2 + silencePcm(silenceAfterMs).size());
    for (qsizetype n = 0; n < outCount; ++n) {
        // With input at 22050 Hz, output sample 3 falls at 1.5, halfway between input samples 1
        // and 2.
        const double position = double(n) * rate / microphoneRate;
        const qsizetype i = qsizetype(position);
        const double value = at(i) + (at(i + 1) - at(i)) * (position - double(i));
        char bytes[2];
        qToLittleEndian<qint16>(qint16(std::lround(value)), bytes);
        out.append(bytes, 2);
    }
    out.append(silencePcm(silenceAfterMs));
    return out;
}

/*
 * Checks the path from sound bytes to samples: WAV bytes built by hand are parsed or refused, a
 * live capture turns microphone chunks into stored samples and peak levels, and device formats
 * become 16-bit mono at 44.1 kHz. The builders nest, with sample data and format fields going into
 * chunks and chunks into a RIFF form, so a case can bend one field and keep the rest valid. The
 * capture tests share a fixture whose microphone runs on timers advanced by hand. They set the
 * microphone's options before starting, then feed chunks directly or let the timers deliver them.
 */
#include "features/chrono/capture/live_capture.h"
#include "features/chrono/capture/wav_file.h"
#include "frame/manual_scheduler.h"
#include "platform/audio/memory_microphone.h"
#include "platform/audio/pcm_converter.h"
#include "platform/audio/wav_writer.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QByteArray pcm(const std::vector<int16_t> &samples)
{
    QByteArray out(qsizetype(samples.size()) * 2, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(samples[i], out.data() + 2 * i);
    return out;
}

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

QByteArray u16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

// A declared size lets the header disagree with the body. The pad byte after an odd body is not
// counted in the size, as RIFF requires.
QByteArray chunk(const char *id, const QByteArray &body, std::optional<quint32> declared = std::nullopt)
{
    QByteArray c = QByteArray(id, 4) + u32(declared.value_or(quint32(body.size()))) + body;
    if (body.size() % 2)
        c.append('\0');
    return c;
}

// The size cuts the finished 16-byte body: at 10 the block align and bit depth are gone and the
// byte rate is cut in half.
QByteArray fmt(int channels, quint32 rate, int bits, int size = 16)
{
    QByteArray body = u16(1) + u16(quint16(channels)) + u32(rate) + u32(rate * channels * bits / 8)
                      + u16(quint16(channels * bits / 8)) + u16(quint16(bits));
    body.resize(size);
    return chunk("fmt ", body);
}

QByteArray riff(const QByteArray &chunks, const char *form = "WAVE")
{
    return QByteArray("RIFF", 4) + u32(quint32(4 + chunks.size())) + QByteArray(form, 4) + chunks;
}

std::string parseError(const QByteArray &bytes)
{
    try {
        WavFile::parse(bytes);
    } catch (const WavFormatError &e) {
        return e.what();
    }
    // Returned when nothing was thrown, so a file that is wrongly accepted shows up as a text
    // mismatch.
    return "parsed";
}

} // namespace

TEST(ChronoScreenWav, ReadsTheLayoutsItMeets)
{
    // A chunk of another kind before "fmt ", an odd-sized chunk before "data": the pad byte is skipped.
    const QByteArray odd = riff(chunk("LIST", "abc") + fmt(1, 44100, 16) + chunk("junk", "x") +
                                chunk("data", pcm({1, -2, 300})));
    WavFile wav = WavFile::parse(odd);
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{1, -2, 300}));

    // Stereo: the channel mean, rounded toward zero.
    wav = WavFile::parse(riff(fmt(2, 48000, 16) + chunk("data", pcm({-3, 0, 5, 2, -32768, -32768}))));
    EXPECT_EQ(wav.sampleRate, 48000);
    // Truncation gives -3 / 2 = -1 and 7 / 2 = 3. The last pair sums to -65536, which does not fit
    // 16 bits, so the sum needs a wider type.
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{-1, 3, -32768}));

    // No "fmt " first: the defaults apply; a "fmt " after the data changes nothing.
    wav = WavFile::parse(riff(chunk("data", pcm({7, 8})) + fmt(2, 8000, 24)));
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{7, 8}));

    // A data chunk declared past the end is read up to the end.
    wav = WavFile::parse(riff(fmt(1, 44100, 16)) + QByteArray("data", 4) + u32(1000) + pcm({4, 5, 6}));
    // The data chunk is appended after riff() has set its size, so it also lies outside the length
    // in the RIFF header and must still be found.
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{4, 5, 6}));

    // Written fixtures read back equal.
    const std::vector<int16_t> samples{0, 1, -1, 32767, -32768, 1234};
    wav = WavFile::parse(WavWriter::encode(samples, 22050));
    EXPECT_EQ(wav.sampleRate, 22050);
    EXPECT_EQ(wav.samples, samples);
}

TEST(ChronoScreenWav, RefusesWhatItCannotRead)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::string message;
    };
    const QByteArray data = chunk("data", pcm({1, 2}));
    // Only the bit depth and the missing data chunk have messages of their own; the other faults
    // share one. The last case adds a size of 0xFFFFFFFF to an offset, which would wrap in 32 bits
    // and send the walk backwards.
    const std::vector<Case> cases{
        {"24-bit", riff(fmt(1, 44100, 24) + data), "Unsupported bit depth 24"},
        {"RIFF of another form", riff(fmt(1, 44100, 16) + data, "AVI "), "Not a WAVE file"},
        {"truncated header", riff(fmt(1, 44100, 16) + data).left(10), "Not a WAVE file"},
        {"empty", QByteArray(), "Not a WAVE file"},
        {"no data chunk", riff(fmt(1, 44100, 16)), "WAVE file has no data chunk"},
        {"10-byte fmt", riff(fmt(1, 44100, 16, 10) + data), "Not a WAVE file"},
        {"rate 0", riff(fmt(1, 0, 16) + data), "Not a WAVE file"},
        {"rate 400 kHz", riff(fmt(1, 400000, 16) + data), "Not a WAVE file"},
        {"zero channels", riff(fmt(0, 44100, 16) + data), "Not a WAVE file"},
        {"fmt cut short by the end", riff(QByteArray("fmt ", 4) + u32(16) + u16(1) + u16(1)), "Not a WAVE file"},
        {"a chunk size past 4 GiB of offsets", riff(chunk("junk", "", 0xFFFFFFFFu)), "WAVE file has no data chunk"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseError(c.bytes), c.message) << c.name;
}

namespace {

class ChronoScreenLiveCapture : public ::testing::Test
{
protected:
    // Declaration order matters: the microphone is built on the timers and the capture on the
    // microphone, and destruction runs in reverse.
    ManualScheduler timers;
    MemoryMicrophone mic{timers, {}};
    LiveCapture capture{mic};
    std::vector<double> heard;

    // Called by each test rather than during set-up, because refusals and sample data have to be
    // in the options first.
    void start() { capture.start(std::nullopt, [this](double db) { heard.push_back(db); }); }
};

} // namespace

TEST_F(ChronoScreenLiveCapture, OddChunksJoinAndLevelsRunAcrossChunks)
{
    start();
    const QByteArray bytes = pcm({100, -200, 300});
    // The cut leaves the low byte of -200 waiting for its high byte in the next chunk.
    capture.onBytes(bytes.left(3)); // one sample and a half
    EXPECT_EQ(capture.snapshot().size(), 1u);
    capture.onBytes(bytes.mid(3));
    const std::vector<int16_t> stored(capture.snapshot().begin(), capture.snapshot().end());
    EXPECT_EQ(stored, (std::vector<int16_t>{100, -200, 300}));

    // The block started in the first chunk completes in the next one.
    capture.onBytes(pcm(std::vector<int16_t>(2202, 0)));
    // 3 + 2202 samples fill exactly one block of 2205, 50 ms at 44.1 kHz. Its level is the peak,
    // 300, which arrived with the earlier chunks.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0], 20.0 * std::log10(300.0 / 32768.0), 1e-9);
}

TEST_F(ChronoScreenLiveCapture, LevelTable)
{
    start();
    capture.onBytes(pcm(std::vector<int16_t>(2205, 0)));
    std::vector<int16_t> loud(2205, 5);
    // The one full-scale sample sets the level of its block: 32768 / 32768 is 0 dB. Its magnitude
    // does not fit int16_t, so it has to be taken in a wider type.
    loud[1000] = -32768;
    const QByteArray bytes = pcm(loud);
    capture.onBytes(bytes.left(1001));
    capture.onBytes(bytes.mid(1001));
    ASSERT_EQ(heard.size(), 2u);
    // The logarithm of a zero peak is minus infinity, so silence reads as the floor of -90 dB.
    EXPECT_DOUBLE_EQ(heard[0], -90.0);
    EXPECT_DOUBLE_EQ(heard[1], 0.0);
    EXPECT_EQ(capture.levels(), heard);
}

TEST_F(ChronoScreenLiveCapture, CapDropsAWholeChunkThenTakesOneThatFits)
{
    start();
    capture.onBytes(QByteArray(7937000 * 2, '\0'));
    ASSERT_EQ(capture.snapshot().size(), 7937000u);
    EXPECT_GE(capture.capacity(), 7937000u);
    // 7939000 samples would pass the cap, so none of the 2000 is stored; the 500 that follow still
    // fit.
    capture.onBytes(QByteArray(2000 * 2, '\0'));
    EXPECT_EQ(capture.snapshot().size(), 7937000u);
    capture.onBytes(QByteArray(500 * 2, '\0'));
    EXPECT_EQ(capture.snapshot().size(), 7937500u);
}

TEST_F(ChronoScreenLiveCapture, StopBeforeAnyChunkAndTheStreamRetry)
{
    // One refusal uses up the unprocessed source and the standard one opens; two refusals leave no
    // source, and start() throws.
    mic.options().refuseStreams = 1;
    start();
    EXPECT_EQ(mic.streamAttempts(), (QList<MicrophoneSource>{MicrophoneSource::unprocessed, MicrophoneSource::standard}));
    EXPECT_TRUE(capture.stop().empty());

    MemoryMicrophone refusing(timers, {});
    refusing.options().refuseStreams = 2;
    LiveCapture failing(refusing);
    EXPECT_THROW(failing.start(std::nullopt, {}), MicrophoneError);
}

TEST_F(ChronoScreenLiveCapture, StreamsTheMemoryMicrophoneInOddChunks)
{
    std::vector<int16_t> samples(10000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(i % 3000 - 1500);
    mic.options().pcm = pcm(samples);
    // An odd size splits a sample at every other chunk border. 20000 bytes make 26 chunks, so 30
    // steps of 10 ms are enough.
    mic.options().chunkBytes = 777;
    mic.options().paceMs = 10;
    start();
    for (int i = 0; i < 30; ++i)
        timers.advance(10);
    const std::vector<int16_t> got = capture.stop();
    // The length must be asserted first, since std::equal reads that many samples from the result.
    ASSERT_GE(got.size(), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), got.begin()));
    EXPECT_FALSE(mic.running());
}

TEST(ChronoScreenPcmConverter, DeviceFormatsBecomeMono44k)
{
    // 48 kHz stereo float: one second in uneven chunks gives one second at 44.1 kHz.
    PcmConverter converter(48000, 2, PcmConverter::Format::float32);
    QByteArray in;
    for (int i = 0; i < 48000; ++i) {
        const float v = float(std::sin(i * 0.01) * 0.5);
        in.append(reinterpret_cast<const char *>(&v), 4);
        in.append(reinterpret_cast<const char *>(&v), 4);
    }
    QByteArray out;
    // 1237 bytes is not a multiple of the 8-byte frame, so part of a frame and the resampling
    // position must carry over between calls.
    for (qsizetype at = 0; at < in.size(); at += 1237)
        out += converter.convert(in.mid(at, 1237));
    EXPECT_NEAR(double(out.size() / 2), 44100.0, 2.0);
    // The value at output sample k matches the input at time k / 44100.
    const int k = 22050;
    // Output sample 22050 falls on input frame 24000. One output sample of drift would move the
    // value by more than 50 here, so a tolerance of 40 notices it.
    const double expected = std::sin(k * 48000.0 / 44100.0 * 0.01) * 0.5 * 32768.0;
    EXPECT_NEAR(qFromLittleEndian<qint16>(out.constData() + 2 * k), expected, 40.0);

    PcmConverter same(44100, 1, PcmConverter::Format::int16);
    EXPECT_EQ(same.convert(pcm({1, 2, 3})), pcm({1, 2, 3}));
}

// Frame extraction, the active window and video encoding, run against the real FFmpeg
// on clips the tests make, and against small fake programs for its failures.

#include "features/form/video/pose_overlay_export.h"
#include "features/form/video/video_encoder.h"
#include "features/form/video/video_frames.h"
#include "support/future_result.h"

#include "common/test_support.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs the real FFmpeg to make a test clip.
bool makeClip(const QString &path, const QStringList &inputAndFilters)
{
    // Arguments go to the program as a list with no shell between, so quotes and brackets in the
    // filters need no extra escaping. The output path comes last because FFmpeg applies options to
    // the file that follows them.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-y", "-loglevel", "error"} + inputAndFilters +
                     QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", path});
    // A failed start or a timeout also gives false, and the exit code is read only after the
    // process has ended. Callers assert on the result, so a test stops before working on a missing
    // clip.
    return ffmpeg.waitForFinished(waitLimitMs) && ffmpeg.exitCode() == 0;
}

// The frame number burnt into the top half of a clip as ten black or white columns.
const char *kNumberedFrames = "format=gray,geq=lum='if(lt(Y,120),255*mod(floor(N/pow(2,floor(X/32))),2),p(X,Y))'";

// Reads the number back from ten columns of 32 pixels, lowest bit at the left. Frame 51 is 32 + 16
// + 2 + 1, so the columns at x = 16, 48, 144 and 176 are white. The row must lie inside the band
// that carries the number: 60 suits a band of 120 rows, and clips with an 8-row band pass 3. The
// frame must still be 320 wide, since the columns are not rescaled.
int burntInNumber(const QString &frame, int row = 60)
{
    const QImage image = QImage(frame).convertToFormat(QImage::Format_Grayscale8);
    int n = 0;
    for (int bit = 0; bit < 10; ++bit) {
        // Sampled mid-column against half brightness, so compression blur at the column edges does
        // not flip a bit.
        if (qGray(image.pixel(16 + 32 * bit, row)) > 128)
            n |= 1 << bit;
    }
    return n;
}

// Puts a folder alone on PATH for the life of the object.
class PathOverride
{
public:
    // The old value is saved before the new one is set, as members are initialised before the body
    // runs. PATH belongs to the whole process, so makeClip and probe cannot find the real tools
    // while such an object lives.
    explicit PathOverride(const QString &path) : _saved(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", _saved); }

private:
    QByteArray _saved;
};

// Writes an executable "ffmpeg" shell script into a folder.
void writeFakeFfmpeg(const QString &folder, const QByteArray &body)
{
    QFile script(QDir(folder).filePath(QStringLiteral("ffmpeg")));
    // An ASSERT leaves only this helper, not the test that called it. Opening for writing empties
    // the file, so each case can replace the script of the one before.
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The interpreter is given by its full path because PATH holds nothing but the fake's folder
    // when the script runs.
    script.write("#!/bin/sh\n" + body);
    // Closed before it is run: the system refuses to start a program that is still open for
    // writing.
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// Returns codec, size, duration and the time of each frame as one JSON object. If ffprobe fails
// the object is empty, and the callers' checks on its contents then fail.
QJsonObject probe(const QString &video)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                              "stream=codec_name,width,height:format=duration:frame=pts_time",
                                              "-show_frames", "-of", "json", video});
    ffprobe.waitForFinished(waitLimitMs);
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

} // namespace

TEST(FormEngineActiveWindow, MotionRuleCases)
{
    // Builds n motion samples at a quiet level of 0.5, with the first at 0, then overwrites the
    // listed ones. With 25 samples for 10 s or 30 for 12 s, a sample stands for 0.4 s.
    const auto trace = [](int n, std::initializer_list<std::pair<int, double>> bursts) {
        QList<double> t(n, 0.5);
        t[0] = 0;
        for (const auto &[i, v] : bursts)
            t[i] = v;
        return t;
    };
    // The expected windows agree with taking 1.4 s before the first busy sample and 0.8 s after
    // the last, then widening to at least 4 s. In the first case samples 8 to 12 span 3.2 to 4.8
    // s, giving 1.8 to 5.6 s; that is 3.8 s long, so 0.1 s is added at each end, making 1700 to
    // 5700. At either end of the clip the window is shifted inwards, not shortened.
    const struct
    {
        const char *name;
        QList<double> samples;
        // The clip length is in microseconds, while the window below is in milliseconds.
        qint64 clipUs;
        std::optional<std::pair<qint64, qint64>> window;
    } cases[] = {
        {"one burst widened", trace(25, {{8, 3}, {9, 6}, {10, 8}, {11, 7.5}, {12, 5}}), 10'000'000, {{1700, 5700}}},
        {"two bursts, the stronger wins", trace(30, {{8, 3}, {9, 6}, {13, 7.5}, {14, 5}}), 12'000'000, {{3100, 7100}}},
        {"two quiet samples join the runs", trace(30, {{8, 3}, {9, 6}, {12, 7.5}, {13, 5}}), 12'000'000, {{1800, 6000}}},
        {"six samples of a 4 s clip", trace(6, {{3, 8}}), 4'000'000, std::nullopt},
        {"five samples", trace(5, {{3, 8}}), 10'000'000, std::nullopt},
        {"too little motion", trace(25, {{10, 1.4}}), 10'000'000, std::nullopt},
        {"no burst over a busy background", QList<double>(25, 3.0), 10'000'000, std::nullopt},
        {"a burst at the start clamps to 0", trace(25, {{1, 8}, {2, 8}}), 10'000'000, {{0, 4000}}},
        {"a burst at the very end", trace(25, {{24, 8}}), 10'000'000, {{6000, 10000}}},
        {"a short clip gains nothing", trace(11, {{8, 8}}), 4'200'000, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ActiveWindow> w = activeWindowFromMotion(c.samples, c.clipUs);
        // Stops here on a mismatch, since the lines below read c.window whenever a window was
        // found.
        ASSERT_EQ(w.has_value(), c.window.has_value());
        if (w) {
            EXPECT_EQ(w->startMs, c.window->first);
            EXPECT_EQ(w->endMs, c.window->second);
            EXPECT_EQ(w->clipUs, c.clipUs);
        }
    }
}

TEST(FormEngineVideo, ArgumentsNumbersAndRates)
{
    // As few digits as still give the same double back, with ".0" kept on whole numbers. The
    // expected FFmpeg arguments are compared as text, so this form matters.
    EXPECT_EQ(shortestNumber(10), QStringLiteral("10.0"));
    EXPECT_EQ(shortestNumber(1.0 / 30), QStringLiteral("0.03333333333333333"));
    EXPECT_EQ(shortestNumber(40 / 6.0), QStringLiteral("6.666666666666667"));
    // The rates spread 40 frames over the span and stay between 0.2 and 30 per second. A 20 s span
    // gives 2; 400 s would give 0.1 and is raised to 0.2; 1 s would give 40 and is cut to 30, a 33
    // ms interval.
    const struct
    {
        double span, rate;
        int intervalMs;
    } rates[] = {{40, 1, 1000}, {20, 2, 500}, {400, 0.2, 5000}, {1, 30, 33}, {0.3, 30, 33}, {4, 10, 100}};
    for (const auto &r : rates) {
        EXPECT_DOUBLE_EQ(frameRateForSpan(r.span), r.rate) << r.span;
        EXPECT_EQ(int(std::round(1000 / frameRateForSpan(r.span))), r.intervalMs) << r.span;
    }
    const ActiveWindow window{1700, 5700, 10'000'000};
    // The order is part of what is checked: placed before -i, -ss seeks in the input. The scale
    // filter does not enlarge narrow clips, and -2 keeps the height even, as yuv420p video needs.
    EXPECT_EQ(frameExtractionArguments("/v.mp4", window, 10, "/f/f_%03d.jpg"),
              QStringList({"-y", "-loglevel", "error", "-ss", "1.700", "-i", "/v.mp4", "-t", "4.000", "-vf",
                           "fps=10.0,scale='min(720,iw)':-2", "-frames:v", "40", "/f/f_%03d.jpg"}));

    // One second divided by the interval, held between 1 and 30: 20 ms would be 50 and becomes 30,
    // and 2 s would be 0.5 and becomes 1. A zero interval must give the upper limit rather than a
    // division by zero.
    const struct
    {
        std::chrono::microseconds interval;
        double rate;
    } overlay[] = {{100ms, 10}, {20ms, 30}, {2s, 1}, {0us, 30}};
    for (const auto &o : overlay)
        EXPECT_DOUBLE_EQ(overlayFrameRate(o.interval), o.rate);

    // A quote inside a name is written by closing the quoted text, adding an escaped quote and
    // opening it again. The last file is listed a second time without a duration, since the concat
    // reader may otherwise not honour the last one.
    EXPECT_EQ(concatListText({"/t/O'Neil/a.jpg", "/t/b.jpg"}, 10),
              QStringLiteral("file '/t/O'\\''Neil/a.jpg'\nduration 0.1\nfile '/t/b.jpg'\nduration 0.1\n"
                             "file '/t/b.jpg'\n"));
    EXPECT_EQ(encoderArguments("/l/frames.txt", "/o.mp4", 10).mid(0, 7),
              QStringList({"-y", "-loglevel", "error", "-r", "10.0", "-f", "concat"}));
}

TEST(FormEngineVideo, RealFfmpegExtractsTheWindow)
{
    const TempDataDir dir;
    const QString clip = dir.file(QStringLiteral("numbered.mp4"));
    ASSERT_TRUE(makeClip(clip, {"-f", "lavfi", "-i", "testsrc=duration=10:size=320x240:rate=30", "-vf",
                                kNumberedFrames}));
    const FrameSet set = takeResult(extractFrames(clip, ActiveWindow{1700, 5700, 10'000'000}));
    ASSERT_EQ(set.files.size(), 40);
    EXPECT_EQ(set.intervalMs, 100);
    // At 30 frames a second the window's start of 1.7 s is frame 51, and 10 pictures a second take
    // every third frame. The samples at k = 0, 13, 26 and 39 should show 51, 90, 129 and 168, give
    // or take one for rounding in the seek.
    for (int k = 0; k < 40; k += 13)
        EXPECT_NEAR(burntInNumber(set.files[k]), 51 + 3 * k, 1) << k;
    // The frames are not written under this test's own temporary folder, so the test has to remove
    // them; the caller owns what extractFrames returns.
    QDir(QFileInfo(set.files.first()).path()).removeRecursively();

    const QString whole = dir.file(QStringLiteral("whole.mp4"));
    ASSERT_TRUE(makeClip(whole, {"-f", "lavfi", "-i", "testsrc=duration=20:size=1280x720:rate=10"}));
    const FrameSet all = takeResult(extractFrames(whole, std::nullopt));
    ASSERT_EQ(all.files.size(), 40);
    // Without a window the whole clip counts: 40 frames over 20 s is 2 a second, or one every 500
    // ms.
    EXPECT_EQ(all.intervalMs, 500);
    // Scaling 1280x720 to a width of 720 gives 405 rows, which -2 turns into the even 406.
    EXPECT_EQ(QImage(all.files.first()).size(), QSize(720, 406));
    QDir(QFileInfo(all.files.first()).path()).removeRecursively();
}

TEST(FormEngineVideo, RealFfmpegFindsTheMovingBox)
{
    const TempDataDir dir;
    const QString clip = dir.file(QStringLiteral("box.mp4"));
    // The box slides 240 pixels between 3 s and 5 s and rests at x = 0 otherwise, so it also jumps
    // back at 5 s.
    ASSERT_TRUE(makeClip(clip, {"-f", "lavfi", "-i", "color=c=gray:size=320x240:rate=25:duration=12", "-f", "lavfi",
                                "-i", "color=c=white:size=60x60:rate=25:duration=12", "-filter_complex",
                                "[0][1]overlay=x='if(between(t,3,5),(t-3)*120,0)':y=90"}));
    const WindowSearch search = takeResult(findActiveWindow(clip));
    EXPECT_FALSE(search.toolMissing);
    ASSERT_TRUE(search.window);
    // Limits instead of exact times, because the motion is measured on compressed video. The
    // window must cover the whole slide and keep the minimum length of 4 s.
    EXPECT_LE(search.window->startMs, 3000);
    EXPECT_GE(search.window->endMs, 5000);
    EXPECT_GE(search.window->lengthMs(), 4000);
    EXPECT_EQ(search.window->clipUs, 12'000'000);
}

TEST(FormEngineVideo, FailingOrMissingTool)
{
    const TempDataDir dir;
    const QString video = dir.file(QStringLiteral("any.mp4"));
    // Just creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(video).open(QIODevice::WriteOnly);

    {   // No FFmpeg on PATH at all.
        // The folder is never created, so PATH points at nothing. The block restores PATH before
        // the second override below saves it.
        const PathOverride path(dir.file(QStringLiteral("empty")));
        EXPECT_FALSE(ffmpegPath());
        EXPECT_TRUE(takeResult(findActiveWindow(video)).toolMissing);
        EXPECT_TRUE(takeResult(extractFrames(video, std::nullopt)).toolMissing);
        // The picture named here does not exist either, yet the answer must be the missing tool,
        // reported as a flag and not as an exception.
        EXPECT_TRUE(takeResult(encodeFramesToVideo({dir.file("a.jpg")}, dir.file("o.mp4"), 10)).toolMissing);
    }

    const QString fakes = dir.file(QStringLiteral("fakes"));
    QDir().mkpath(fakes);
    // Stays in force to the end of the test, so the blocks that follow swap the script and leave
    // PATH alone.
    const PathOverride path(fakes);
    {   // Exit code 1 and no "Duration:": no window, no frames.
        writeFakeFfmpeg(fakes, "echo oops >&2\nexit 1\n");
        EXPECT_EQ(ffmpegPath(), QDir(fakes).filePath("ffmpeg"));
        const WindowSearch search = takeResult(findActiveWindow(video));
        EXPECT_FALSE(search.window);
        // A tool that runs and fails must not be mistaken for one that isn't installed.
        EXPECT_FALSE(search.toolMissing);
        const FrameSet set = takeResult(extractFrames(video, std::nullopt));
        EXPECT_TRUE(set.files.isEmpty());
        EXPECT_EQ(set.intervalMs, 0);
    }
    {   // The argument log: an unreadable length means a 40 s clip at 1.0 per second.
        const QString log = dir.file(QStringLiteral("args.log"));
        // Writes one argument per line and "---" after each run, so the log can be split into runs
        // and compared as text. Both logging commands append, which keeps earlier runs.
        writeFakeFfmpeg(fakes, "for a in \"$@\"; do echo \"$a\" >> '" + log.toUtf8() + "'; done\necho --- >> '" +
                                   log.toUtf8() + "'\nexit 0\n");
        takeResult(extractFrames(video, std::nullopt));
        QFile logFile(log);
        ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
        const QStringList runs = QString::fromUtf8(logFile.readAll()).split(QStringLiteral("---\n"));
        ASSERT_GE(runs.size(), 2);
        // The first run is the length probe, which passes just the input. The fake prints no
        // length, so the second run must fall back to the assumed one.
        EXPECT_EQ(runs[0], QStringLiteral("-i\n") + QFileInfo(video).absoluteFilePath() + '\n');
        EXPECT_TRUE(runs[1].contains(QStringLiteral("fps=1.0,scale='min(720,iw)':-2\n"))) << runs[1].toStdString();
        // With no window given, the extraction must not seek.
        EXPECT_FALSE(runs[1].contains(QStringLiteral("-ss")));
    }
    {   // A hang is killed at the limit.
        writeFakeFfmpeg(fakes, "exec sleep 30\n");
        VideoToolLimits quick;
        quick.probeMs = 300;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(takeResult(findActiveWindow(video, quick)).window);
        EXPECT_LT(timer.elapsed(), 20000) << "the hang ran on"; // it sleeps 30 s
    }
}

TEST(FormEngineVideo, EncodesFramesWithTheirSpacing)
{
    const TempDataDir dir;
    // The apostrophe in the folder name carries the quoting of concatListText through to the real
    // FFmpeg.
    const QString folder = dir.file(QStringLiteral("O'Neil"));
    QDir().mkpath(folder);
    QStringList frames;
    for (int i = 0; i < 40; ++i) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 9, 200, 200));
        // Numbers are padded to three digits, as in f_007.jpg, matching the f_%03d pattern used
        // for extraction.
        const QString path = QDir(folder).filePath(QStringLiteral("f_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(image.save(path, "JPG", 90));
        frames << path;
    }
    const auto concatFolders = [] {
        return videoWorkFolder().entryList({QStringLiteral("ffmpeg_concat_*")}, QDir::Dirs).size();
    };
    const qsizetype before = concatFolders();
    const QString output = dir.file(QStringLiteral("out.mp4"));
    const EncodeResult result = takeResult(encodeFramesToVideo(frames, output, 10));
    ASSERT_EQ(result.path, output);
    EXPECT_EQ(concatFolders(), before);

    const QJsonObject info = probe(output);
    const QJsonObject stream = info["streams"].toArray().first().toObject();
    EXPECT_EQ(stream["codec_name"].toString(), QStringLiteral("h264"));
    EXPECT_EQ(stream["width"].toInt(), 320);
    EXPECT_EQ(stream["height"].toInt(), 240);
    // Forty frames of 0.1 s make 4.0 s, and the repeated last entry adds one more, hence 4.1. The
    // tolerance is about half a frame, so a video without that extra step would fail. ffprobe
    // gives its times as JSON strings, so they are converted by way of text.
    EXPECT_NEAR(info["format"].toObject()["duration"].toString().toDouble(), 4.1, 0.051);
    const QJsonArray frameList = info["frames"].toArray();
    // Not an exact count, as the repeated last picture may come out as a frame of its own. The
    // gaps are checked among the first forty.
    ASSERT_GE(frameList.size(), 40);
    for (int i = 1; i < 40; ++i) {
        const double gap = frameList[i].toObject()["pts_time"].toString().toDouble() -
                           frameList[i - 1].toObject()["pts_time"].toString().toDouble();
        EXPECT_NEAR(gap, 0.1, 0.002) << i;
    }

    // Both names would spoil the list file: FFmpeg resolves a relative path against the folder of
    // the list, and a line break would end the entry early. They are refused as bad arguments, not
    // left to a failing encoder.
    EXPECT_THROW(takeResult(encodeFramesToVideo({QStringLiteral("relative.jpg")}, output, 10)), std::invalid_argument);
    EXPECT_THROW(takeResult(encodeFramesToVideo({dir.file("bad\nname.jpg")}, output, 10)), std::invalid_argument);
}

TEST(FormScreensClipRead, PicksTheFramesAnExtractionWouldTake)
{
    // Lists count indices beginning at from, each step apart: every(20, 2, 40) is 20, 22 and so on
    // up to 98.
    const auto every = [](int from, int step, int count) {
        QList<int> picks;
        for (int i = 0; i < count; ++i)
            picks << from + i * step;
        return picks;
    };
    // At 10 candidates a second, a window from 1700 ms starts at index 17 and its 4 s need all 40.
    // Eight seconds at 5 frames a second use every second one, and a 20 s clip at 2 a second every
    // fifth, starting at 2. In the fourth case the window starts at 58 but the last index is 94,
    // so 37 remain instead of 40.
    const struct
    {
        const char *name;
        int count;
        double clipSeconds;
        std::optional<ActiveWindow> window;
        QList<int> picks;
    } cases[] = {
        {"a 4 s window: every candidate of it", 100, 10, ActiveWindow{1700, 5700, 10'000'000}, every(17, 1, 40)},
        {"an 8 s window: every other one", 120, 12, ActiveWindow{2000, 10000, 12'000'000}, every(20, 2, 40)},
        {"a 20 s clip without a window", 200, 20, std::nullopt, every(2, 5, 40)},
        {"a window to the clip's end stops at the last candidate", 95, 9.8, ActiveWindow{5800, 9800, 9'800'000},
         every(58, 1, 37)},
        {"a 1 s clip: all thirty", 30, 1, std::nullopt, every(0, 1, 30)},
        {"a 0.3 s clip", 9, 0.3, std::nullopt, every(0, 1, 9)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pickCandidates(c.count, candidateRate(c.clipSeconds), c.window, c.clipSeconds), c.picks);
    }
    // Ten a second is the usual rate. A 2 s clip needs 40 / 2 = 20 to yield its forty frames, so
    // the rate rises for short clips.
    EXPECT_DOUBLE_EQ(candidateRate(60), 10);
    EXPECT_DOUBLE_EQ(candidateRate(2), 20);
}

TEST(FormScreensClipRead, OneDecodeGivesTheWindowAndFramesOfTwo)
{
    const TempDataDir dir;
    // A box moving from 3 s to 5 s, the frame number burnt into the top rows.
    const QString moving = dir.file(QStringLiteral("moving.mp4"));
    ASSERT_TRUE(makeClip(moving, {"-f", "lavfi", "-i", "color=c=gray:size=320x480:rate=30:duration=10", "-f", "lavfi",
                                  "-i", "color=c=white:size=60x60:rate=30:duration=10", "-filter_complex",
                                  "[0][1]overlay=x='if(between(t,3,5),(t-3)*120,0)':y=240,format=gray,"
                                  "geq=lum='if(lt(Y,8),255*mod(floor(N/pow(2,floor(X/32))),2),p(X,Y))'"}));
    // Still but for the number, 12 s long: no window, the whole clip.
    const QString still = dir.file(QStringLiteral("still.mp4"));
    ASSERT_TRUE(makeClip(still, {"-f", "lavfi", "-i", "color=c=gray:size=320x480:rate=30:duration=12", "-vf",
                                 "format=gray,geq=lum='if(lt(Y,8),255*mod(floor(N/pow(2,floor(X/32))),2),p(X,Y))'"}));
    // 2 s: the read that starts at the usual rate stops on the clip's report and reads again.
    const QString quick = dir.file(QStringLiteral("quick.mp4"));
    ASSERT_TRUE(makeClip(quick, {"-f", "lavfi", "-i", "color=c=gray:size=320x480:rate=30:duration=2", "-vf",
                                 "format=gray,geq=lum='if(lt(Y,8),255*mod(floor(N/pow(2,floor(X/32))),2),p(X,Y))'"}));
    const auto motionFolders = [] {
        const QDir holder(videoWorkFolder().filePath(QStringLiteral("motion_frames")));
        return holder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    };
    // Keeps the names, not a count, so a folder left behind cannot be hidden by the removal of
    // another.
    const QStringList motionBefore = motionFolders();
    for (const QString &clip : {moving, still, quick}) {
        SCOPED_TRACE(clip.toStdString());
        const ClipFrames read = takeResult(readClip(clip));
        // The two-step way serves as the reference: findActiveWindow supplies the window,
        // extractFrames then reads the clip with it, and readClip must give the same window and
        // frames from its own single call.
        const WindowSearch search = takeResult(findActiveWindow(clip));
        EXPECT_EQ(read.window, search.window);
        EXPECT_EQ(read.window.has_value(), clip == moving);
        const FrameSet extracted = takeResult(extractFrames(clip, search.window));
        // An ASSERT because the loop below uses one index for both lists.
        ASSERT_EQ(read.frames.files.size(), extracted.files.size());
        EXPECT_EQ(read.frames.files.size(), 40);
        EXPECT_EQ(read.frames.intervalMs, extracted.intervalMs);
        for (int k = 0; k < read.frames.files.size(); ++k)
            EXPECT_NEAR(burntInNumber(read.frames.files[k], 3), burntInNumber(extracted.files[k], 3), 1) << k;
        QDir folder = QFileInfo(read.frames.files.first()).dir();
        // readClip writes more pictures than it returns, so the folder must hold exactly the
        // chosen forty once it is done.
        EXPECT_EQ(folder.entryList(QDir::Files).size(), 40) << "no candidate is left behind";
        folder.removeRecursively();
        QDir(QFileInfo(extracted.files.first()).path()).removeRecursively();
    }
    EXPECT_EQ(motionFolders(), motionBefore);
}

TEST(FormScreensClipRead, DecodesTheClipOnceUpToAMinute)
{
    const TempDataDir dir;
    const QString video = dir.file(QStringLiteral("any.mp4"));
    QFile(video).open(QIODevice::WriteOnly);
    const QString fakes = dir.file(QStringLiteral("fakes"));
    QDir().mkpath(fakes);
    const PathOverride path(fakes);
    const QString log = dir.file(QStringLiteral("args.log"));
    // The exact text a separate length probe leaves in the log.
    const QString probe = QStringLiteral("-i\n") + QFileInfo(video).absoluteFilePath() + '\n';
    // Every read starts with the single read that reports its input; what marks each run.
    const QString reporting = QStringLiteral("-nostats\n-loglevel\ninfo\n");
    // Each entry of runs is a piece of text that one FFmpeg run must contain, in order. Up to 60 s
    // one run is enough. At 2 s a second run reads at 20 a second. At 90 s a motion scan at 2.5 a
    // second and an extraction at 40 / 90 = 0.444 follow. "N/A" falls back to 1 frame a second,
    // and with no report at all a length probe comes first.
    const struct
    {
        const char *duration;
        QStringList runs;
    } cases[] = {
        {"00:00:10.00", {reporting}},
        {"00:00:04.00", {reporting}},
        {"00:01:00.00", {reporting}},
        {"00:00:02.00", {reporting, "fps=20.0,scale='min(720,iw)':-2[c]"}},
        {"00:01:30.00", {reporting, "fps=2.5,scale=96:-1", "fps=0.4444444444444444,scale='min(720,iw)':-2"}},
        {"N/A", {reporting, "fps=1.0,scale='min(720,iw)':-2"}},
        {nullptr, {reporting, probe, "fps=1.0,scale='min(720,iw)':-2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.duration ? c.duration : "no length");
        // The script appends, so the log of the case before has to go, or its runs would be
        // counted again.
        QFile::remove(log);
        // Imitates the line FFmpeg prints about its input; the script sends it to standard error,
        // where the real tool writes it.
        const QByteArray report = c.duration ? QByteArray("  Duration: ") + c.duration + ", start: 0.000000" : "";
        writeFakeFfmpeg(fakes, "for a in \"$@\"; do echo \"$a\" >> '" + log.toUtf8() + "'; done\necho --- >> '" +
                                   log.toUtf8() + "'\necho '" + report + "' >&2\nexit 0\n");
        const ClipFrames read = takeResult(readClip(video));
        EXPECT_FALSE(read.window);
        // The fake succeeds but writes no pictures, which must come back as an empty result and
        // not as an error.
        EXPECT_TRUE(read.frames.files.isEmpty());
        QFile logFile(log);
        ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
        // The separator after the last run leaves an empty piece; dropping it makes the number of
        // pieces equal the number of runs.
        const QStringList runs = QString::fromUtf8(logFile.readAll()).split(QStringLiteral("---\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (int i = 0; i < runs.size(); ++i)
            EXPECT_TRUE(runs[i].contains(c.runs[i]))
                << i << ": " << runs[i].toStdString();
    }
}

// Calls that start in the same millisecond, on threads of their own, each get a folder
// of their own: one call's clean-up never takes another's frames.
TEST(FormScreensClipRead, CallsAtOnceGetFoldersOfTheirOwn)
{
    constexpr int calls = 32;
    QList<QFuture<QString>> made;
    // Started without waiting in between, so that many calls fall within the same millisecond as
    // they run on the thread pool.
    for (int i = 0; i < calls; ++i)
        made << QtConcurrent::run([] { return makeCallFolder(QStringLiteral("form_frames")).path(); });
    QSet<QString> folders;
    for (QFuture<QString> &folder : made)
        folders << folder.result();
    // The set folds equal paths together, so two calls that shared a folder would bring the size
    // below 32.
    EXPECT_EQ(folders.size(), calls);
    for (const QString &folder : folders)
        QDir(folder).removeRecursively();
}

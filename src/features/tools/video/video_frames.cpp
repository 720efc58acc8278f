/*
 * Finds the part of a video with the most movement and extracts still frames from it with ffmpeg.
 * The search samples small frames at a fixed rate, turns them into a trace of brightness changes
 * and picks the strongest stretch of that trace. The resulting window, or none for the whole clip,
 * then steers the extraction, which spreads a capped number of frames over it. Both jobs run on
 * worker threads and report through futures; scored frames can afterwards be reduced to one saved
 * thumbnail.
 */
#include "features/tools/video/video_frames.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr qint64 kSampleMs = 400;
constexpr qint64 kMinWindowMs = 4000;
constexpr int kMaxFrames = 40;
// Clip length used for the frame rate and the time limit when the probe's report yields none.
constexpr double kAssumedClipSeconds = 40;
constexpr int kMotionWidth = 48;

// The zero-padded frame numbers make name order equal time order: m_002 sorts before m_010.
QStringList filesIn(const QDir &folder)
{
    QStringList files;
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files, QDir::Name))
        files << info.absoluteFilePath();
    files.sort();
    return files;
}

// Throws when a folder can't be made. findActiveWindow catches that, while in extractFrames it
// travels through the future to whoever asks for the result.
QDir makeCallFolder(const QString &holder)
{
    const QDir temp(QDir::tempPath());
    if (!temp.mkpath(holder))
        throw std::runtime_error(("Couldn't create the folder " + temp.filePath(holder)).toStdString());
    const QString path = stampedPath(QDir(temp.filePath(holder)), {}, QDateTime::currentMSecsSinceEpoch());
    if (!QDir().mkpath(path))
        throw std::runtime_error(("Couldn't create the folder " + path).toStdString());
    return QDir(path);
}

// A stretch of movement; start and last are inclusive trace indexes, and energy sums only the
// samples above the threshold.
struct Run
{
    int start = 0;
    int last = 0;
    double energy = 0;
};

} // namespace

// An empty result means that no part stands out and the whole clip should be used. That covers
// fewer than 6 samples and clips of 4 s or less.
std::optional<ActiveWindow> activeWindowFromMotion(const QList<double> &trace, qint64 clipUs)
{
    const qsizetype n = trace.size();
    if (n < 6 || clipUs <= kMinWindowMs * 1000)
        return std::nullopt;
    QList<double> sorted = trace;
    std::sort(sorted.begin(), sorted.end());
    // Percentiles by index, rounded down: with 12 samples p20 is sorted[2] and p90 is sorted[9].
    const double p20 = sorted[qsizetype(std::floor(0.2 * double(n - 1)))];
    const double p90 = sorted[qsizetype(std::floor(0.9 * double(n - 1)))];
    const double peak = sorted.last();
    // The peak must reach 1.5 and also 2.5 times the quiet level. With p20 at 2, a peak of 4 is
    // rejected and one of 5 passes.
    if (peak < 1.5 || peak < 2.5 * std::max(p20, 0.5))
        return std::nullopt;
    // The threshold lies 30 % of the way from quiet to busy. With p20 = 1, p90 = 6 and peak = 10
    // it is 2.5. Taking at least 0.4 of the peak as busy keeps it up when a burst is too short to
    // lift p90: with p90 = 1 it is 1.9.
    const double threshold = std::max(0.7, p20 + 0.3 * (std::max(p90, 0.4 * peak) - p20));

    std::vector<Run> runs;
    std::optional<Run> open;
    for (int i = 0; i < int(n); ++i) {
        if (!(trace[i] > threshold))
            continue;
        // Up to two quiet samples in a row are bridged; a third one ends the run.
        if (open && i - open->last > 3) {
            runs.push_back(*open);
            open.reset();
        }
        if (!open)
            open = Run{i, i, 0};
        open->last = i;
        open->energy += trace[i];
    }
    if (open)
        runs.push_back(*open);
    if (runs.empty())
        return std::nullopt;
    const Run *best = &runs.front();
    for (const Run &run : runs) {
        // Summed energy lets ten samples of 3 beat two samples of 10. On a tie the earlier run
        // stays.
        if (run.energy > best->energy)
            best = &run;
    }

    const qint64 clipMs = clipUs / 1000;
    // A sample measures the change since the one before, so movement may begin one sample earlier;
    // a second of lead-in is added to that. A run from 10 to 20 gives 9 * 400 - 1000 = 2600 ms up
    // to 20 * 400 + 800 = 8800 ms.
    qint64 start = std::max<qint64>(0, (best->start - 1) * kSampleMs - 1000);
    qint64 end = std::min<qint64>(clipMs, best->last * kSampleMs + 800);
    if (end - start < kMinWindowMs) {
        // Widens a short window to 4 s around its centre; the value held here is the new start. A
        // window of 2600 to 5600 becomes 2100 to 6100. Near the clip's end, the end is cut first
        // and the start moves back to keep the length.
        const qint64 middle = qint64(std::round((start + end) / 2.0 - 2000));
        end = std::min<qint64>(clipMs, std::max<qint64>(0, middle) + kMinWindowMs);
        start = std::max<qint64>(0, end - kMinWindowMs);
    }
    // A window covering 90 % of the clip or more gains too little: in a 10 s clip, 9000 ms already
    // counts as the whole.
    if (double(end - start) >= 0.9 * double(clipMs))
        return std::nullopt;
    return ActiveWindow{start, end, clipUs};
}

// Gives one value per file, the mean grey difference (0 to 255) from the previous frame, so an
// index still maps to a time. One unreadable frame voids the whole trace.
std::optional<QList<double>> motionTrace(const QStringList &frameFiles)
{
    QList<double> trace;
    QImage previous;
    for (const QString &file : frameFiles) {
        const QImage decoded(file, "JPG");
        if (decoded.isNull())
            return std::nullopt;
        // Keeps the proportions, so 96 x 54 becomes 48 x 27, and at least one row for very flat
        // frames.
        const int height = std::max(1, int(std::round(decoded.height() * double(kMotionWidth) / decoded.width())));
        const QImage grey =
            decoded.scaled(kMotionWidth, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .convertToFormat(QImage::Format_Grayscale8);
        // Stays 0 for the first frame and after a size change, where there is nothing to compare.
        double change = 0;
        if (!previous.isNull() && previous.size() == grey.size()) {
            qint64 sum = 0;
            for (int y = 0; y < grey.height(); ++y) {
                const uchar *now = grey.constScanLine(y);
                const uchar *before = previous.constScanLine(y);
                for (int x = 0; x < grey.width(); ++x)
                    sum += std::abs(int(now[x]) - int(before[x]));
            }
            change = double(sum) / double(grey.width() * grey.height());
        }
        trace << change;
        previous = grey;
    }
    return trace;
}

QFuture<WindowSearch> findActiveWindow(const QString &videoPath, const VideoToolLimits &limits)
{
    // Made absolute before the worker starts, so a later change of the working directory doesn't
    // matter.
    const QString video = QFileInfo(videoPath).absoluteFilePath();
    return QtConcurrent::run([video, limits](QPromise<WindowSearch> &promise) {
        const auto canceled = [&promise] { return promise.isCanceled(); };
        WindowSearch search;
        const std::optional<QString> tool = ffmpegPath();
        if (!tool) {
            search.toolMissing = true;
            promise.addResult(search);
            return;
        }
        std::optional<QDir> folder;
        try {
            folder = makeCallFolder(QStringLiteral("motion_frames"));
            // Given no output file, ffmpeg prints the clip's details to standard error and exits
            // with a failure. The report is therefore read without checking for success.
            const ToolRun probe = runTool(*tool, {QStringLiteral("-i"), video}, limits.probeMs, canceled);
            const std::optional<double> seconds = clipSecondsFromReport(probe.standardError);
            if (seconds) {
                const ToolRun motion = runTool(
                    *tool,
                    {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
                     video, QStringLiteral("-vf"), QStringLiteral("fps=2.5,scale=96:-1"),
                     folder->filePath(QStringLiteral("m_%03d.jpg"))},
                    limits.runMsFor(*seconds), canceled);
                const QStringList frames = motion.succeeded() ? filesIn(*folder) : QStringList{};
                if (frames.size() >= 6) {
                    if (const std::optional<QList<double>> trace = motionTrace(frames))
                        search.window = activeWindowFromMotion(*trace, qint64(std::round(*seconds * 1000)) * 1000);
                }
            }
        } catch (const std::exception &) {
            // Any failure ends as a result without a window, so the future still delivers one.
            search.window.reset();
        }
        // Reached after success and failure alike; the folder is unset only if creating it threw.
        if (folder)
            folder->removeRecursively();
        promise.addResult(search);
    });
}

// An 8 s span gives 40 / 8 = 5 frames per second. The floor of 0.5 s prevents division by zero,
// and the clamp holds the rate between 0.2 and 30.
double frameRateForSpan(double spanSeconds)
{
    return std::clamp(kMaxFrames / std::max(spanSeconds, 0.5), 0.2, 30.0);
}

QStringList frameExtractionArguments(const QString &videoPath, const std::optional<ActiveWindow> &window,
                                     double rate, const QString &pattern)
{
    QStringList args{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    // Placed before -i, -ss seeks in the input; -t after it limits the output's length. Moving
    // either changes its meaning.
    if (window)
        args << QStringLiteral("-ss") << threeDecimals(double(window->startMs) / 1000);
    args << QStringLiteral("-i") << videoPath;
    if (window)
        args << QStringLiteral("-t") << threeDecimals(double(window->lengthMs()) / 1000);
    // The quotes keep the comma inside min() from ending the filter. Frames narrower than 720
    // aren't enlarged, and -2 yields an even height.
    args << QStringLiteral("-vf")
         << QStringLiteral("fps=") + shortestNumber(rate) + QStringLiteral(",scale='min(720,iw)':-2")
         << QStringLiteral("-frames:v") << QString::number(kMaxFrames) << pattern;
    return args;
}

QFuture<FrameSet> extractFrames(const QString &videoPath, const std::optional<ActiveWindow> &window,
                                const VideoToolLimits &limits)
{
    const QString video = QFileInfo(videoPath).absoluteFilePath();
    return QtConcurrent::run([video, window, limits](QPromise<FrameSet> &promise) {
        const auto canceled = [&promise] { return promise.isCanceled(); };
        // This folder isn't removed here, since the returned paths point into it.
        const QDir folder = makeCallFolder(QStringLiteral("form_frames"));
        FrameSet set;
        const std::optional<QString> tool = ffmpegPath();
        if (!tool) {
            set.toolMissing = true;
            promise.addResult(set);
            return;
        }
        const ToolRun probe = runTool(*tool, {QStringLiteral("-i"), video}, limits.probeMs, canceled);
        if (!probe.started)
            throw std::runtime_error(("Couldn't start " + *tool).toStdString());
        const double clipSeconds = clipSecondsFromReport(probe.standardError).value_or(kAssumedClipSeconds);
        // The rate follows the window, but the time limit below follows the full clip.
        const double span = window ? double(window->lengthMs()) / 1000 : clipSeconds;
        const double rate = frameRateForSpan(span);
        const ToolRun run = runTool(*tool,
                                    frameExtractionArguments(video, window, rate,
                                                             folder.filePath(QStringLiteral("f_%03d.jpg"))),
                                    limits.runMsFor(clipSeconds), canceled);
        if (run.succeeded()) {
            set.files = filesIn(folder);
            // Spacing between frames in milliseconds: 5 per second gives 200, 30 gives 33.
            set.intervalMs = int(std::round(1000 / rate));
        }
        if (set.files.isEmpty())
            set.intervalMs = 0;
        promise.addResult(set);
    });
}

// Scores pair with frames by index, and surplus entries of the longer list are ignored. Equal
// scores keep the earlier frame.
std::optional<QString> saveBestFrame(const QStringList &frames, const QList<double> &scores, const QDir &supportDir,
                                     qint64 epochMs)
{
    if (frames.isEmpty() || scores.isEmpty())
        return std::nullopt;
    qsizetype best = 0;
    for (qsizetype i = 1; i < frames.size() && i < scores.size(); ++i) {
        if (scores[i] > scores[best])
            best = i;
    }
    if (!supportDir.mkpath(QStringLiteral("draw_cycle_videos")))
        return std::nullopt;
    const QString target =
        stampedPath(QDir(supportDir.filePath(QStringLiteral("draw_cycle_videos"))), QStringLiteral("thumb_"),
                    epochMs, QStringLiteral(".jpg"));
    // QFile::copy doesn't overwrite, so an existing target also gives an empty result.
    if (!QFile::copy(frames[best], target))
        return std::nullopt;
    return target;
}

/*
 * Uses FFmpeg to turn a clip into at most 40 analysis frames, centred on its most active stretch
 * where one stands out. Small, sparse motion frames are compared to find that window, and the
 * analysis frames are then extracted for it or picked from denser candidates. readClip does both
 * in one decode where it can and falls back to separate runs otherwise; findActiveWindow and
 * extractFrames offer the two steps singly. The work runs on worker threads in folders made for
 * each call, and the frame folder stays because the result points into it.
 */
#include "features/form/video/video_frames.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The time between motion frames, tied to fps=2.5 in kMotionFilter: 1000 / 2.5 = 400. Change the
// two together, or windows land at the wrong time.
constexpr qint64 kSampleMs = 400;
// No window is shorter than this, a fact candidateRate depends on.
constexpr qint64 kMinWindowMs = 4000;
constexpr int kMaxFrames = 40;
// Used when FFmpeg reports no length; with 40 frames it gives one frame per second.
constexpr double kAssumedClipSeconds = 40;
constexpr int kMotionWidth = 48;
// Longer clips are read in two runs: their candidate frames would cost more than a
// second decode, and fill the temporary folder.
constexpr double kSingleReadMaxSeconds = 60;
const QString kMotionFilter = QStringLiteral("fps=2.5,scale=96:-1");

QStringList filesIn(const QDir &folder, const QString &pattern = QStringLiteral("*"))
{
    QStringList files;
    for (const QFileInfo &info : folder.entryInfoList({pattern}, QDir::Files, QDir::Name))
        files << info.absoluteFilePath();
    files.sort();
    return files;
}

// A stretch of motion: the first and last active sample, both included, and the sum of their
// changes.
struct Run
{
    int start = 0;
    int last = 0;
    double energy = 0;
};

// The window of a clip `seconds` long, from the motion frames in `folder`.
std::optional<ActiveWindow> windowFromMotionFrames(const QDir &folder, double seconds)
{
    const QStringList frames = filesIn(folder, QStringLiteral("m_*.jpg"));
    // The same minimum as in activeWindowFromMotion, tested before any picture is decoded.
    if (frames.size() < 6)
        return std::nullopt;
    const std::optional<QList<double>> trace = motionTrace(frames);
    if (!trace)
        return std::nullopt;
    return activeWindowFromMotion(*trace, qint64(std::round(seconds * 1000)) * 1000);
}

// A per-call temporary folder, removed with the object whatever happens meanwhile.
struct RemovedFolder
{
    std::optional<QDir> folder;
    ~RemovedFolder()
    {
        if (folder)
            folder->removeRecursively();
    }
};

QStringList motionArguments(const QString &video, const QDir &folder)
{
    return {QStringLiteral("-y"),  QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-i"),  video,
            QStringLiteral("-vf"), kMotionFilter,
            folder.filePath(QStringLiteral("m_%03d.jpg"))};
}

// One extraction run into `folder` (the clip's length known, or assumed).
FrameSet extractInto(const QString &tool, const QString &video, const std::optional<ActiveWindow> &window,
                     double clipSeconds, const QDir &folder, const VideoToolLimits &limits,
                     const std::function<bool()> &canceled)
{
    FrameSet set;
    // The window sets the frame rate, but the time limit below follows the whole clip. A window of
    // 4 seconds gives 10 frames per second and an interval of 100 ms.
    const double span = window ? double(window->lengthMs()) / 1000 : clipSeconds;
    const double rate = frameRateForSpan(span);
    const ToolRun run = runTool(tool, frameExtractionArguments(video, window, rate, folder.filePath(QStringLiteral("f_%03d.jpg"))),
                                limits.runMsFor(clipSeconds), canceled);
    if (run.succeeded()) {
        set.files = filesIn(folder, QStringLiteral("f_*.jpg"));
        set.intervalMs = int(std::round(1000 / rate));
    }
    // An interval without files would mean nothing, so a failed or empty run reports 0.
    if (set.files.isEmpty())
        set.intervalMs = 0;
    return set;
}

// Keeps the candidates picked for the window (or the whole clip) as the analysis frames
// "f_001.jpg"... and removes the others.
FrameSet keepPicked(const QDir &folder, double rate, const std::optional<ActiveWindow> &window, double clipSeconds)
{
    const QStringList candidates = filesIn(folder, QStringLiteral("c_*.jpg"));
    const QList<int> picks = pickCandidates(int(candidates.size()), rate, window, clipSeconds);
    FrameSet set;
    // A pick that can't be renamed is left out of the result, and its number stays unused.
    for (int i = 0; i < picks.size(); ++i) {
        const QString frame = folder.filePath(QStringLiteral("f_%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')));
        if (QFile::rename(candidates[picks[i]], frame))
            set.files << frame;
    }
    // Picked files have moved to their new names by now, so removing the old path does nothing for
    // them and deletes only the rest.
    for (const QString &candidate : candidates)
        QFile::remove(candidate);
    if (!set.files.isEmpty())
        set.intervalMs = int(std::round(1000 / frameRateForSpan(window ? double(window->lengthMs()) / 1000 : clipSeconds)));
    return set;
}

} // namespace

// Finds the stretch with the most motion and pads it to a usable window. No window means that the
// whole clip should be used: it is too short, too quiet, evenly busy, or the window would cover
// nearly all of it.
std::optional<ActiveWindow> activeWindowFromMotion(const QList<double> &trace, qint64 clipUs)
{
    const qsizetype n = trace.size();
    if (n < 6 || clipUs <= kMinWindowMs * 1000)
        return std::nullopt;
    QList<double> sorted = trace;
    std::sort(sorted.begin(), sorted.end());
    // The 20th percentile stands for the quiet level and the 90th for strong motion. With 30
    // samples these are entries 5 and 26 of the sorted list.
    const double p20 = sorted[qsizetype(std::floor(0.2 * double(n - 1)))];
    const double p90 = sorted[qsizetype(std::floor(0.9 * double(n - 1)))];
    const double peak = sorted.last();
    // The peak must be clear in itself and stand out from the quiet level; the floor of 0.5 stops
    // a nearly still clip from passing on tiny differences.
    if (peak < 1.5 || peak < 2.5 * std::max(p20, 0.5))
        return std::nullopt;
    // Sits 30 percent of the way from quiet to strong. With p20 = 0.4, p90 = 5 and a peak of 10 it
    // is 0.4 + 0.3 * 4.6 = 1.78. In a clip with one short burst p90 can still be low, so 40
    // percent of the peak stands in for it.
    const double threshold = std::max(0.7, p20 + 0.3 * (std::max(p90, 0.4 * peak) - p20));

    std::vector<Run> runs;
    std::optional<Run> open;
    for (int i = 0; i < int(n); ++i) {
        if (!(trace[i] > threshold))
            continue;
        // Up to two quiet samples in a row are bridged: activity at 5 and 8 is one run, at 5 and 9
        // it is two.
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
        // Compares summed motion, not duration; on a tie the earlier run stays.
        if (run.energy > best->energy)
            best = &run;
    }

    const qint64 clipMs = clipUs / 1000;
    // Sample i holds the change since frame i - 1, so motion may begin one sample earlier; another
    // second is added before it. A run from 10 to 20 in a clip of 30 seconds gives 9 * 400 - 1000
    // = 2600 and 20 * 400 + 800 = 8800.
    qint64 start = std::max<qint64>(0, (best->start - 1) * kSampleMs - 1000);
    qint64 end = std::min<qint64>(clipMs, best->last * kSampleMs + 800);
    // Widens a short window around its middle: 2600 to 5600 becomes 2100 to 6100. Near the clip's
    // end the end is held and the start moves back, which always fits since the clip is longer
    // than the minimum.
    if (end - start < kMinWindowMs) {
        const qint64 middle = qint64(std::round((start + end) / 2.0 - 2000));
        end = std::min<qint64>(clipMs, std::max<qint64>(0, middle) + kMinWindowMs);
        start = std::max<qint64>(0, end - kMinWindowMs);
    }
    // A window of 90 percent or more saves too little over the whole clip.
    if (double(end - start) >= 0.9 * double(clipMs))
        return std::nullopt;
    return ActiveWindow{start, end, clipUs};
}

// Gives one value per frame: the mean difference in grey level from the frame before, from 0 to
// 255. The first value is 0, which keeps trace indices equal to frame indices. One unreadable
// frame voids the whole trace, because skipping it would shift the times of all later samples.
std::optional<QList<double>> motionTrace(const QStringList &frameFiles)
{
    QList<double> trace;
    QImage previous;
    for (const QString &file : frameFiles) {
        const QImage decoded(file, "JPG");
        if (decoded.isNull())
            return std::nullopt;
        // Keeps the proportions at the fixed width, so a 96 by 54 frame becomes 48 by 27; very
        // flat frames still keep one row.
        const int height = std::max(1, int(std::round(decoded.height() * double(kMotionWidth) / decoded.width())));
        const QImage grey =
            decoded.scaled(kMotionWidth, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .convertToFormat(QImage::Format_Grayscale8);
        double change = 0;
        // Frames of different sizes can't be compared pixel by pixel and count as unchanged.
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

// The window is optional to callers, so errors in the search end in a result without one, not in a
// failed future. Only a missing tool is reported separately.
QFuture<WindowSearch> findActiveWindow(const QString &videoPath, const VideoToolLimits &limits)
{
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
            // Run without an output file, FFmpeg prints the input's details and then exits with an
            // error. The report is therefore read without asking whether the run succeeded.
            const ToolRun probe = runTool(*tool, {QStringLiteral("-i"), video}, limits.probeMs, canceled);
            const std::optional<double> seconds = clipSecondsFromReport(probe.standardError);
            if (seconds) {
                const ToolRun motion = runTool(*tool, motionArguments(video, *folder), limits.runMsFor(*seconds), canceled);
                if (motion.succeeded())
                    search.window = windowFromMotionFrames(*folder, *seconds);
            }
        } catch (const std::exception &) {
            search.window.reset();
        }
        // The motion frames are used up by now, and this line is reached after an exception too.
        if (folder)
            folder->removeRecursively();
        promise.addResult(search);
    });
}

// Spreads 40 frames over the span: 4 seconds give 10 per second and 40 seconds give 1. Spans under
// 0.5 count as 0.5, which also avoids a division by zero, and the result stays within 0.2 to 30.
double frameRateForSpan(double spanSeconds)
{
    return std::clamp(kMaxFrames / std::max(spanSeconds, 0.5), 0.2, 30.0);
}

QStringList frameExtractionArguments(const QString &videoPath, const std::optional<ActiveWindow> &window,
                                     double rate, const QString &pattern)
{
    QStringList args{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    // Placed before -i, -ss seeks in the input, so FFmpeg needn't decode and output everything
    // ahead of the window. The -t after the input then limits what is written.
    if (window)
        args << QStringLiteral("-ss") << threeDecimals(double(window->startMs) / 1000);
    args << QStringLiteral("-i") << videoPath;
    if (window)
        args << QStringLiteral("-t") << threeDecimals(double(window->lengthMs()) / 1000);
    // Pictures are never enlarged: 720 is only an upper limit for the width, and -2 picks an even
    // height in proportion. The quotes keep the comma inside min() from ending the filter.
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
        // Not removed here, since the returned paths point into this folder.
        const QDir folder = makeCallFolder(QStringLiteral("form_frames"));
        FrameSet set;
        const std::optional<QString> tool = ffmpegPath();
        if (!tool) {
            set.toolMissing = true;
            promise.addResult(set);
            return;
        }
        const ToolRun probe = runTool(*tool, {QStringLiteral("-i"), video}, limits.probeMs, canceled);
        // Unlike in findActiveWindow, a tool that won't start fails the future, because without
        // frames there is nothing to go on with.
        if (!probe.started)
            throw std::runtime_error(("Couldn't start " + *tool).toStdString());
        const double clipSeconds = clipSecondsFromReport(probe.standardError).value_or(kAssumedClipSeconds);
        promise.addResult(extractInto(*tool, video, window, clipSeconds, folder, limits, canceled));
    });
}

// The rate needed for the shortest possible window, and so enough for any longer one. Clips of 4
// seconds or more get 10 per second; one of 2 seconds gets 20.
double candidateRate(double clipSeconds)
{
    return frameRateForSpan(std::min(clipSeconds, double(kMinWindowMs) / 1000));
}

// Decodes the clip once and splits the stream in two, small sparse pictures for the motion trace
// and larger ones as candidates. Each -map sends one branch to its own file pattern.
QStringList singleReadArguments(const QString &videoPath, double rate, const QString &motionPattern,
                                const QString &candidatePattern, bool reportInput)
{
    const QString graph = QStringLiteral("[0:v]split=2[motion][frames];[motion]") + kMotionFilter
                          + QStringLiteral("[m];[frames]fps=") + shortestNumber(rate)
                          + QStringLiteral(",scale='min(720,iw)':-2[c]");
    QStringList quiet{QStringLiteral("-loglevel"), QStringLiteral("error")};
    // The input's length is printed at the info level, so the quiet setting would hide it;
    // -nostats keeps the progress lines out of the report.
    if (reportInput)
        quiet = {QStringLiteral("-nostats"), QStringLiteral("-loglevel"), QStringLiteral("info")};
    return QStringList{QStringLiteral("-y")} + quiet
           + QStringList{QStringLiteral("-i"),   videoPath,
            QStringLiteral("-filter_complex"), graph,
            QStringLiteral("-map"), QStringLiteral("[m]"), motionPattern,
            QStringLiteral("-map"), QStringLiteral("[c]"), candidatePattern};
}

// Chooses the candidates closest in time to the frames a separate extraction would have given. It
// returns rising indices without repeats, fewer than planned if the candidates run out.
QList<int> pickCandidates(int count, double rate, const std::optional<ActiveWindow> &window, double clipSeconds)
{
    const double start = window ? double(window->startMs) / 1000 : 0;
    const double span = window ? double(window->lengthMs()) / 1000 : clipSeconds;
    const double frameRate = frameRateForSpan(span);
    QList<int> picks;
    // FFmpeg's rate filter gives slot k of a stream the last frame of the clip that
    // falls in it, so frame k of an extraction shows about start + (k + 0.5) / frameRate,
    // and candidate i about (i + 0.5) / rate; a tie goes to the earlier candidate.
    for (int k = 0; k < kMaxFrames && double(k) < span * frameRate - 1e-6; ++k) {
        // For a window from 2.6 to 8.8 seconds the frame rate is 40 / 6.2, about 6.45. With 10
        // candidates per second, k = 0 aims at 2.6775 seconds, slot 26.275, and takes candidate
        // 26; k = 1 gives 27.825 and takes 28.
        const double slot = (start + (k + 0.5) / frameRate) * rate - 0.5;
        // Rounds to the nearest index with halves going down, so 26.5 gives 26. The tiny term
        // keeps floating point noise from pushing a tie upwards.
        int index = int(std::ceil(slot - 0.5 - 1e-9));
        // Forces each pick past the last one. keepPicked renames the files, so a repeated index
        // would find its file already gone.
        if (!picks.isEmpty())
            index = std::max(index, picks.last() + 1);
        if (index >= count)
            break;
        picks << index;
    }
    return picks;
}

namespace {

// What one single read left in `folder` and `motion`: the clip's active window and the
// candidates kept for it.
ClipFrames pickFromRead(const QDir &folder, const QDir &motion, double rate, double clipSeconds)
{
    ClipFrames clip;
    clip.window = windowFromMotionFrames(motion, clipSeconds);
    clip.frames = keepPicked(folder, rate, clip.window, clipSeconds);
    return clip;
}

// Empties both folders but keeps them, so a following read can't mix its numbered files with
// leftovers of the last one.
void clearRead(const QDir &folder, const QDir &motion)
{
    for (const QString &candidate : filesIn(folder, QStringLiteral("c_*.jpg")))
        QFile::remove(candidate);
    for (const QString &trace : filesIn(motion, QStringLiteral("m_*.jpg")))
        QFile::remove(trace);
}

// Candidates get four digits, as up to a minute at 10 per second makes about 600 of them.
QStringList singleReadArguments(const QString &video, double rate, const QDir &folder, const QDir &motion,
                                bool reportInput = false)
{
    return singleReadArguments(video, rate, motion.filePath(QStringLiteral("m_%03d.jpg")),
                               folder.filePath(QStringLiteral("c_%04d.jpg")), reportInput);
}

// The clip a finished single read gives: its pictures when the run succeeded, else
// none, and nothing of the run left behind.
ClipFrames takeRead(const ToolRun &run, const QDir &folder, const QDir &motion, double rate, double clipSeconds)
{
    if (run.succeeded())
        return pickFromRead(folder, motion, rate, clipSeconds);
    clearRead(folder, motion);
    return {};
}

} // namespace

// Tries one read at the usual rate first and lets FFmpeg's own report decide whether it fits.
// Clips of another length are read again: long ones in two runs, short ones at a higher rate.
// Without a motion folder or a known length, the whole clip is extracted without a window.
QFuture<ClipFrames> readClip(const QString &videoPath, const VideoToolLimits &limits)
{
    const QString video = QFileInfo(videoPath).absoluteFilePath();
    return QtConcurrent::run([video, limits](QPromise<ClipFrames> &promise) {
        const auto canceled = [&promise] { return promise.isCanceled(); };
        const QDir folder = makeCallFolder(QStringLiteral("form_frames"));
        ClipFrames clip;
        const std::optional<QString> tool = ffmpegPath();
        if (!tool) {
            clip.frames.toolMissing = true;
            promise.addResult(clip);
            return;
        }
        // Declared before anything below can throw or return, so its destructor removes the motion
        // frames on each of those ways out.
        RemovedFolder motionFolder;
        try {
            motionFolder.folder = makeCallFolder(QStringLiteral("motion_frames"));
        } catch (const std::exception &) {
            // Without a motion folder the whole clip is analysed.
        }
        const std::optional<QDir> &motion = motionFolder.folder;

        // Most clips run 4 to 60 s, where the candidate rate is one and the same: the
        // read starts at once at that rate, with FFmpeg reporting its input, and stops
        // early only when that report shows another length (or none), which then goes
        // the longer way.
        std::optional<double> seconds;
        // Records that a report line was seen, even when no length could be read from it; a second
        // probe would then tell nothing new.
        bool lengthKnown = false;
        if (motion) {
            const double usualSeconds = double(kMinWindowMs) / 1000;
            const auto otherLength = [&](const QString &report) {
                const qsizetype line = report.indexOf(QStringLiteral("Duration:"));
                // The report arrives piece by piece, so the line is judged only once its end is
                // there; half a line could give a wrong length.
                if (line < 0 || report.indexOf(QLatin1Char('\n'), line) < 0)
                    return false;
                seconds = clipSecondsFromReport(report);
                lengthKnown = true;
                return !seconds || *seconds < usualSeconds || *seconds > kSingleReadMaxSeconds;
            };
            const double rate = candidateRate(usualSeconds);
            // The length isn't known yet, so the time limit is that of the longest clip this read
            // accepts.
            const ToolRun run = runTool(*tool, singleReadArguments(video, rate, folder, *motion, true),
                                        limits.runMsFor(kSingleReadMaxSeconds), canceled, otherLength);
            if (!run.started)
                throw std::runtime_error(("Couldn't start " + *tool).toStdString());
            // A quick clip may end before its report was looked at.
            const bool otherRead = run.stopped || (!lengthKnown && otherLength(run.standardError + QLatin1Char('\n')));
            // Checked before the result is used, since a cancelled run can leave half a set of
            // pictures.
            if (canceled()) {
                clearRead(folder, *motion);
                promise.addResult(clip);
                return;
            }
            if (!otherRead && lengthKnown) {
                promise.addResult(takeRead(run, folder, *motion, rate, *seconds));
                return;
            }
            // The reads below write to the same folders under the same kinds of names, so what the
            // first one left must go.
            clearRead(folder, *motion);
        }
        // Reached when there was no motion folder, or when the first read ended without reporting
        // a length.
        if (!lengthKnown) {
            const ToolRun probe = runTool(*tool, {QStringLiteral("-i"), video}, limits.probeMs, canceled);
            if (!probe.started)
                throw std::runtime_error(("Couldn't start " + *tool).toStdString());
            seconds = clipSecondsFromReport(probe.standardError);
        }
        if (!motion || !seconds) {
            clip.frames = extractInto(*tool, video, std::nullopt, seconds.value_or(kAssumedClipSeconds), folder, limits,
                                      canceled);
        } else if (*seconds > kSingleReadMaxSeconds) {
            // The window has to be known before the frames are extracted. If this run fails, the
            // window stays empty and the whole clip is used.
            const ToolRun run = runTool(*tool, motionArguments(video, *motion), limits.runMsFor(*seconds), canceled);
            if (run.succeeded())
                clip.window = windowFromMotionFrames(*motion, *seconds);
            clip.frames = extractInto(*tool, video, clip.window, *seconds, folder, limits, canceled);
        } else {
            // For a clip of 2 seconds this gives 20 candidates per second, twice the rate of the
            // first read.
            const double rate = candidateRate(*seconds);
            const ToolRun run =
                runTool(*tool, singleReadArguments(video, rate, folder, *motion), limits.runMsFor(*seconds), canceled);
            clip = takeRead(run, folder, *motion, rate, *seconds);
        }
        promise.addResult(clip);
    });
}

// Copies the frame with the highest score to a lasting place, as the frames themselves lie in a
// working folder. The earlier frame wins a tie, and entries beyond the shorter list are ignored.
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
    // QFile::copy doesn't overwrite, so an existing target also ends in no path.
    if (!QFile::copy(frames[best], target))
        return std::nullopt;
    return target;
}

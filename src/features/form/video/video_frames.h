#pragma once

#include "features/form/video/video_tool.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The part of a clip to analyse: where the archer moves.
struct ActiveWindow
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    qint64 clipUs = 0; // the whole clip's length

    qint64 lengthMs() const { return endMs - startMs; }
    bool operator==(const ActiveWindow &) const = default;
};

// The active window from a motion trace (one sample per 400 ms, mean grey change per
// pixel): the most energetic burst with a second of lead and 0.8 s of tail, at least
// 4 s long; none for a short, still or evenly busy clip, or a window of 90 % of it.
std::optional<ActiveWindow> activeWindowFromMotion(const QList<double> &trace, qint64 clipUs);

// The motion trace of small frames in time order; none when a frame does not decode.
std::optional<QList<double>> motionTrace(const QStringList &frameFiles);

struct WindowSearch
{
    std::optional<ActiveWindow> window;
    bool toolMissing = false;
};

// Finds the active window of a video with FFmpeg; every failure gives no window.
QFuture<WindowSearch> findActiveWindow(const QString &videoPath, const VideoToolLimits &limits = {});

// Analysis frames, in time order, and the time between two of them in the clip.
struct FrameSet
{
    QStringList files;
    int intervalMs = 0;
    bool toolMissing = false;
};

// The frame rate giving about 40 frames over a span (clamped to 0.2 ... 30 per second).
double frameRateForSpan(double spanSeconds);

// The FFmpeg arguments that extract the frames of a window (or the whole clip of a
// known or assumed length) into `pattern`.
QStringList frameExtractionArguments(const QString &videoPath, const std::optional<ActiveWindow> &window,
                                     double rate, const QString &pattern);

// Extracts at most 40 frames, at most 720 pixels wide, of the window or the whole clip
// into a new folder in "form_frames" of the video work folder; the frames are left for
// the caller.
// A failed run gives an empty set; a folder that cannot be made fails the future.
QFuture<FrameSet> extractFrames(const QString &videoPath, const std::optional<ActiveWindow> &window,
                                const VideoToolLimits &limits = {});

// A clip read for analysis: its active window, if one was found, and the analysis
// frames of that window (or of the whole clip without one).
struct ClipFrames
{
    std::optional<ActiveWindow> window;
    FrameSet frames;
};

// The rate of the candidate frames a single read keeps: enough for the analysis frames
// of the shortest window (4 s), or of the whole clip when it is shorter.
double candidateRate(double clipSeconds);

// The FFmpeg arguments that decode a clip once into both the motion frames (2.5 a second,
// 96 pixels wide) and the candidate frames (at `rate`, at most 720 pixels wide). With
// `reportInput`, FFmpeg describes its input on standard error (its "Duration:" among it)
// and prints nothing per frame; without, only errors.
QStringList singleReadArguments(const QString &videoPath, double rate, const QString &motionPattern,
                                const QString &candidatePattern, bool reportInput = false);

// The candidates (taken `rate` a second from the clip's start) nearest the analysis
// frames of the window or of the whole clip, as the frame extraction spaces them: at
// most 40 rising indices below `count`.
QList<int> pickCandidates(int count, double rate, const std::optional<ActiveWindow> &window, double clipSeconds);

// Finds the active window and extracts its analysis frames (as findActiveWindow and
// extractFrames would) while FFmpeg decodes the clip only once: the motion frames and
// denser candidate frames come out of one run, and the analysis frames are picked from
// the candidates once the window is known. A clip longer than a minute, whose candidates
// would cost more than a second decode, and a clip of unknown length are read in two runs.
// The frames land in a new "form_frames" folder, as extractFrames leaves them.
QFuture<ClipFrames> readClip(const QString &videoPath, const VideoToolLimits &limits = {});

// Copies the best-scored frame (the first of equal scores) to "draw_cycle_videos" under
// `supportDir` as "thumb_<epoch ms>.jpg"; none for an empty list.
std::optional<QString> saveBestFrame(const QStringList &frames, const QList<double> &scores, const QDir &supportDir,
                                     qint64 epochMs);

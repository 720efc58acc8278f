#pragma once

#include "features/form/video/video_tool.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

// The list file of FFmpeg's concat reader: each frame with its duration, the last
// frame named once more so it keeps its time. Single quotes in paths are escaped.
QString concatListText(const QStringList &frameFiles, double framesPerSecond);

// The encoder's arguments: the frame rate is given to the concat input itself, so the
// frames keep their spacing instead of FFmpeg's 25-per-second default time base.
QStringList encoderArguments(const QString &listFile, const QString &outputPath, double framesPerSecond);

struct EncodeResult
{
    std::optional<QString> path; // the video, when it was written
    bool toolMissing = false;
};

// Encodes JPEG frames to an H.264 MP4. Frame paths must be absolute and free of line
// breaks; the future fails when the list file cannot be written or FFmpeg cannot start.
QFuture<EncodeResult> encodeFramesToVideo(const QStringList &frameFiles, const QString &outputPath,
                                          double framesPerSecond, const VideoToolLimits &limits = {});

// The synchronous work of encodeFramesToVideo, for callers already off the UI thread.
EncodeResult encodeFramesNow(const QStringList &frameFiles, const QString &outputPath, double framesPerSecond,
                             const VideoToolLimits &limits, const std::function<bool()> &canceled = {});

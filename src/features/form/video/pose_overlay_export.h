#pragma once

#include "data/models/pose.h"
#include "features/form/video/video_encoder.h"

#include <QFuture>
#include <QList>
#include <QStringList>

#include <chrono>

// The frame rate of an overlay video from the time between frames: whole milliseconds
// clamped to 1..60000, then 1000 / interval clamped to 1..30 per second.
double overlayFrameRate(std::chrono::microseconds frameInterval);

// Draws each frame's skeleton and encodes the frames to
// `supportDir`/pose_overlay_exports/draw_cycle_overlay_<epoch ms>.mp4. Frames beyond the
// shorter of the two lists and frames that do not decode are left out. No path when
// there is nothing to encode or FFmpeg is missing or fails; the future fails when a file
// cannot be read or written. The frames drawn in the video work folder are removed on
// every path.
QFuture<EncodeResult> exportPoseOverlayVideo(std::chrono::microseconds frameInterval, const QStringList &frameFiles,
                                             const QList<Landmarks> &landmarks, const QString &supportDir,
                                             const VideoToolLimits &limits = {});

/*
 * Turns analysed frames and their landmarks into a video with the skeleton drawn in. A worker
 * thread writes the composited frames to a temporary folder, lists what was written, and passes
 * that list to encodeFramesNow on the same thread. The temporary folder must outlive the encoding,
 * which is why the synchronous encoder is used. Cancelling is noticed between frames and during
 * the FFmpeg run.
 */
#include "features/form/video/pose_overlay_export.h"

#include "features/form/pose/pose_overlay_compositor.h"
#include "features/form/video/video_tool.h"

#include "support/upright_image.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPromise>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stdexcept>

double overlayFrameRate(std::chrono::microseconds frameInterval)
{
    // Whole milliseconds are taken first: 33333 microseconds become 33 ms, and 30.3 is cut to 30.
    // An interval of 500 microseconds becomes 0, is raised to 1 and also gives 30; 200 ms gives 5.
    const qint64 ms = std::clamp<qint64>(frameInterval.count() / 1000, 1, 60000);
    return std::clamp(1000.0 / double(ms), 1.0, 30.0);
}

namespace {

QByteArray readOrThrow(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Couldn't read " + path + ": " + file.errorString()).toStdString());
    return file.readAll();
}

// Writes frame i with its skeleton as c_<i, three digits or more>.jpg; skips a frame
// that does not decode.
void drawFrame(const QString &source, const Landmarks &landmarks, const QDir &folder, int index)
{
    QImage image = decodeUpright(readOrThrow(source));
    if (image.isNull())
        return;
    compositeSkeleton(image, landmarks);
    const QString target = folder.filePath(QStringLiteral("c_%1.jpg").arg(index, 3, 10, QLatin1Char('0')));
    if (!image.save(target, "JPG", 92))
        throw std::runtime_error(("Couldn't write " + target).toStdString());
}

} // namespace

QFuture<EncodeResult> exportPoseOverlayVideo(std::chrono::microseconds frameInterval, const QStringList &frameFiles,
                                             const QList<Landmarks> &landmarks, const QString &supportDir,
                                             const VideoToolLimits &limits)
{
    // Everything is captured by value, since the job can outlive the references the caller passed.
    return QtConcurrent::run([=](QPromise<EncodeResult> &promise) {
        const int count = int(std::min(frameFiles.size(), landmarks.size()));
        if (count == 0) {
            promise.addResult(EncodeResult{});
            return;
        }
        // Removed when the lambda ends, by a return or by an exception.
        QTemporaryDir frames(videoWorkFolder().filePath(QStringLiteral("pose_overlay_XXXXXX")));
        if (!frames.isValid())
            throw std::runtime_error("Couldn't create a temporary folder for the overlay frames.");
        const QDir folder(frames.path());
        for (int i = 0; i < count && !promise.isCanceled(); ++i)
            drawFrame(frameFiles[i], landmarks[i], folder, i);

        // The folder is read back instead of trusting the count, because undecodable frames leave
        // gaps. FFmpeg gets the files by name, so gaps in the numbering do no harm.
        QStringList drawn;
        for (const QFileInfo &info : folder.entryInfoList(QDir::Files, QDir::Name))
            drawn << info.absoluteFilePath();
        drawn.sort();
        // A cancelled export gives the same empty result as one without frames.
        if (drawn.isEmpty() || promise.isCanceled()) {
            promise.addResult(EncodeResult{});
            return;
        }
        const QDir support(supportDir);
        if (!support.mkpath(QStringLiteral("pose_overlay_exports")))
            throw std::runtime_error("Couldn't create the folder for overlay videos.");
        const QString output =
            stampedPath(QDir(support.filePath(QStringLiteral("pose_overlay_exports"))),
                        QStringLiteral("draw_cycle_overlay_"), QDateTime::currentMSecsSinceEpoch(), QStringLiteral(".mp4"));
        promise.addResult(encodeFramesNow(drawn, output, overlayFrameRate(frameInterval), limits,
                                          [&promise] { return promise.isCanceled(); }));
    });
}

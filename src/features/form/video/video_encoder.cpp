/*
 * Encodes still frames into a video by running FFmpeg over a generated list file. The paths are
 * checked first, then the tool is located, the list is written to a temporary folder, and FFmpeg
 * runs while that folder still exists. Bad input and a failed start throw, whereas a missing tool
 * or a failed run comes back as a result without a path. The asynchronous entry only wraps this
 * work in a future.
 */
#include "features/form/video/video_encoder.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

QString concatListText(const QStringList &frameFiles, double framesPerSecond)
{
    const auto fileLine = [](const QString &path) {
        QString quoted = path;
        // Inside single quotes nothing can be escaped, so the quote is closed, an escaped one is
        // added and quoting resumes: it's.jpg is written as 'it'\''s.jpg'.
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QStringLiteral("file '") + quoted + QStringLiteral("'\n");
    };
    // At 5 frames per second each frame lasts 0.2 seconds. The rate must not be zero.
    const QString duration = QStringLiteral("duration ") + shortestNumber(1 / framesPerSecond) + QLatin1Char('\n');
    QString text;
    for (const QString &frame : frameFiles)
        text += fileLine(frame) + duration;
    if (!frameFiles.isEmpty())
        text += fileLine(frameFiles.last());
    return text;
}

QStringList encoderArguments(const QString &listFile, const QString &outputPath, double framesPerSecond)
{
    // Here -y overwrites without asking, as nobody could answer a prompt, and -safe 0 lets the
    // concat reader accept absolute paths.
    return {QStringLiteral("-y"),      QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-r"),      shortestNumber(framesPerSecond),
            QStringLiteral("-f"),      QStringLiteral("concat"),    QStringLiteral("-safe"),
            QStringLiteral("0"),       QStringLiteral("-i"),        listFile,
            QStringLiteral("-fps_mode"), QStringLiteral("vfr"),     QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"),      QStringLiteral("libx264"),
            outputPath};
}

EncodeResult encodeFramesNow(const QStringList &frameFiles, const QString &outputPath, double framesPerSecond,
                             const VideoToolLimits &limits, const std::function<bool()> &canceled)
{
    EncodeResult result;
    if (frameFiles.isEmpty())
        return result;
    for (const QString &frame : frameFiles) {
        // A line break would end the entry and turn the rest of the path into a directive of its
        // own. A relative path would be resolved from the list's folder, not from the working
        // directory.
        if (frame.contains(QLatin1Char('\n')) || frame.contains(QLatin1Char('\r')) || QFileInfo(frame).isRelative())
            throw std::invalid_argument(("Refusing the frame path " + frame).toStdString());
    }
    const std::optional<QString> tool = ffmpegPath();
    if (!tool) {
        result.toolMissing = true;
        return result;
    }
    QTemporaryDir folder(videoWorkFolder().filePath(QStringLiteral("ffmpeg_concat_XXXXXX")));
    if (!folder.isValid())
        throw std::runtime_error("Couldn't create a temporary folder for the frame list.");
    const QString listPath = folder.filePath(QStringLiteral("frames.txt"));
    QFile list(listPath);
    // Flushing brings a write error to light here, before FFmpeg reads a shortened list.
    if (!list.open(QIODevice::WriteOnly) || list.write(concatListText(frameFiles, framesPerSecond).toUtf8()) < 0 ||
        !list.flush())
        throw std::runtime_error(("Couldn't write " + listPath).toStdString());
    list.close();

    const QString output = QFileInfo(outputPath).absoluteFilePath();
    // The playing time sets the run's time limit: 40 frames at 5 per second count as 8 seconds.
    const double seconds = double(frameFiles.size()) / framesPerSecond;
    const ToolRun run = runTool(*tool, encoderArguments(listPath, output, framesPerSecond), limits.runMsFor(seconds),
                                canceled);
    if (!run.started)
        throw std::runtime_error(("Couldn't start " + *tool).toStdString());
    // A file alone is no proof of success, since a failed run can leave a partial or older one.
    if (run.succeeded() && QFileInfo::exists(output))
        result.path = output;
    return result;
}

QFuture<EncodeResult> encodeFramesToVideo(const QStringList &frameFiles, const QString &outputPath,
                                          double framesPerSecond, const VideoToolLimits &limits)
{
    return QtConcurrent::run([=](QPromise<EncodeResult> &promise) {
        promise.addResult(encodeFramesNow(frameFiles, outputPath, framesPerSecond, limits,
                                          [&promise] { return promise.isCanceled(); }));
    });
}

/*
 * Runs a child process under a time limit and supplies what goes around such a run: finding
 * FFmpeg, deriving the limit from the clip's length, reading that length out of FFmpeg's report,
 * and naming, making and clearing work folders. A child that fails to start or ends badly comes
 * back as fields of ToolRun, while a call folder that cannot be made throws. Cleanup recognises
 * leftovers by name and age alone, so its patterns must stay in step with the names the folder
 * makers use.
 */
#include "features/form/video/video_tool.h"

#include "platform/work_folder.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

namespace {

// The longest a cancel or a passed limit waits before runTool looks again.
constexpr int kPollMs = 50;
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The folders in `folder` whose names match `names`, never a link, last changed before `cutoff`.
QFileInfoList staleVideoFolders(const QDir &folder, const QStringList &names, const QDateTime &cutoff)
{
    QFileInfoList stale;
    // A link in place of the holder gives an empty list, since listing through it would offer
    // folders from elsewhere for removal.
    const QFileInfo self(folder.path());
    if (self.isSymLink() || !self.isDir())
        return stale;
    for (const QFileInfo &info : folder.entryInfoList(names, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (!info.isSymLink() && info.lastModified() < cutoff)
            stale << info;
    return stale;
}

} // namespace

std::optional<QString> ffmpegPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (found.isEmpty())
        return std::nullopt;
    return QFileInfo(found).absoluteFilePath();
}

QString ffmpegMissingMessage()
{
    return QStringLiteral("Video analysis needs the FFmpeg program, which isn't installed on this computer.");
}

int VideoToolLimits::runMsFor(double clipSeconds) const
{
    // A negative length counts as zero. With the default limits a 10 s clip gets 120000 + 20000 =
    // 140000 ms, and the cap takes over from 240 s.
    const double ms = runBaseMs + 2 * std::max(0.0, clipSeconds) * 1000;
    return int(std::min<double>(runCapMs, ms));
}

ToolRun runTool(const QString &program, const QStringList &arguments, int limitMs,
                const std::function<bool()> &canceled, const std::function<bool(const QString &)> &stopWhen)
{
    ToolRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return run;
    run.started = true;

    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray standardError;
    while (!process.waitForFinished(kPollMs)) {
        // waitForFinished also answers false for a process that is no longer running, so the state
        // tells an ended child from a poll that ran out.
        if (process.state() == QProcess::NotRunning)
            break;
        run.canceled = canceled && canceled();
        run.timedOut = elapsed.elapsed() >= limitMs;
        if (stopWhen && !run.canceled && !run.timedOut) {
            const QByteArray more = process.readAllStandardError();
            if (!more.isEmpty()) {
                // Each read drains the process's buffer, so the pieces are collected here;
                // stopWhen then sees the whole text and can match a line that arrived in two
                // parts.
                standardError += more;
                run.stopped = stopWhen(QString::fromLocal8Bit(standardError));
            }
        }
        if (run.canceled || run.timedOut || run.stopped) {
            process.kill();
            // Waits for the killed child to end, so that the output and exit status below are
            // final.
            process.waitForFinished();
            break;
        }
    }
    run.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.standardError = QString::fromLocal8Bit(standardError + process.readAllStandardError());
    // A crashed or killed child has no meaningful exit code and gets -1, which succeeded()
    // rejects.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

std::optional<double> clipSecondsFromReport(const QString &standardError)
{
    static const QRegularExpression duration(QStringLiteral("Duration: (\\d+):(\\d+):(\\d+\\.\\d+)"));
    const QRegularExpressionMatch m = duration.match(standardError);
    if (!m.hasMatch())
        return std::nullopt;
    // "00:01:30.50" gives 0 + 60 + 30.5 = 90.5 seconds.
    return m.captured(1).toInt() * 3600.0 + m.captured(2).toInt() * 60.0 + QLocale::c().toDouble(m.captured(3));
}

QString threeDecimals(double value)
{
    return QLocale::c().toString(value, 'f', 3);
}

QString stampedPath(const QDir &parent, const QString &prefix, qint64 epochMs, const QString &suffix)
{
    const QString base = prefix + QString::number(epochMs);
    QString path = parent.filePath(base + suffix);
    // Only looks for a free name and reserves nothing, so another process can still take it before
    // the caller does.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = parent.filePath(base + QLatin1Char('-') + QString::number(n) + suffix);
    return path;
}

QDir videoWorkFolder()
{
    return WorkFolder::area(WorkArea::video);
}

QDir makeCallFolder(const QString &holder)
{
    const QDir parent = WorkFolder::ownFolder(videoWorkFolder(), holder);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // mkdir fails on a folder that exists: a name another call took first goes to the next.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The stamp stays the same across attempts, so after a lost race stampedPath sees the
        // taken name and offers the next suffix.
        const QString path = stampedPath(parent, {}, now);
        if (QDir().mkdir(path, kOwnerOnly))
            return QDir(path);
    }
    throw std::runtime_error(("Couldn't create a folder in " + parent.path()).toStdString());
}

void removeStaleVideoTemporaries(const QDateTime &now)
{
    const QString root = WorkFolder::rootPath();
    if (root.isEmpty())
        return;
    const QFileInfo rootInfo(root);
    const QDir work(WorkFolder::areaPath(WorkArea::video));
    const QFileInfo workInfo(work.path());
    // isDir follows links, so isSymLink is asked as well; otherwise the removal could work in a
    // folder elsewhere.
    if (rootInfo.isSymLink() || !rootInfo.isDir() || workInfo.isSymLink() || !workInfo.isDir())
        return;
    const QDateTime cutoff = now.addDays(-1);
    // Only what makeCallFolder and the overlay and list writers name is removed.
    static const QRegularExpression callName(QStringLiteral("^\\d+(-\\d+)?$"));
    // Collects everything first and deletes afterwards. The empty name filter lists every folder
    // in a holder, and callName then keeps names such as "1700" or "1700-2".
    QFileInfoList stale;
    for (const QString &holder : {QStringLiteral("form_frames"), QStringLiteral("motion_frames")})
        for (const QFileInfo &info : staleVideoFolders(QDir(work.filePath(holder)), {}, cutoff))
            if (callName.match(info.fileName()).hasMatch())
                stale << info;
    stale << staleVideoFolders(work, {QStringLiteral("pose_overlay_*"), QStringLiteral("ffmpeg_concat_*")}, cutoff);
    // removeRecursively deletes a link inside a folder, never what it points to.
    for (const QFileInfo &info : stale)
        QDir(info.absoluteFilePath()).removeRecursively();
}

#pragma once

#include "support/shortest_number.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where the FFmpeg program is: the absolute path of "ffmpeg" found on PATH, looked up
// on every call; none when it is not installed.
std::optional<QString> ffmpegPath();

// The sentence shown when a video feature needs FFmpeg and it is not installed.
QString ffmpegMissingMessage();

// Time limits of the child processes, in milliseconds: the length probe, and the other
// runs (a base plus twice the clip's length, capped).
struct VideoToolLimits
{
    int probeMs = 30'000;
    int runBaseMs = 120'000;
    int runCapMs = 600'000;

    int runMsFor(double clipSeconds) const;
};

// The end of one child process.
struct ToolRun
{
    bool started = false;
    bool timedOut = false;
    bool canceled = false;
    bool stopped = false; // by the `stopWhen` of the call
    int exitCode = -1;
    QString standardOutput;
    QString standardError;

    bool succeeded() const { return started && !timedOut && !canceled && !stopped && exitCode == 0; }
};

// Runs a program directly with an argument list (never through a shell), inheriting the
// environment, and waits for it on the calling thread. The child is killed when the
// limit passes or `canceled` answers true, and when `stopWhen`, shown the standard error
// read so far whenever more arrives, answers true.
ToolRun runTool(const QString &program, const QStringList &arguments, int limitMs,
                const std::function<bool()> &canceled = {},
                const std::function<bool(const QString &)> &stopWhen = {});

// The clip length FFmpeg reports for "-i" on standard error ("Duration: 00:00:10.00"),
// in seconds; none without such a line.
std::optional<double> clipSecondsFromReport(const QString &standardError);

// C locale with exactly three decimals (1.700).
QString threeDecimals(double value);

// A new folder or file path in `parent` named by epoch milliseconds (and `suffix`);
// a name already taken gets "-1", "-2"... before the suffix.
QString stampedPath(const QDir &parent, const QString &prefix, qint64 epochMs, const QString &suffix = {});

// The program's own folder for video work files (analysis and motion frames, overlay
// frames, frame lists): the video area of the program's work folder, readable by the
// user alone. Made when missing; a link in its place is removed, never followed.
// Throws when it cannot be made.
QDir videoWorkFolder();

// A new folder for one call in `holder` of the video work folder, named by the current
// epoch milliseconds; never one that another call, here or in another process, made
// at the same moment. Throws when it cannot be made.
QDir makeCallFolder(const QString &holder);

// Removes the frame, motion, overlay and list folders older than a day from the video
// work folder. Nothing outside it is touched and no link is followed. Run at start-up.
void removeStaleVideoTemporaries(const QDateTime &now);

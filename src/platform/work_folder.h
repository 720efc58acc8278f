#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>

#include <stdexcept>

// The work folder, or a folder or file in it, could not be made safely.
class WorkFolderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the program keeps in its work folder, each in a folder of its own.
enum class WorkArea {
    calendar,   // calendar files handed to the calendar app or the share sheet
    recordings, // chronograph recordings the recorder writes and the analysis reads back
    video,      // frames, overlays and frame lists of the video analysis
};

// The program's own folder for short-lived files: what it hands to another program,
// reads back after a recorder wrote it, or works through. "work" in the user's cache
// folder: a real folder, owned by the user, that only the user can enter (0700).
// Nothing here is reached through a link: a link or a file where one of its folders
// belongs is removed, never followed, and new files are created where nothing was.
class WorkFolder
{
public:
    // The folder itself, made when missing. Throws WorkFolderError when it cannot be
    // made, or belongs to someone else.
    static QDir root();
    // Its path, without making or checking anything.
    static QString rootPath();
    // The folder of `area` in it, made and checked as the folder itself.
    static QDir area(WorkArea area);
    // Its path, without making or checking anything; empty without a cache folder.
    static QString areaPath(WorkArea area);

    // `name` in `parent` as a folder only the user can enter, made when missing; a link
    // or a file in its place is removed first. Throws WorkFolderError.
    static QDir ownFolder(const QDir &parent, const QString &name);
    // A new folder in `parent` named `prefix` and six random characters, mode 0700,
    // that nobody else made. Throws WorkFolderError.
    static QDir newFolder(const QDir &parent, const QString &prefix);
    // A new file in `parent` holding `content`, mode 0600, named `stem` + `suffix`, or
    // `stem` + "-1" + `suffix` and on when that name is taken. It is created where
    // nothing was, so never through a link. Answers its path; throws WorkFolderError.
    static QString newFile(const QDir &parent, const QString &stem, const QString &suffix,
                           const QByteArray &content = {});

    // Removes `path` (a file, or a folder with all it holds) when it lies in the work
    // folder; a link goes as a link, never what it points to. Errors are ignored.
    static void remove(const QString &path);
    // Removes what `area` holds that was last changed before `cutoff`; nothing is made.
    static void removeOlderThan(WorkArea area, const QDateTime &cutoff);
};

/*
 * Keeps the program's working files in a private folder tree under the user's cache folder. root,
 * area and ownFolder create or tighten one level at a time, parent first, and newFolder and
 * newFile add entries under unused names. rootPath and areaPath only compute paths, which lets
 * removeOlderThan look for old entries without creating anything. remove ignores paths outside the
 * tree.
 */
#include "platform/work_folder.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnlyFolder = 0700;
constexpr mode_t kOwnerOnlyFile = 0600;

QString areaName(WorkArea area)
{
    switch (area) {
    case WorkArea::calendar:
        return QStringLiteral("calendar");
    case WorkArea::recordings:
        return QStringLiteral("recordings");
    case WorkArea::video:
        return QStringLiteral("video");
    }
    // Reached only by a value that is none of the enumerators.
    return QStringLiteral("other");
}

std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

[[noreturn]] void fail(const QString &what, const QString &path)
{
    throw WorkFolderError((what + QStringLiteral(" ") + path).toStdString());
}

// `path` as a real folder of the user's that only the user can enter: made when
// missing; a link or anything else in its place is removed first, never followed.
void ensureOwnFolder(const QString &path)
{
    // lstat describes a link itself, not its target. The unlink result needs no check: if the
    // entry stays, mkdir reports EEXIST and the open below refuses anything but a real folder.
    const std::string native = nativePath(path);
    struct stat found {};
    if (::lstat(native.c_str(), &found) == 0 && !S_ISDIR(found.st_mode))
        ::unlink(native.c_str());
    if (::mkdir(native.c_str(), kOwnerOnlyFolder) != 0 && errno != EEXIST)
        fail(QStringLiteral("Couldn't create the folder"), path);
    // Checked on what is there now, whoever made it.
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Couldn't open the folder"), path);
    struct stat made {};
    // Owner and mode are read and changed through the descriptor, so they concern the same folder
    // even if the path is replaced meanwhile.
    const bool ours = ::fstat(fd, &made) == 0 && S_ISDIR(made.st_mode) && made.st_uid == ::geteuid();
    // The mask includes the setuid, setgid and sticky bits. A folder with 0755 differs from 0700
    // and goes through fchmod; one already at 0700 is left alone.
    const bool closed = ours && ((made.st_mode & 07777) == kOwnerOnlyFolder || ::fchmod(fd, kOwnerOnlyFolder) == 0);
    ::close(fd);
    if (!ours)
        fail(QStringLiteral("The folder belongs to someone else:"), path);
    if (!closed)
        fail(QStringLiteral("Couldn't make the folder private:"), path);
}

bool inWorkFolder(const QString &path)
{
    // Compares cleaned text, taking relative paths from the root. For a root of /c/work,
    // /c/work/video/a passes, while /c/work/../x becomes /c/x and fails. The added slash rules out
    // /c/workshop and the root itself.
    const QString root = QDir::cleanPath(WorkFolder::rootPath());
    const QString cleaned = QDir::cleanPath(QDir(root).absoluteFilePath(path));
    return cleaned.startsWith(root + QLatin1Char('/')) && !cleaned.contains(QStringLiteral("/../"));
}

} // namespace

QString WorkFolder::rootPath()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("work"));
}

QDir WorkFolder::root()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Missing parents get default permissions here; the owner-only mode starts at the work folder.
    if (cache.isEmpty() || !QDir().mkpath(cache))
        throw WorkFolderError("Couldn't find a cache folder for the work files.");
    const QString path = rootPath();
    ensureOwnFolder(path);
    return QDir(path);
}

QDir WorkFolder::area(WorkArea area)
{
    return ownFolder(root(), areaName(area));
}

QString WorkFolder::areaPath(WorkArea area)
{
    const QString root = rootPath();
    return root.isEmpty() ? QString() : QDir(root).filePath(areaName(area));
}

QDir WorkFolder::ownFolder(const QDir &parent, const QString &name)
{
    // The name must be a single path component, so the result lies directly inside the parent.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        fail(QStringLiteral("Not a folder name:"), name);
    const QString path = parent.filePath(name);
    ensureOwnFolder(path);
    return QDir(path);
}

QDir WorkFolder::newFolder(const QDir &parent, const QString &prefix)
{
    // mkdtemp replaces the six X characters in this buffer, which then holds the real name.
    QByteArray pattern = QFile::encodeName(parent.filePath(prefix + QStringLiteral("XXXXXX")));
    // mkdtemp makes the folder with mode 0700, under a name nothing had.
    if (!::mkdtemp(pattern.data()))
        fail(QStringLiteral("Couldn't create a folder in"), parent.path());
    return QDir(QFile::decodeName(pattern));
}

QString WorkFolder::newFile(const QDir &parent, const QString &stem, const QString &suffix, const QByteArray &content)
{
    // Tries clip.mp4, then clip-1.mp4 and so on up to clip-999.mp4 before giving up.
    for (int n = 0; n < 1000; ++n) {
        const QString path = parent.filePath(stem + (n == 0 ? QString() : QStringLiteral("-%1").arg(n)) + suffix);
        // O_EXCL makes the test for a free name and the creation one step, so two callers can't
        // get the same file.
        const int fd = ::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              kOwnerOnlyFile);
        if (fd < 0) {
            if (errno == EEXIST)
                continue; // taken, by a file or a link: the next name
            fail(QStringLiteral("Couldn't create the file"), path);
        }
        qsizetype written = 0;
        // write may take fewer bytes than asked: if 6 of 10 are taken, the next turn sends the
        // remaining 4 from offset 6. Empty content skips the loop and leaves an empty file.
        while (written < content.size()) {
            const ssize_t step = ::write(fd, content.constData() + written, size_t(content.size() - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0)
                break;
            written += step;
        }
        // close can report a write error that came late, so its failure also counts and the file
        // is removed.
        const bool closed = ::close(fd) == 0;
        if (written != content.size() || !closed) {
            ::unlink(nativePath(path).c_str());
            fail(QStringLiteral("Couldn't write the file"), path);
        }
        return path;
    }
    fail(QStringLiteral("Couldn't find a free file name in"), parent.path());
}

void WorkFolder::remove(const QString &path)
{
    if (path.isEmpty() || !inWorkFolder(path))
        return;
    // remove_all takes a link itself away and never descends through one.
    std::error_code ignored;
    // The error code overload reports failures without throwing, and they are dropped: an entry
    // that can't be deleted stays.
    std::filesystem::remove_all(std::filesystem::path(nativePath(path)), ignored);
}

void WorkFolder::removeOlderThan(WorkArea area, const QDateTime &cutoff)
{
    const QString root = rootPath();
    if (root.isEmpty())
        return;
    const QString folder = areaPath(area);
    // Only a real folder of the user's is looked into.
    for (const QString &path : {root, folder}) {
        struct stat found {};
        if (::lstat(nativePath(path).c_str(), &found) != 0 || !S_ISDIR(found.st_mode) || found.st_uid != ::geteuid())
            return;
    }
    // Hidden and System bring in dot files and broken links, which would otherwise be left behind.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        struct stat found {};
        // The entry may have vanished since the listing.
        if (::lstat(nativePath(entry.filePath()).c_str(), &found) != 0)
            continue;
        // Compares whole seconds, and an entry exactly at the cutoff stays. A folder is judged by
        // its own time, which changes when entries directly inside it are added or removed, not
        // when a file in it is rewritten; it is then removed whole.
        if (QDateTime::fromSecsSinceEpoch(found.st_mtim.tv_sec) < cutoff)
            remove(entry.filePath());
    }
}

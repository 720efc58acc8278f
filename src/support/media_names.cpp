/*
 * Copies a picked file into a media folder under a name made from the clock and a checked
 * extension, trying numbered names until one is free. Failures are thrown as MediaStoreError.
 */
#include "support/media_names.h"

#include "support/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int maxExtensionLength = 5;
constexpr int maxNameAttempts = 10000;

bool isSafeExtension(const QString &ext)
{
    if (ext.isEmpty() || ext.size() > maxExtensionLength)
        return false;
    for (const QChar c : ext) {
        // The limit to codes below 128 is needed because isLetterOrNumber also accepts letters and
        // digits of other scripts.
        const bool asciiLetterOrDigit = c.unicode() < 128 && c.isLetterOrNumber();
        if (!asciiLetterOrDigit)
            return false;
    }
    return true;
}

} // namespace

QString safeMediaExtension(const QString &pickedPath, const QString &defaultExtension)
{
    const QString name = QFileInfo(pickedPath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.tar.gz" gives ".gz". "photo." has an empty extension, which the
    // check below turns into the default.
    if (dot <= 0) // no dot, or a name that only starts with one
        return defaultExtension;
    const QString ext = name.mid(dot + 1);
    return isSafeExtension(ext) ? QStringLiteral(".") + ext : defaultExtension;
}

QString storeMediaCopy(const QString &sourcePath, const QString &supportDir, const QString &folderName,
                       const QString &defaultExtension, const Clock &clock)
{
    const QDir folder(QDir(supportDir).filePath(folderName));
    if (!QDir().mkpath(folder.path()))
        throw MediaStoreError("Could not create the media folder");
    const QString stem = QString::number(clock.nowMs());
    const QString ext = safeMediaExtension(sourcePath, defaultExtension);
    if (!QFileInfo(sourcePath).isFile())
        throw MediaStoreError("The picked file is not readable");
    for (int n = 0; n < maxNameAttempts; ++n) {
        // The plain name comes first, then for example "1700000000000-1.jpg" and
        // "1700000000000-2.jpg".
        const QString name = n == 0 ? stem + ext : stem + QStringLiteral("-") + QString::number(n) + ext;
        const QString target = folder.filePath(name);
        if (QFileInfo::exists(target))
            continue;
        // QFile::copy never replaces an existing file, so a name taken meanwhile is skipped.
        if (QFile::copy(sourcePath, target))
            return target;
        // A failed copy with the target now present means the name was taken after the check
        // above, so the next number is tried. With no target, another name would not help and the
        // error is thrown.
        if (!QFileInfo::exists(target))
            throw MediaStoreError("Could not copy the picked file");
    }
    throw MediaStoreError("No free name in the media folder");
}

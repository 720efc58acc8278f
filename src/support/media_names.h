#pragma once

#include <QString>

#include <stdexcept>

class Clock;

// Copies of picked photos and videos live in media folders of their own under
// the application-support directory ("avatars", "bow_photos", ...). A copy is
// named by the milliseconds of the moment of copying plus the picked file's
// extension; a name already taken gets "-1", "-2", ... before the extension.

class MediaStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The picked file's extension with its dot when it is 1 to 5 letters or digits,
// else `defaultExtension` (".jpg" for photos, ".mp4" for videos).
QString safeMediaExtension(const QString &pickedPath, const QString &defaultExtension);

// Copies `sourcePath` into `supportDir`/`folderName` (created when missing) and
// returns the copy's full path. Never overwrites a file. Throws MediaStoreError
// when the folder cannot be made or the copy fails.
QString storeMediaCopy(const QString &sourcePath, const QString &supportDir, const QString &folderName,
                       const QString &defaultExtension, const Clock &clock);

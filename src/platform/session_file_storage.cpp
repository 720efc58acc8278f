/*
 * Keeps keys and texts as one JSON object in a file, with no copy in memory. A read parses the
 * file again; a change loads the whole object, edits it and saves it back, so changes from several
 * places must not overlap. File failures are thrown as SecureStorageError.
 */
#include "platform/session_file_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

SessionFileStorage::SessionFileStorage(QString path) : _path(std::move(path)) {}

bool SessionFileStorage::exists() const
{
    return QFileInfo::exists(_path);
}

QJsonObject SessionFileStorage::entries() const
{
    QFile file(_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SecureStorageError("the sign-in file could not be read");
    // A file that is not ours (damaged, hand-edited) holds nothing usable.
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::optional<QString> SessionFileStorage::read(const QString &key)
{
    const QJsonValue value = entries().value(key);
    // A null entry left by markRemoved() is no string, so it reads as nothing.
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

void SessionFileStorage::write(const QString &key, const QString &value)
{
    QJsonObject all = entries();
    all.insert(key, value);
    save(all);
}

void SessionFileStorage::remove(const QString &key)
{
    QJsonObject all = entries();
    // A null mark counts as contained, so removing a marked key drops the mark too.
    if (!all.contains(key))
        return;
    all.remove(key);
    // With the last entry gone the file goes as well, and exists() turns false.
    if (all.isEmpty())
        erase();
    else
        save(all);
}

void SessionFileStorage::markRemoved(const QString &key)
{
    QJsonObject all = entries();
    all.insert(key, QJsonValue::Null);
    save(all);
}

void SessionFileStorage::erase()
{
    if (QFile::exists(_path) && !QFile::remove(_path))
        throw SecureStorageError("the sign-in file could not be removed");
}

void SessionFileStorage::save(const QJsonObject &entries)
{
    const QFileInfo info(_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw SecureStorageError("the folder of the sign-in file could not be made");
    QSaveFile file(_path);
    // Owner-only before a byte is written; the rename keeps the mode.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw SecureStorageError("the sign-in file could not be written");
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    // QSaveFile remembers a failed write and then refuses to commit, so this check covers the
    // write above too; the old file stays in place.
    if (!file.commit())
        throw SecureStorageError("the sign-in file could not be written");
}

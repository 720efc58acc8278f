#pragma once

#include "platform/secure_storage.h"

#include <QJsonObject>

// Short secrets in one JSON file that only the user can read (mode 0600), for
// systems without a keyring. Every change rewrites the whole file atomically, so
// a crash leaves the old file or the new one, never half of one.
class SessionFileStorage final : public SecureStorage
{
public:
    explicit SessionFileStorage(QString path);

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    const QString &path() const { return _path; }
    bool exists() const;
    // Every entry, for handing them to a keyring that has come back.
    QJsonObject entries() const;
    // Keeps the key as a removal (a null entry, read as no entry): a removal still to
    // be applied elsewhere.
    void markRemoved(const QString &key);
    // Removes the file; not an error when there is none.
    void erase();

private:
    void save(const QJsonObject &entries);

    QString _path;
};

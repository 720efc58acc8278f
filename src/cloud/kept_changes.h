#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class AppDatabase;

// The changes of one account that had not reached the backend when another account's
// data took their place on this computer, kept until that account's next sign-in sends
// them. They are held as the backend takes them (links as uuids, the account's id in
// `user_id`), by table, in the settings: one entry per account.
class KeptChanges
{
public:
    static QString settingFor(const QString &userId);

    // Keeps `rows` of `table` for `userId`. A row kept already under the same `keyColumns`
    // values stays when it is the newer one; otherwise the new row takes its place.
    static void add(AppDatabase &database, const QString &userId, const QString &table, const QJsonArray &rows,
                    const QStringList &keyColumns);
    // The rows kept for `userId`, by table; empty when there are none.
    static QJsonObject read(AppDatabase &database, const QString &userId);
    // Forgets the rows of `table` kept for `userId` (they were sent).
    static void remove(AppDatabase &database, const QString &userId, const QString &table);

private:
    static void write(AppDatabase &database, const QString &userId, const QJsonObject &kept);
};

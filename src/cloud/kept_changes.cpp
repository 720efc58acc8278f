/*
 * Stores unsent rows per account as one JSON object in the settings, with table names as keys and
 * arrays of rows as values. The public methods read the whole object, and add and remove write it
 * back through write, which drops the setting once no table is left.
 */
#include "cloud/kept_changes.h"

#include "data/app_database.h"

#include <QHash>
#include <QJsonDocument>

namespace
{

// What names a row among the rows of its table: its key columns' values.
QString keptKeyOf(const QJsonObject &row, const QStringList &keyColumns)
{
    // As a JSON array the values can't run together: ("a","bc") and ("ab","c") give different
    // keys.
    QJsonArray values;
    for (const QString &column : keyColumns)
        values.append(row.value(column));
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

} // namespace

QString KeptChanges::settingFor(const QString &userId)
{
    return QStringLiteral("sync_kept_changes_") + userId;
}

void KeptChanges::add(AppDatabase &database, const QString &userId, const QString &table, const QJsonArray &rows,
                      const QStringList &keyColumns)
{
    if (rows.isEmpty())
        return;
    QJsonObject kept = read(database, userId);
    QJsonArray tableRows = kept.value(table).toArray();
    // Maps a row's key to its position in `tableRows`. New rows are entered too, so duplicates
    // within `rows` are also merged.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < tableRows.size(); ++i)
        index.insert(keptKeyOf(tableRows.at(i).toObject(), keyColumns), i);
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString key = keptKeyOf(row, keyColumns);
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            index.insert(key, tableRows.size());
            tableRows.append(row);
            continue;
        }
        // Both times are the backend's UTC text of one fixed length: they compare as text.
        const QJsonObject older = tableRows.at(*found).toObject();
        // On equal times the new row wins. If 10:00 is kept, 09:59 changes nothing. A missing time
        // reads as empty text and loses to any real one. Replacing in place keeps the indexed
        // positions valid.
        if (older.value(QLatin1String("updated_at")).toString() <= row.value(QLatin1String("updated_at")).toString())
            tableRows.replace(*found, row);
    }
    kept.insert(table, tableRows);
    write(database, userId, kept);
}

QJsonObject KeptChanges::read(AppDatabase &database, const QString &userId)
{
    const std::optional<QString> text = database.getSetting(settingFor(userId));
    // Text that doesn't parse as an object also gives an empty result.
    return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
}

void KeptChanges::remove(AppDatabase &database, const QString &userId, const QString &table)
{
    QJsonObject kept = read(database, userId);
    if (!kept.contains(table))
        return;
    kept.remove(table);
    write(database, userId, kept);
}

void KeptChanges::write(AppDatabase &database, const QString &userId, const QJsonObject &kept)
{
    if (kept.isEmpty())
        database.db().rawUpdate(QStringLiteral("DELETE FROM settings WHERE key = ?"), {settingFor(userId)});
    else
        database.setSettingUtf8(settingFor(userId), QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

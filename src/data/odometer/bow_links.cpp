/*
 * Keeps odometer rows attached to their bows by storing, in odometer_meta, the old local id in the
 * key and the uuid in the value. Relinking joins those rows to the bows by uuid and rewrites
 * bow_id.
 */
#include "data/odometer/bow_links.h"

#include "data/sql_connection.h"

namespace
{
const QString kPrefix = QStringLiteral("bow_uuid:");
}

void BowLinks::remember(SqlConnection &db)
{
    db.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO odometer_meta (key, value) "
                                "SELECT ? || id, uuid FROM bows WHERE uuid IS NOT NULL AND uuid != '' AND "
                                "(id IN (SELECT bow_id FROM bow_arrow_log) OR id IN (SELECT bow_id FROM bow_service_items))"),
                 {kPrefix});
}

void BowLinks::relink(SqlConnection &db)
{
    const SqlRows remembered = db.rawQuery(
        QStringLiteral("SELECT m.key, b.id FROM odometer_meta m JOIN bows b ON b.uuid = m.value WHERE m.key LIKE ?"),
        {kPrefix + QLatin1Char('%')});
    for (const SqlRow &row : remembered) {
        const QString key = row.value(QStringLiteral("key")).toString();
        bool ok = false;
        const qint64 oldId = key.mid(kPrefix.size()).toLongLong(&ok);
        const qint64 newId = row.value(QStringLiteral("id")).toLongLong();
        // Key "bow_uuid:7" with the bow now stored as 12 turns bow_id 7 into 12.
        if (ok && oldId != newId) {
            for (const char *table : {"bow_arrow_log", "bow_service_items"})
                db.rawUpdate(QStringLiteral("UPDATE %1 SET bow_id = ? WHERE bow_id = ?").arg(QLatin1String(table)),
                             {newId, oldId});
        }
        // Removed even when the id is unchanged; an entry whose bow is absent never enters the
        // join and waits.
        db.rawUpdate(QStringLiteral("DELETE FROM odometer_meta WHERE key = ?"), {key});
    }
}

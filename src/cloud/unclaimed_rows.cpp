/*
 * Sorts the rows made signed out into those that belong to the data's owner and those the next
 * account may take. The links of the synced tables are read into memory once; find then repeats a
 * pass over them until no row of the owner needs a row still counted as unclaimed. The resulting
 * ids answer contains directly and are turned into SQL conditions by where.
 */
#include "cloud/unclaimed_rows.h"

#include "cloud/sync_service.h"
#include "data/sql_connection.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

namespace
{

// A link that places a row under its parent.
struct ParentLink {
    QString column;
    QString parent;
    bool required = false;
};

struct LinkedRow {
    qint64 id = 0;
    QVariantList parents; // one value per link, in the links' order
};

struct TableLinks {
    QString table;
    std::vector<ParentLink> links;
    std::vector<LinkedRow> rows;
};

// The ids become one JSON text, such as [3,7], so the query needs a single placeholder however
// many there are. An empty set gives [], which matches no row.
QString idList(const QSet<qint64> &ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(id);
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Every synced table with the links that hang its rows under a parent, and the values
// of those links in every row, parents' tables first.
std::vector<TableLinks> readLinks(SqlConnection &db)
{
    std::vector<TableLinks> tables;
    // The order of tableSpecs matters to find: a parent whose table has not been sorted yet would
    // count as the owner's.
    for (const SyncService::TableSpec &spec : SyncService::tableSpecs()) {
        SqlConnection::checkIdentifier(spec.table);
        QSet<QString> required;
        for (const SqlRow &column : db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(spec.table)))
            if (column.value(QStringLiteral("notnull")).toInt() != 0)
                required.insert(column.value(QStringLiteral("name")).toString());
        TableLinks table{spec.table, {}, {}};
        QStringList columns{QStringLiteral("id")};
        for (const auto &[column, parent] : spec.foreignKeys) {
            const bool isRequired = required.contains(column);
            // An optional link that does not hang the row under its parent has no say in whose row
            // it is, so it is not read.
            if (!isRequired && !SyncService::isParentLink(spec.table, column))
                continue;
            SqlConnection::checkIdentifier(column);
            table.links.push_back({column, parent, isRequired});
            columns.append(column);
        }
        for (const SqlRow &row :
             db.rawQuery(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), spec.table))) {
            LinkedRow linked{row.value(QStringLiteral("id")).toLongLong(), {}};
            for (const ParentLink &link : table.links)
                linked.parents.append(row.value(link.column));
            table.rows.push_back(std::move(linked));
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

} // namespace

UnclaimedRows UnclaimedRows::find(SqlConnection &db, const SignOutMark &mark)
{
    UnclaimedRows unclaimed(mark);
    const std::vector<TableLinks> tables = readLinks(db);
    // Rows made signed out that a row of the owner needs: they go with it.
    QHash<QString, QSet<qint64>> takenAlong;
    // Each repeat adds at least one new id to takenAlong, since a row already there is never
    // unclaimed, so the loop ends. Example: the owner's row 5 requires row 12, made signed out.
    // The first pass counts 12 as unclaimed, the check below finds 5 and takes 12 along, and the
    // second pass leaves out 12 and the rows that require it.
    for (;;) {
        // Sorting starts afresh, because a row taken along can change the outcome for everything
        // below it.
        unclaimed._ids.clear();
        for (const TableLinks &table : tables) {
            QSet<qint64> &ids = unclaimed._ids[table.table];
            for (const LinkedRow &row : table.rows) {
                if (!mark.madeAfter(table.table, row.id) || takenAlong.value(table.table).contains(row.id))
                    continue;
                bool underRequired = false;
                bool ownersRequired = false;
                bool ownersOptional = false;
                for (std::size_t i = 0; i < table.links.size(); ++i) {
                    const QVariant &parent = row.parents.at(qsizetype(i));
                    if (!isSet(parent))
                        continue;
                    // The parents' tables came first: their rows are sorted already.
                    const bool owners = !unclaimed.contains(table.links[i].parent, parent);
                    if (table.links[i].required) {
                        underRequired = true;
                        ownersRequired = ownersRequired || owners;
                    } else {
                        ownersOptional = ownersOptional || owners;
                    }
                }
                // Once a required link is set, only required links decide: a row under an
                // unclaimed required parent stays unclaimed even if an optional link names a row
                // of the owner. A row with no link set is unclaimed.
                if (!(underRequired ? ownersRequired : ownersOptional))
                    ids.insert(row.id);
            }
        }
        bool more = false;
        for (const TableLinks &table : tables) {
            for (const LinkedRow &row : table.rows) {
                if (unclaimed.contains(table.table, row.id))
                    continue;
                for (std::size_t i = 0; i < table.links.size(); ++i) {
                    const QVariant &parent = row.parents.at(qsizetype(i));
                    if (table.links[i].required && isSet(parent) && unclaimed.contains(table.links[i].parent, parent)) {
                        takenAlong[table.links[i].parent].insert(parent.toLongLong());
                        more = true;
                    }
                }
            }
        }
        if (!more)
            return unclaimed;
    }
}

// Event marks have no entry in _ids and are judged by the sign-out mark alone. Scores and arrows
// follow their round archer. A table that was not sorted gets the condition 0, which holds for no
// row.
std::pair<QString, QVariantList> UnclaimedRows::where(const QString &table) const
{
    if (table == QLatin1String("event_marks"))
        return _mark.madeAfter(table);
    if (table == QLatin1String("round_scores") || table == QLatin1String("round_arrows"))
        return {QStringLiteral("round_archer_id IN (SELECT value FROM json_each(?))"),
                {idList(_ids.value(QStringLiteral("round_archers")))}};
    if (!_ids.contains(table))
        return {QStringLiteral("0"), {}};
    return {QStringLiteral("id IN (SELECT value FROM json_each(?))"), {idList(_ids.value(table))}};
}

bool UnclaimedRows::contains(const QString &table, const QVariant &id) const
{
    // A null id must be refused first, as toLongLong would turn it into 0.
    return isSet(id) && _ids.value(table).contains(id.toLongLong());
}

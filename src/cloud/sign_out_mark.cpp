/*
 * Records which rows existed at sign-out and later tells rows made since from those. `take` stores
 * the owner, the highest id per table and the event mark keys as one JSON setting; `read` turns
 * that setting into one of three scopes; both `madeAfter` forms answer from the scope, one as an
 * SQL condition for many rows and one for a single id.
 */
#include "cloud/sign_out_mark.h"

#include "cloud/sync_service.h"
#include "data/app_database.h"

#include <QJsonDocument>

namespace
{

const QString markOwner = QStringLiteral("owner");
const QString markIds = QStringLiteral("ids");
const QString markEventMarks = QStringLiteral("event_marks");

bool followsRoundArcher(const QString &table)
{
    return table == QLatin1String("round_scores") || table == QLatin1String("round_arrows");
}

} // namespace

SignOutMark::SignOutMark(Scope scope, QJsonObject ids, QJsonArray eventMarks)
    : _scope(scope), _ids(std::move(ids)), _eventMarks(std::move(eventMarks))
{
}

void SignOutMark::take(AppDatabase &database, const QString &owner)
{
    SqlConnection &db = database.db();
    QJsonObject ids;
    for (const SyncService::TableSpec &spec : SyncService::tableSpecs()) {
        // A table name cannot be a bound argument and is pasted into the SQL text, so it is
        // checked first.
        SqlConnection::checkIdentifier(spec.table);
        // An empty table is marked with 0, so a first row with id 1 counts as made after the mark.
        ids.insert(spec.table, db.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(spec.table))
                                   .toLongLong());
    }
    QJsonArray keys;
    for (const SqlRow &row : db.rawQuery(QStringLiteral("SELECT key FROM event_marks")))
        keys.append(row.value(QStringLiteral("key")).toString());
    const QJsonObject mark{{markOwner, owner}, {markIds, ids}, {markEventMarks, keys}};
    database.setSetting(QLatin1String(setting), QString::fromUtf8(QJsonDocument(mark).toJson(QJsonDocument::Compact)));
}

void SignOutMark::clear(AppDatabase &database)
{
    database.db().rawUpdate(QStringLiteral("DELETE FROM settings WHERE key = ?"), {QLatin1String(setting)});
}

SignOutMark SignOutMark::read(AppDatabase &database, const std::optional<QString> &owner)
{
    if (!owner)
        return SignOutMark(Scope::everyRow);
    // A missing or unreadable setting gives an empty object, whose owner does not match, and so
    // ends in the scope that offers no row.
    const QJsonObject mark =
        QJsonDocument::fromJson(database.getSetting(QLatin1String(setting)).value_or(QString()).toUtf8()).object();
    if (mark.value(markOwner).toString() != *owner)
        return SignOutMark(Scope::noRow);
    return SignOutMark(Scope::marked, mark.value(markIds).toObject(), mark.value(markEventMarks).toArray());
}

std::pair<QString, QVariantList> SignOutMark::madeAfter(const QString &table) const
{
    if (_scope == Scope::everyRow)
        return {QStringLiteral("1"), {}};
    if (_scope == Scope::noRow)
        return {QStringLiteral("0"), {}};
    // Event marks are told apart by key, not by id. The key list is bound as one JSON text that
    // SQLite unfolds, so its length does not change the statement.
    if (table == markEventMarks)
        return {QStringLiteral("key NOT IN (SELECT value FROM json_each(?))"),
                {QString::fromUtf8(QJsonDocument(_eventMarks).toJson(QJsonDocument::Compact))}};
    const QString idTable = followsRoundArcher(table) ? QStringLiteral("round_archers") : table;
    // A table the mark does not know came with a newer version: its rows stay the owner's.
    if (!_ids.contains(idTable))
        return {QStringLiteral("0"), {}};
    // With round archers marked at 12, a score under round archer 13 is new and one under 12 is
    // not, whenever the score itself was written.
    return {followsRoundArcher(table) ? QStringLiteral("round_archer_id > ?") : QStringLiteral("id > ?"),
            {_ids.value(idTable).toInteger()}};
}

bool SignOutMark::madeAfter(const QString &table, const QVariant &id) const
{
    // A link that is null names no row, so it is no new row in the unrestricted scope either.
    if (!id.isValid() || id.isNull())
        return false;
    if (_scope != Scope::marked)
        return _scope == Scope::everyRow;
    return _ids.contains(table) && id.toLongLong() > _ids.value(table).toInteger();
}

/*
 * Provides the write path shared by the stores: `write` holds the clock, runs the work in a
 * transaction and then reloads. A counter of running own writes keeps the database's change signal
 * from reloading the store a second time, while commits from elsewhere reload it if they touch a
 * watched table. The row helpers leave reloading to their caller. Deletes only mark rows, and the
 * stamp shared by a parent and its children is what lets `restore` find them again.
 */
#include "data/repository.h"

#include "support/error_log.h"

#include <algorithm>

Repository::Repository(AppDatabase &db, const Clock &clock, QObject *parent)
    : QObject(parent), _db(db), _clock(clock)
{
}

void Repository::HeldClock::hold()
{
    // Only the outermost hold samples the time. When `softDelete` runs inside `write`, the depth
    // goes from 1 to 2 and the first moment stays.
    if (_depth++ == 0)
        _held = _source.now();
}

void Repository::HeldClock::release()
{
    if (--_depth == 0)
        _held = QDateTime();
}

void Repository::transact(const std::function<void()> &work)
{
    const OneNow now(*this);
    // Must be raised before the commit, because `onTablesChanged` ignores signals only while it is
    // above zero. It is a counter and not a flag since transactions nest.
    ++_ownWrites;
    try {
        _raw().transaction(work);
    } catch (...) {
        // Lowered on failure as well, or the store would ignore other writers' commits from then
        // on.
        --_ownWrites;
        throw;
    }
    --_ownWrites;
}

void Repository::write(const std::function<void()> &work)
{
    transact(work);
    // The hold and the counter have ended with `transact`, so the reload runs on live time unless
    // the caller has a `OneNow` of its own.
    load();
}

void Repository::watch(const QStringList &tables)
{
    _watched = tables;
    // A later call replaces the table list but does not connect again; a second connection would
    // reload twice per commit.
    if (!_watching)
        _watching = connect(&_db, &AppDatabase::tablesChanged, this, &Repository::onTablesChanged);
}

void Repository::onTablesChanged(const QStringList &tables)
{
    if (_ownWrites > 0)
        return;
    const bool mine = std::any_of(tables.begin(), tables.end(), [&](const QString &t) { return _watched.contains(t); });
    if (!mine)
        return;
    // Another writer's commit: it succeeded, so a failing reload must not look like its failure.
    try {
        load();
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Reload ") + _watched.join(QStringLiteral(", ")), error);
    }
}

qint64 Repository::insertMirrored(const QString &table, SqlRow row, bool hasCreatedAt)
{
    const qint64 now = nowMs();
    // Left out so that the database assigns the id, which is returned at the end.
    row.remove(QStringLiteral("id"));
    row.insert(QStringLiteral("uuid"), AppDatabase::newUuid());
    if (hasCreatedAt && !row.contains(QStringLiteral("created_at")))
        row.insert(QStringLiteral("created_at"), now);
    // A stamp the caller made is kept unless the push watermark has passed it.
    const QVariant stamp = row.value(QStringLiteral("updated_at"));
    // `now` has already been through `LocalStamps::next` in `nowMs`, so only a stamp from the
    // caller needs it here.
    row.insert(QStringLiteral("updated_at"), !stamp.isValid() || stamp.isNull()
                                                 ? now
                                                 : LocalStamps::next(_raw(), stamp.toLongLong()));
    row.insert(QStringLiteral("deleted_at"), QVariant());
    return _raw().insert(table, row);
}

void Repository::updateMirrored(const QString &table, SqlRow row, qint64 id)
{
    // A table name cannot be bound as a parameter and becomes part of the SQL text, hence the
    // check.
    SqlConnection::checkIdentifier(table);
    row.remove(QStringLiteral("id"));
    row.remove(QStringLiteral("uuid"));
    row.remove(QStringLiteral("created_at"));
    row.remove(QStringLiteral("deleted_at")); // only a delete or an undo changes it
    // Supplies the stored stamp and values for the comparison, and throws for a row that is no
    // longer live before anything is written.
    const SqlRow before = liveRow(table, id);
    const QVariant stamp = row.value(QStringLiteral("updated_at"));
    const bool stamped = stamp.isValid() && !stamp.isNull();
    // With a stored stamp of 1000: a row still carrying 1000 and equal values keeps it, one with a
    // changed column gets a stamp later than 1000, and one carrying 1200 goes to the branch below.
    // A row without a stamp always gets a new one.
    if (!stamped || stamp.toLongLong() <= before.value(QStringLiteral("updated_at")).toLongLong()) {
        const bool edited = std::any_of(row.keyValueBegin(), row.keyValueEnd(), [&](const auto &column) {
            return column.first != QLatin1String("updated_at") && !sameValue(column.second, before.value(column.first));
        });
        if (edited || !stamped)
            row.insert(QStringLiteral("updated_at"), stampAfter(before.value(QStringLiteral("updated_at")).toLongLong()));
    } else {
        row.insert(QStringLiteral("updated_at"), LocalStamps::next(_raw(), stamp.toLongLong()));
    }
    const int changed = _raw().update(table, row, QStringLiteral("id = ? AND deleted_at IS NULL"), {id});
    if (changed == 0)
        throw StoreError::deleted(table, id);
}

SqlRow Repository::liveRow(const QString &table, qint64 id) const
{
    SqlConnection::checkIdentifier(table);
    SqlRows stored =
        _raw().rawQuery(QStringLiteral("SELECT * FROM %1 WHERE id = ? AND deleted_at IS NULL").arg(table), {id});
    if (stored.empty())
        throw StoreError::deleted(table, id);
    return std::move(stored.front());
}

qint64 Repository::storedStamp(const QString &table, const QString &where, const QVariantList &args) const
{
    SqlConnection::checkIdentifier(table);
    // MAX over no rows yields NULL, which becomes 0 and so lies before any real stamp. Over
    // several rows the newest counts.
    const QVariant stamp =
        _raw().scalar(QStringLiteral("SELECT MAX(updated_at) FROM %1 WHERE %2").arg(table, where), args);
    return stamp.isValid() && !stamp.isNull() ? stamp.toLongLong() : 0;
}

bool Repository::sameValue(const QVariant &written, const QVariant &stored)
{
    // Null equals only null. Converted by the cases below, it would look the same as a stored 0 or
    // empty text, and clearing a field would go unnoticed.
    if (written.isNull() || stored.isNull())
        return written.isNull() == stored.isNull();
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        // A fractional value is compared as a double: 2.4 against a stored 2 is a change, which a
        // comparison as integers would miss.
        return (written.typeId() == QMetaType::Double || written.typeId() == QMetaType::Float)
                   ? written.toDouble() == stored.toDouble()
                   : written.toLongLong() == stored.toLongLong();
    case QMetaType::Double:
        return written.toDouble() == stored.toDouble();
    case QMetaType::QByteArray:
        return written.toByteArray() == stored.toByteArray();
    default:
        return written.toString() == stored.toString();
    }
}

qint64 Repository::softDelete(const QString &table, qint64 id, const std::vector<ChildLink> &children)
{
    SqlConnection::checkIdentifier(table);
    qint64 stamp = 0;
    transact([&] {
        // Read without a filter on `deleted_at`, since a missing row and one deleted earlier are
        // handled differently below.
        const SqlRows rows =
            _raw().rawQuery(QStringLiteral("SELECT deleted_at, updated_at FROM %1 WHERE id = ?").arg(table), {id});
        if (rows.empty()) {
            // Callers still receive a usable stamp to pass on to `unlink`.
            stamp = nowMs();
            return; // nothing there to delete
        }
        const QVariant deletedAt = rows.front().value(QStringLiteral("deleted_at"));
        if (!deletedAt.isNull()) {
            // Deleted before: re-stamping it would split it from the children of that delete.
            stamp = deletedAt.toLongLong();
            return;
        }
        stamp = stampAfter(rows.front().value(QStringLiteral("updated_at")).toLongLong());
        _raw().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = ? "
                                        "WHERE id = ? AND deleted_at IS NULL").arg(table),
                         {stamp, stamp, id});
        // Children deleted earlier are not matched and keep their own stamp, so a later `restore`
        // leaves them deleted. With a stamp of 5000, a live child last updated at 5200 gets
        // `deleted_at` 5000 and `updated_at` 5201.
        for (const ChildLink &child : children) {
            SqlConnection::checkIdentifier(child.table);
            SqlConnection::checkIdentifier(child.parentColumn);
            _raw().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                            "WHERE %2 = ? AND deleted_at IS NULL")
                                 .arg(child.table, child.parentColumn),
                             {stamp, stamp, id});
        }
    });
    return stamp;
}

void Repository::restore(const QString &table, qint64 id, qint64 stamp, const std::vector<ChildLink> &children)
{
    SqlConnection::checkIdentifier(table);
    const qint64 now = nowMs();
    transact([&] {
        // The row is revived only if it still carries exactly this deletion stamp; with another
        // one nothing matches. The caller has to reload afterwards.
        _raw().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = NULL, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                        "WHERE id = ? AND deleted_at = ?")
                             .arg(table),
                         {now, id, stamp});
        // Needs the same child list as the delete: a table left out here stays deleted. A child
        // deleted on its own at 3000 is not revived by a stamp of 5000.
        for (const ChildLink &child : children) {
            SqlConnection::checkIdentifier(child.table);
            SqlConnection::checkIdentifier(child.parentColumn);
            _raw().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = NULL, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                            "WHERE %2 = ? AND deleted_at = ?")
                                 .arg(child.table, child.parentColumn),
                             {now, id, stamp});
        }
    });
}

void Repository::unlink(const QString &table, const QString &column, qint64 id, qint64 stamp)
{
    SqlConnection::checkIdentifier(table);
    SqlConnection::checkIdentifier(column);
    // Opens no transaction, so call it inside one together with the delete it belongs to. With a
    // stamp of 1000, a row at 900 moves to 1000 and one at 1500 to 1501. IFNULL is needed because
    // SQLite's MAX returns NULL as soon as one argument is NULL.
    _raw().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = NULL, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) WHERE %2 = ?").arg(table, column),
                     {stamp, id});
}

void Repository::logUnreadableRow(const QString &table, const SqlRow &row, const std::exception &error)
{
    const QVariant id = row.value(QStringLiteral("id"));
    // A row read without an `id` column is logged without a row number.
    const QString which = id.isValid() ? QStringLiteral(" (row %1)").arg(id.toString()) : QString();
    ErrorLog::record(QStringLiteral("Load ") + table, QString::fromUtf8(error.what()) + which);
}

#include "data/repository.h"

#include "support/error_log.h"

Repository::Repository(AppDatabase &db, const Clock &clock, QObject *parent)
    : QObject(parent), _db(db), _clock(clock)
{
}

void Repository::HeldClock::hold()
{
    if (_depth++ == 0)
        _held = _source.now();
}

void Repository::HeldClock::release()
{
    if (--_depth == 0)
        _held = QDateTime();
}

void Repository::write(const std::function<void()> &work)
{
    {
        const OneNow now(*this);
        _raw().transaction(work);
    }
    load();
}

qint64 Repository::insertMirrored(const QString &table, SqlRow row, bool hasCreatedAt)
{
    const qint64 now = nowMs();
    row.remove(QStringLiteral("id"));
    row.insert(QStringLiteral("uuid"), AppDatabase::newUuid());
    if (hasCreatedAt && !row.contains(QStringLiteral("created_at")))
        row.insert(QStringLiteral("created_at"), now);
    const QVariant stamp = row.value(QStringLiteral("updated_at"));
    if (!stamp.isValid() || stamp.isNull())
        row.insert(QStringLiteral("updated_at"), now);
    row.insert(QStringLiteral("deleted_at"), QVariant());
    return _raw().insert(table, row);
}

void Repository::updateMirrored(const QString &table, SqlRow row, qint64 id)
{
    row.remove(QStringLiteral("id"));
    row.remove(QStringLiteral("uuid"));
    row.remove(QStringLiteral("created_at"));
    const QVariant stamp = row.value(QStringLiteral("updated_at"));
    if (!stamp.isValid() || stamp.isNull())
        row.insert(QStringLiteral("updated_at"), nowMs());
    _raw().update(table, row, QStringLiteral("id = ?"), {id});
}

qint64 Repository::softDelete(const QString &table, qint64 id, const std::vector<ChildLink> &children)
{
    SqlConnection::checkIdentifier(table);
    const qint64 stamp = nowMs();
    _raw().transaction([&] {
        _raw().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = ? WHERE id = ?").arg(table),
                         {stamp, stamp, id});
        for (const ChildLink &child : children) {
            SqlConnection::checkIdentifier(child.table);
            SqlConnection::checkIdentifier(child.parentColumn);
            _raw().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = ? "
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
    _raw().transaction([&] {
        _raw().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = NULL, updated_at = ? "
                                        "WHERE id = ? AND deleted_at = ?")
                             .arg(table),
                         {now, id, stamp});
        for (const ChildLink &child : children) {
            SqlConnection::checkIdentifier(child.table);
            SqlConnection::checkIdentifier(child.parentColumn);
            _raw().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = NULL, updated_at = ? "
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
    _raw().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = NULL, updated_at = ? WHERE %2 = ?").arg(table, column),
                     {stamp, id});
}

void Repository::logUnreadableRow(const QString &table, const SqlRow &row, const std::exception &error)
{
    const QVariant id = row.value(QStringLiteral("id"));
    const QString which = id.isValid() ? QStringLiteral(" (row %1)").arg(id.toString()) : QString();
    ErrorLog::record(QStringLiteral("Load ") + table, QString::fromUtf8(error.what()) + which);
}

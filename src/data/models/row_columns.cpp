/*
 * Converts between epoch milliseconds and date-times, and uses this to move the sync columns
 * between a row and a model.
 */
#include "data/models/row_columns.h"

QDateTime dateTimeFromMs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// None stays none, so a NULL time does not turn into the epoch, 1970.
std::optional<QDateTime> dateTimeFromMs(std::optional<qint64> ms)
{
    if (!ms)
        return std::nullopt;
    return dateTimeFromMs(*ms);
}

qint64 msOf(const QDateTime &time)
{
    return time.toMSecsSinceEpoch();
}

QVariant sqlTime(const std::optional<QDateTime> &time)
{
    return time ? QVariant(msOf(*time)) : QVariant();
}

void MirroredRow::readSyncColumns(const RowReader &r)
{
    uuid = r.optText(QStringLiteral("uuid"));
    updatedAt = dateTimeFromMs(r.optInteger(QStringLiteral("updated_at")));
    deletedAt = dateTimeFromMs(r.optInteger(QStringLiteral("deleted_at")));
}

// Without a uuid the row lacks that key altogether, while missing times are written as explicit
// NULLs.
void MirroredRow::writeSyncColumns(SqlRow &row) const
{
    if (uuid)
        row.insert(QStringLiteral("uuid"), *uuid);
    row.insert(QStringLiteral("updated_at"), sqlTime(updatedAt));
    row.insert(QStringLiteral("deleted_at"), sqlTime(deletedAt));
}

#pragma once

#include "data/row_reader.h"

#include <QDateTime>

#include <optional>

// Time columns hold milliseconds since the epoch; models carry local date-times.
QDateTime dateTimeFromMs(qint64 ms);
std::optional<QDateTime> dateTimeFromMs(std::optional<qint64> ms);
qint64 msOf(const QDateTime &time);
QVariant sqlTime(const std::optional<QDateTime> &time);

// The sync columns every mirrored row carries. `updatedAt` none is written as
// NULL, which the repository turns into the time of the write.
struct MirroredRow
{
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

protected:
    void readSyncColumns(const RowReader &r);
    // Writes `uuid` only when set, `updated_at` and `deleted_at` always.
    void writeSyncColumns(SqlRow &row) const;
};

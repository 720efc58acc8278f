#include "data/chrono_reading_repository.h"

#include "data/list_filter.h"

namespace {

const QString table = QStringLiteral("chrono_readings");

} // namespace

void ChronoReadingRepository::load()
{
    _readings = readRows<ChronoReadingEntry>(
        table, QStringLiteral("SELECT * FROM chrono_readings WHERE deleted_at IS NULL ORDER BY recorded_at DESC"), {},
        &ChronoReadingEntry::fromRow);
    notify();
}

QList<ChronoReadingEntry> ChronoReadingRepository::forBow(qint64 bowId) const
{
    return filtered(_readings, [&](const ChronoReadingEntry &reading) { return reading.bowId == bowId; });
}

void ChronoReadingRepository::add(const ChronoReadingEntry &entry)
{
    write([&] { insertMirrored(table, entry.toRow()); });
}

void ChronoReadingRepository::remove(qint64 id)
{
    softDelete(table, id);
    load();
}

/*
 * Loads chronograph readings in descending recorded_at order; forBow() filters the list already in
 * memory, so it runs no query of its own.
 */
#include "data/chrono_reading_repository.h"

#include "data/list_filter.h"

ChronoReadingRepository::ChronoReadingRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : EntryListRepository(db, clock, parent, QStringLiteral("chrono_readings"), QStringLiteral("recorded_at DESC"))
{
}

QList<ChronoReadingEntry> ChronoReadingRepository::forBow(qint64 bowId) const
{
    return filtered(_entries, [&](const ChronoReadingEntry &reading) { return reading.bowId == bowId; });
}

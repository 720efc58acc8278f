/*
 * Replaces the entry list with the rows not soft-deleted, newest recording first, then calls
 * notify.
 */
#include "data/shot_tracker_repository.h"

void ShotTrackerRepository::load()
{
    _entries = readRows<ShotTrackerEntry>(
        QStringLiteral("shot_tracker_entries"),
        QStringLiteral("SELECT * FROM shot_tracker_entries WHERE deleted_at IS NULL ORDER BY recorded_at DESC"), {},
        &ShotTrackerEntry::fromRow);
    notify();
}

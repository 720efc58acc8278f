#pragma once

#include "data/entry_list_repository.h"
#include "data/models/shot_tracker_entry.h"

// Shot-steadiness recordings (table `shot_tracker_entries`), newest first. They
// arrive through sync; this store only reads them.
class ShotTrackerRepository : public EntryListRepository<ShotTrackerEntry>
{
    Q_OBJECT
public:
    explicit ShotTrackerRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr)
        : EntryListRepository(db, clock, parent, QStringLiteral("shot_tracker_entries"),
                              QStringLiteral("recorded_at DESC"))
    {
    }

    const QList<ShotTrackerEntry> &entries() const { return _entries; }
};

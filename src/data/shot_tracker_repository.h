#pragma once

#include "data/models/shot_tracker_entry.h"
#include "data/repository.h"

// Shot-steadiness recordings (table `shot_tracker_entries`), newest first. They
// arrive through sync; this store only reads them.
class ShotTrackerRepository : public Repository
{
    Q_OBJECT
public:
    using Repository::Repository;

    void load() override;

    const QList<ShotTrackerEntry> &entries() const { return _entries; }

private:
    QList<ShotTrackerEntry> _entries;
};

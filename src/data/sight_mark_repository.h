#pragma once

#include "data/entry_list_repository.h"
#include "data/models/sight_mark_entry.h"

// The sight-mark log (table `sight_marks`), shortest distance first. Distances are
// ordered by the bare number: yards and meters interleave by value.
class SightMarkRepository : public EntryListRepository<SightMarkEntry>
{
    Q_OBJECT
public:
    explicit SightMarkRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    const QList<SightMarkEntry> &marks() const { return _entries; }
    // The bow's marks, shortest distance first.
    QList<SightMarkEntry> forBow(qint64 bowId) const;

    void add(const SightMarkEntry &entry) { insertEntry(entry); }
    void remove(qint64 id) { softDeleteEntry(id); }
};

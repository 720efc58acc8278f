#pragma once

#include "data/entry_list_repository.h"
#include "data/models/chrono_reading_entry.h"

// The store of saved chronograph readings (table `chrono_readings`), newest first.
class ChronoReadingRepository : public EntryListRepository<ChronoReadingEntry>
{
    Q_OBJECT
public:
    explicit ChronoReadingRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    const QList<ChronoReadingEntry> &readings() const { return _entries; }
    // The bow's readings, newest recorded first.
    QList<ChronoReadingEntry> forBow(qint64 bowId) const;

    void add(const ChronoReadingEntry &entry) { insertEntry(entry); }
    void remove(qint64 id) { softDeleteEntry(id); }
};

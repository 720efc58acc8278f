#pragma once

#include "data/entry_list_repository.h"
#include "data/models/practice_session_entry.h"

// The practice session log (table `practice_sessions`), newest start first. Every
// load ends by soft-deleting finished sessions that counted no arrows, unless they
// belong to a routine that shoots none or a live photo group points at them.
class PracticeSessionRepository : public EntryListRepository<PracticeSessionEntry>
{
    Q_OBJECT
public:
    explicit PracticeSessionRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    // Reads the live rows and notifies, then prunes (notifying again when it removed any).
    void load() override;

    const QList<PracticeSessionEntry> &entries() const { return _entries; }
    // Inserts the entry with a fresh uuid; returns it with its new id, also when the
    // prune removed it again.
    PracticeSessionEntry add(const PracticeSessionEntry &entry);
    // Writes the entry's columns over its row, stamped now.
    void update(const PracticeSessionEntry &entry);
    void remove(qint64 id) { softDeleteEntry(id); }

    QList<PracticeSessionEntry> forArcher(qint64 archerId) const;
    // Arrows of the archer's sessions started on today's local calendar date.
    int todayTotal(qint64 archerId) const;

private:
    void _pruneEmpty();
};

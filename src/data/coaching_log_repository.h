#pragma once

#include "data/entry_list_repository.h"
#include "data/models/coaching_log_entry.h"

// The AI coaching exchanges and notes (table `coaching_log`): the newest 200 live
// entries of any archer, newest first (the later written first among equal times).
class CoachingLogRepository : public EntryListRepository<CoachingLogEntry>
{
    Q_OBJECT
public:
    static constexpr int loadLimit = 200;

    explicit CoachingLogRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    const QList<CoachingLogEntry> &entries() const { return _entries; }
    // The loaded entries of that archer; none selects those written without an archer.
    QList<CoachingLogEntry> forArcher(std::optional<qint64> archerId) const;

    // Writes the entry and takes it into the list without reading the others again.
    void add(const CoachingLogEntry &entry);
};

#pragma once

#include "data/models/coaching_log_entry.h"
#include "data/repository.h"

// The AI coaching exchanges and notes (table `coaching_log`): the newest 200 live
// entries of any archer, newest first.
class CoachingLogRepository : public Repository
{
    Q_OBJECT
public:
    static constexpr int loadLimit = 200;

    using Repository::Repository;

    void load() override;

    const QList<CoachingLogEntry> &entries() const { return _entries; }
    // The loaded entries of that archer; none selects those written without an archer.
    QList<CoachingLogEntry> forArcher(std::optional<qint64> archerId) const;

    void add(const CoachingLogEntry &entry);

private:
    QList<CoachingLogEntry> _entries;
};

#include "data/coaching_log_repository.h"

#include "data/list_filter.h"

CoachingLogRepository::CoachingLogRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : EntryListRepository(db, clock, parent, QStringLiteral("coaching_log"), QStringLiteral("created_at DESC"),
                          loadLimit)
{
}

QList<CoachingLogEntry> CoachingLogRepository::forArcher(std::optional<qint64> archerId) const
{
    return filtered(_entries, [&](const CoachingLogEntry &entry) { return entry.archerId == archerId; });
}

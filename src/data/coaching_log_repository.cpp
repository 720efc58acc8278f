#include "data/coaching_log_repository.h"

#include "data/list_filter.h"

void CoachingLogRepository::load()
{
    _entries = readRows<CoachingLogEntry>(
        QStringLiteral("coaching_log"),
        QStringLiteral("SELECT * FROM coaching_log WHERE deleted_at IS NULL ORDER BY created_at DESC LIMIT ?"),
        {loadLimit}, &CoachingLogEntry::fromRow);
    notify();
}

QList<CoachingLogEntry> CoachingLogRepository::forArcher(std::optional<qint64> archerId) const
{
    return filtered(_entries, [&](const CoachingLogEntry &entry) { return entry.archerId == archerId; });
}

void CoachingLogRepository::add(const CoachingLogEntry &entry)
{
    write([&] { insertMirrored(QStringLiteral("coaching_log"), entry.toRow()); });
}

/*
 * Holds the newest coaching log entries in memory, up to loadLimit. add() writes an entry, reads
 * the stored row back and places it in the held list, reloading everything only when that row
 * cannot be read.
 */
#include "data/coaching_log_repository.h"

#include "data/list_filter.h"

#include <algorithm>

CoachingLogRepository::CoachingLogRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : EntryListRepository(db, clock, parent, QStringLiteral("coaching_log"), QStringLiteral("created_at DESC, id DESC"),
                          loadLimit)
{
}

QList<CoachingLogEntry> CoachingLogRepository::forArcher(std::optional<qint64> archerId) const
{
    // An empty archerId matches just the entries that have no archer, not all of them.
    return filtered(_entries, [&](const CoachingLogEntry &entry) { return entry.archerId == archerId; });
}

void CoachingLogRepository::add(const CoachingLogEntry &entry)
{
    qint64 id = 0;
    transact([&] { id = insertMirrored(table(), entry.toRow(clock())); });
    std::optional<CoachingLogEntry> added;
    const SqlRows rows = _raw().rawQuery(QStringLiteral("SELECT * FROM coaching_log WHERE id = ?"), {id});
    if (rows.size() == 1) {
        try {
            added = CoachingLogEntry::fromRow(rows.front());
        } catch (const std::exception &) {
            // The full load logs the row it cannot read.
        }
    }
    if (!added) {
        load();
        return;
    }
    // In the load's order: newest created first, the higher id first among equal times.
    const auto before = std::find_if(_entries.cbegin(), _entries.cend(), [&](const CoachingLogEntry &held) {
        return held.createdAt < added->createdAt || (held.createdAt == added->createdAt && held.id < added->id);
    });
    _entries.insert(before - _entries.cbegin(), *std::move(added));
    // Drops the oldest entry. If the list was full and the new entry is older than all others, it
    // is the one dropped.
    if (_entries.size() > loadLimit)
        _entries.resize(loadLimit);
    notify();
}

/*
 * Keeps the practice log in step with its table and clears out finished sessions that recorded
 * nothing. Loading fills _entries and then prunes them, so the queries by archer and the day's
 * total work on the list in memory. Additions and edits go through write(), and an added session
 * may already be pruned when add() looks for it.
 */
#include "data/practice/practice_session_repository.h"

#include "data/list_filter.h"
#include "data/practice/guided_drills.h"
#include "data/store_error.h"

#include <QSet>

PracticeSessionRepository::PracticeSessionRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : EntryListRepository(db, clock, parent, QStringLiteral("practice_sessions"), QStringLiteral("started_at DESC"))
{
}

void PracticeSessionRepository::load()
{
    EntryListRepository::load();
    _pruneEmpty();
}

void PracticeSessionRepository::_pruneEmpty()
{
    QList<qint64> candidates;
    for (const PracticeSessionEntry &entry : std::as_const(_entries)) {
        // A session still running has no endedAt and is kept, since its arrows may yet come.
        // Routines that shoot no arrows are kept by their label.
        if (entry.totalArrows == 0 && entry.endedAt && entry.id && !isGuidedRoutineLabel(entry.formatLabel))
            candidates.append(*entry.id);
    }
    if (candidates.isEmpty())
        return;
    QSet<qint64> linked;
    const SqlRows rows = _raw().rawQuery(QStringLiteral(
        "SELECT practice_session_id FROM photo_group_sessions WHERE practice_session_id IS NOT NULL AND deleted_at IS NULL"));
    for (const SqlRow &row : rows)
        linked.insert(row.value(QStringLiteral("practice_session_id")).toLongLong());
    candidates.removeIf([&](qint64 id) { return linked.contains(id); });
    if (candidates.isEmpty())
        return;
    // One stamp is shared by the whole batch, and the transaction keeps a failure from leaving it
    // half deleted.
    const qint64 stamp = nowMs();
    transact([&] {
        for (qint64 id : std::as_const(candidates))
            _raw().update(table(), {{QStringLiteral("deleted_at"), stamp}, {QStringLiteral("updated_at"), stamp}},
                          QStringLiteral("id = ?"), {id});
    });
    _entries.removeIf([&](const PracticeSessionEntry &entry) { return candidates.contains(entry.id.value_or(-1)); });
    notify();
}

PracticeSessionEntry PracticeSessionRepository::add(const PracticeSessionEntry &entry)
{
    SqlRow inserted;
    qint64 id = 0;
    write([&] {
        inserted = entry.toRow(clock());
        id = insertMirrored(table(), inserted);
        // Reads the row back so that the result can be built from stored values when the entry is
        // not in _entries.
        inserted = _raw().rawQuery(QStringLiteral("SELECT * FROM practice_sessions WHERE id = ?"), {id}).front();
    });
    for (const PracticeSessionEntry &loaded : std::as_const(_entries)) {
        if (loaded.id == id)
            return loaded;
    }
    PracticeSessionEntry stored = PracticeSessionEntry::fromRow(inserted);
    stored.id = id;
    return stored;
}

void PracticeSessionRepository::update(const PracticeSessionEntry &entry)
{
    // Without an id there is no row to address, so this throws before anything is written.
    if (!entry.id)
        throw StoreError::deleted(table(), 0);
    SqlRow row = entry.toRow(clock());
    row.insert(QStringLiteral("updated_at"), nowMs());
    write([&] { updateMirrored(table(), row, *entry.id); });
}

QList<PracticeSessionEntry> PracticeSessionRepository::forArcher(qint64 archerId) const
{
    return filtered(_entries, [&](const PracticeSessionEntry &entry) { return entry.archerId == archerId; });
}

int PracticeSessionRepository::todayTotal(qint64 archerId) const
{
    // Both dates are local, so a session begun at 23:50 counts wholly towards the day it started.
    const QDate today = clock().now().toLocalTime().date();
    int total = 0;
    for (const PracticeSessionEntry &entry : std::as_const(_entries)) {
        if (entry.archerId == archerId && entry.startedAt.toLocalTime().date() == today)
            total += entry.totalArrows;
    }
    return total;
}

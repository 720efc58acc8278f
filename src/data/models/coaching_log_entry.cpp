/*
 * Maps coaching exchanges and notes between table rows and CoachingLogEntry, with the creation
 * time written as milliseconds since the epoch.
 */
#include "data/models/coaching_log_entry.h"

#include "data/models/model_support.h"

CoachingLogEntry CoachingLogEntry::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    CoachingLogEntry e;
    readSyncColumns(e, r);
    e.id = r.integer(QStringLiteral("id"));
    e.archerId = r.optInteger(QStringLiteral("archer_id"));
    // Taken as stored, without a check against the known kinds.
    e.kind = r.text(QStringLiteral("kind"));
    e.promptSummary = r.textOr(QStringLiteral("prompt_summary"));
    e.response = r.text(QStringLiteral("response"));
    e.createdAt = readTime(r, QStringLiteral("created_at"));
    return e;
}

// Leaves out the id but, unlike the bow and arrow rows, does write archer_id, so the entry must
// carry its archer before it is saved.
SqlRow CoachingLogEntry::toRow(const Clock &clock) const
{
    SqlRow row;
    row.insert(QStringLiteral("archer_id"), sqlValue(archerId));
    row.insert(QStringLiteral("kind"), kind);
    row.insert(QStringLiteral("prompt_summary"), promptSummary);
    row.insert(QStringLiteral("response"), response);
    row.insert(QStringLiteral("created_at"), createdAt.toMSecsSinceEpoch());
    writeSyncColumns(*this, row, clock);
    return row;
}

/*
 * Converts a practice session between its database row and the struct, and derives changed copies.
 * Reading and writing use the same column names, except that the id is read but not written. The
 * sync columns go through shared helpers in both directions.
 */
#include "data/models/practice_session_entry.h"

#include "data/models/model_support.h"

PracticeSessionEntry PracticeSessionEntry::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    PracticeSessionEntry e;
    e.id = r.optInteger(QStringLiteral("id"));
    e.archerId = r.integer(QStringLiteral("archer_id"));
    e.startedAt = readTime(r, QStringLiteral("started_at"));
    e.endedAt = readOptTime(r, QStringLiteral("ended_at"));
    e.formatLabel = r.text(QStringLiteral("format_label"));
    // Integer columns are narrowed from 64 bits to int here, as are the two arrow counts below.
    e.clockSeconds = int(r.integer(QStringLiteral("clock_seconds")));
    e.arrowsPerEnd = int(r.integer(QStringLiteral("arrows_per_end")));
    e.totalArrows = int(r.integer(QStringLiteral("total_arrows")));
    readSyncColumns(e, r);
    return e;
}

SqlRow PracticeSessionEntry::toRow(const Clock &clock) const
{
    SqlRow row;
    row.insert(QStringLiteral("archer_id"), archerId);
    row.insert(QStringLiteral("started_at"), startedAt.toMSecsSinceEpoch());
    row.insert(QStringLiteral("ended_at"), sqlTime(endedAt));
    row.insert(QStringLiteral("format_label"), formatLabel);
    row.insert(QStringLiteral("clock_seconds"), clockSeconds);
    row.insert(QStringLiteral("arrows_per_end"), arrowsPerEnd);
    row.insert(QStringLiteral("total_arrows"), totalArrows);
    writeSyncColumns(*this, row, clock);
    return row;
}

// An argument left out keeps the present value, so this method can't clear an end time that is
// already set.
PracticeSessionEntry PracticeSessionEntry::copyWith(std::optional<QDateTime> newEndedAt,
                                                    std::optional<int> newTotalArrows) const
{
    PracticeSessionEntry copy = *this;
    pick(copy.endedAt, newEndedAt);
    pick(copy.totalArrows, newTotalArrows);
    // The id and uuid stay as they are, so the copy still stands for the same session.
    copy.updatedAt.reset();
    copy.deletedAt.reset();
    return copy;
}

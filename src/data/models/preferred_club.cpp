/*
 * Converts a favourite club between its database row and the struct, with the sync columns handled
 * by shared helpers.
 */
#include "data/models/preferred_club.h"

#include "data/models/model_support.h"

PreferredClub PreferredClub::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    PreferredClub c;
    c.id = r.integer(QStringLiteral("id"));
    c.archerId = r.integer(QStringLiteral("archer_id"));
    c.clubId = r.text(QStringLiteral("club_id"));
    c.createdAt = readTime(r, QStringLiteral("created_at"));
    readSyncColumns(c, r);
    return c;
}

// The id is left out, so a caller that updates an existing row must name that row itself.
SqlRow PreferredClub::toRow(const Clock &clock) const
{
    SqlRow row{
        {QStringLiteral("archer_id"), archerId},
        {QStringLiteral("club_id"), clubId},
        {QStringLiteral("created_at"), createdAt.toMSecsSinceEpoch()},
    };
    writeSyncColumns(*this, row, clock);
    return row;
}

/*
 * Converts a shooting partner between its database row and the struct, with the sync columns
 * handled by shared helpers.
 */
#include "data/models/roster_friend.h"

#include "data/models/model_support.h"

RosterFriend RosterFriend::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    RosterFriend f;
    f.id = r.integer(QStringLiteral("id"));
    f.archerId = r.integer(QStringLiteral("archer_id"));
    f.name = r.text(QStringLiteral("name"));
    f.photo = r.optText(QStringLiteral("photo"));
    readSyncColumns(f, r);
    return f;
}

// The id is not part of the row; the photo is optional and goes through sqlValue.
SqlRow RosterFriend::toRow(const Clock &clock) const
{
    SqlRow row{
        {QStringLiteral("archer_id"), archerId},
        {QStringLiteral("name"), name},
        {QStringLiteral("photo"), sqlValue(photo)},
    };
    writeSyncColumns(*this, row, clock);
    return row;
}

/*
 * Converts a sight mark between its database row and the struct. The unit is stored as a name,
 * using the same two conversion functions as the sight tapes.
 */
#include "data/models/sight_mark_entry.h"

#include "data/models/model_support.h"

SightMarkEntry SightMarkEntry::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    SightMarkEntry e;
    readSyncColumns(e, r);
    e.id = r.optInteger(QStringLiteral("id"));
    e.bowId = r.integer(QStringLiteral("bow_id"));
    e.distance = r.real(QStringLiteral("distance"));
    // An unknown name throws and does not fall back to yards, since the distance would then be
    // read in the wrong unit.
    const auto unit = distanceUnitFromName(r.text(QStringLiteral("unit")));
    if (!unit)
        throw RowReadError("column unit: neither yards nor meters");
    e.unit = *unit;
    e.markValue = r.real(QStringLiteral("mark_value"));
    e.notes = r.textOr(QStringLiteral("notes"));
    e.loggedAt = readTime(r, QStringLiteral("logged_at"));
    return e;
}

// The id is not written. `unit` gets the exact spelling that fromRow accepts.
SqlRow SightMarkEntry::toRow(const Clock &clock) const
{
    SqlRow row;
    row.insert(QStringLiteral("bow_id"), bowId);
    row.insert(QStringLiteral("distance"), distance);
    row.insert(QStringLiteral("unit"), distanceUnitName(unit));
    row.insert(QStringLiteral("mark_value"), markValue);
    row.insert(QStringLiteral("notes"), notes);
    row.insert(QStringLiteral("logged_at"), loggedAt.toMSecsSinceEpoch());
    writeSyncColumns(*this, row, clock);
    return row;
}

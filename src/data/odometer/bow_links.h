#pragma once

class SqlConnection;

// The odometer's rows (arrow log, service items) are this device's own and name
// their bow by its local id. When the synced tables are emptied for another
// account, the bows they name are remembered by uuid; once a bow of that uuid is
// back under a new id, its rows follow it.
namespace BowLinks
{
// Remembers the uuid of every bow an odometer row names. Before the bows go.
void remember(SqlConnection &db);
// Points the odometer rows of every remembered bow that is back at its new id.
void relink(SqlConnection &db);
} // namespace BowLinks

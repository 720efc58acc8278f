#pragma once

#include <QtGlobal>

class SqlConnection;

// The `updated_at` of local changes. A stamp is never at or under the push
// watermark of any table (a change stamped there would never be sent), and a
// change of a row is always later than the version it changes, whatever clock
// stamped that one. So a clock set back between two syncs neither hides a new row
// from the push nor dates a change before the one it follows.
namespace LocalStamps
{
// The stamp of a change made at `nowMs`.
qint64 next(SqlConnection &db, qint64 nowMs);
// The stamp of a change made at `nowMs` to a row stamped `storedMs`.
qint64 after(SqlConnection &db, qint64 nowMs, qint64 storedMs);
} // namespace LocalStamps

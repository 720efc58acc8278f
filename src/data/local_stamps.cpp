#include "data/local_stamps.h"

#include "data/sql_connection.h"

#include <algorithm>

namespace
{
// The highest push watermark of any table; 0 on a file that has sent nothing.
qint64 pushWatermark(SqlConnection &db)
{
    try {
        const QVariant pushed = db.scalar(QStringLiteral("SELECT MAX(last_pushed_at) FROM sync_state"));
        return pushed.isNull() ? 0 : pushed.toLongLong();
    } catch (const std::exception &) {
        return 0; // a file without sync state has sent nothing
    }
}
} // namespace

qint64 LocalStamps::next(SqlConnection &db, qint64 nowMs)
{
    return std::max(nowMs, pushWatermark(db) + 1);
}

qint64 LocalStamps::after(SqlConnection &db, qint64 nowMs, qint64 storedMs)
{
    return std::max(next(db, nowMs), storedMs + 1);
}

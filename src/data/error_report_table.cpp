/*
 * Stores error reports as rows, trims the oldest on each insert, and remembers which were emailed
 * so that a caller can ask about recent emails for a context.
 */
#include "data/error_report_table.h"

#include "data/sql_connection.h"

qint64 ErrorReportTable::add(const QString &context, const QString &message, qint64 occurredAtMs, int kept)
{
    const qint64 id = _db.insert(QStringLiteral("error_reports"), {{QStringLiteral("context"), context},
                                                                   {QStringLiteral("message"), message},
                                                                   {QStringLiteral("occurred_at"), occurredAtMs}});
    // With kept at 3 and ids 1 to 5, the offset passes over 5, 4 and 3 and finds 2, so 2 and 1 are
    // deleted. With no row at that offset there is nothing to trim.
    const QVariant cut =
        _db.scalar(QStringLiteral("SELECT id FROM error_reports ORDER BY id DESC LIMIT 1 OFFSET ?"), {kept});
    if (cut.isValid())
        _db.rawUpdate(QStringLiteral("DELETE FROM error_reports WHERE id <= ?"), {cut});
    return id;
}

bool ErrorReportTable::emailedSince(const QString &context, qint64 sinceMs) const
{
    return _db
        .scalar(QStringLiteral("SELECT 1 FROM error_reports WHERE context = ? AND emailed = 1 AND occurred_at > ? LIMIT 1"),
                {context, sinceMs})
        .isValid();
}

void ErrorReportTable::markEmailed(qint64 id)
{
    _db.rawUpdate(QStringLiteral("UPDATE error_reports SET emailed = 1 WHERE id = ?"), {id});
}

#pragma once

#include "support/error_log.h"

class SqlConnection;

// The database's `error_reports` table as the error log's report store.
class ErrorReportTable final : public ErrorReportStore
{
public:
    explicit ErrorReportTable(SqlConnection &db) : _db(db) {}

    qint64 add(const QString &context, const QString &message, qint64 occurredAtMs, int kept) override;
    bool emailedSince(const QString &context, qint64 sinceMs) const override;
    void markEmailed(qint64 id) override;

private:
    SqlConnection &_db;
};

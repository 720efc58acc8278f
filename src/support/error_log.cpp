#include "support/error_log.h"

#include "data/sql_connection.h"
#include "support/clock.h"

namespace {

// ISO-8601 local time with milliseconds (the clock has no finer resolution), no zone.
QString timeStamp(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

ErrorLog::ErrorLog() : _clock(&Clock::system()) {}

ErrorLog &ErrorLog::instance()
{
    static ErrorLog log;
    return log;
}

void ErrorLog::setClock(const Clock *clock)
{
    _clock = clock ? clock : &Clock::system();
}

void ErrorLog::record(const QString &context, const QString &error)
{
    instance()._add(context + QStringLiteral(": ") + error);
}

void ErrorLog::record(const QString &context, const std::exception &error)
{
    record(context, QString::fromUtf8(error.what()));
}

void ErrorLog::_add(const QString &text)
{
    const QString line = timeStamp(_clock->now()) + QStringLiteral("  ") + scrub(text);
    const std::lock_guard lock(_ringLock);
    while (_ring.size() >= std::size_t(ringSize))
        _ring.pop_front();
    _ring.push_back(line);
}

QStringList ErrorLog::lines() const
{
    const std::lock_guard lock(_ringLock);
    return QStringList(_ring.begin(), _ring.end());
}

void ErrorLog::clear()
{
    const std::lock_guard lock(_ringLock);
    _ring.clear();
}

QString ErrorLog::snapshot() const
{
    const QStringList all = lines();
    if (all.isEmpty())
        return QStringLiteral("(no errors recorded this session)");
    return all.join(QStringLiteral("\n\n"));
}

std::optional<qint64> ErrorLog::persist(const QString &context, const QString &error)
{
    if (!_db)
        return std::nullopt;
    try {
        const qint64 id = _db->insert(QStringLiteral("error_reports"),
                                      {{QStringLiteral("context"), context},
                                       {QStringLiteral("message"), scrub(error)},
                                       {QStringLiteral("occurred_at"), _clock->nowMs()}});
        const QVariant cut = _db->scalar(
            QStringLiteral("SELECT id FROM error_reports ORDER BY id DESC LIMIT 1 OFFSET ?"), {keptReports});
        if (cut.isValid())
            _db->rawUpdate(QStringLiteral("DELETE FROM error_reports WHERE id <= ?"), {cut});
        return id;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool ErrorLog::recentlyEmailed(const QString &context)
{
    if (!_db)
        return false;
    try {
        return _db->scalar(QStringLiteral("SELECT 1 FROM error_reports WHERE context = ? AND emailed = 1 "
                                          "AND occurred_at > ? LIMIT 1"),
                           {context, _clock->nowMs() - 3600 * 1000})
            .isValid();
    } catch (const std::exception &) {
        return false;
    }
}

void ErrorLog::markEmailed(qint64 id)
{
    if (!_db)
        return;
    try {
        _db->rawUpdate(QStringLiteral("UPDATE error_reports SET emailed = 1 WHERE id = ?"), {id});
    } catch (const std::exception &) {
    }
}

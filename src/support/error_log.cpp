/*
 * Keeps recent failures in a small ring in memory and passes reports to a store once one has been
 * set. The static record calls go to the single instance, where _add stamps, scrubs and appends
 * the line under the ring's lock. The report methods don't take that lock.
 */
#include "support/error_log.h"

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

// Null goes back to the system clock, so _clock is never null. Only the pointer is kept: a clock
// given here must outlive its use by the log.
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
    // Built before the lock is taken, so the scrubbing patterns don't hold up other threads.
    const QString line = timeStamp(_clock->now()) + QStringLiteral("  ") + scrub(text);
    const std::lock_guard lock(_ringLock);
    // Makes room first: with 20 lines held, the oldest goes and the new one brings the ring back
    // to 20.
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
    if (!_reports)
        return std::nullopt;
    try {
        return _reports->add(context, scrub(error), _clock->nowMs(), keptReports);
    } catch (const std::exception &) {
        // A store failure ends here as a missing id and adds nothing to the ring.
        return std::nullopt;
    }
}

bool ErrorLog::recentlyEmailed(const QString &context)
{
    if (!_reports)
        return false;
    try {
        // Looks back one hour, 3,600,000 ms.
        return _reports->emailedSince(context, _clock->nowMs() - 3600 * 1000);
    } catch (const std::exception &) {
        return false;
    }
}

void ErrorLog::markEmailed(qint64 id)
{
    if (!_reports)
        return;
    try {
        _reports->markEmailed(id);
    } catch (const std::exception &) {
    }
}

/*
 * Caches local time conversions for as long as a scope object lives on the thread. The static
 * functions reach the cache through a thread-local pointer and convert directly when no scope is
 * active.
 */
#include "support/local_time_memo.h"

namespace {

thread_local LocalTimeMemo *current = nullptr;

} // namespace

LocalTimeMemo::LocalTimeMemo()
{
    // A nested scope leaves the pointer alone, so its lookups fill the outer scope's tables.
    if (!current)
        current = this;
}

LocalTimeMemo::~LocalTimeMemo()
{
    // Only the scope that registered itself clears the pointer; a nested one ending must not
    // switch the memo off.
    if (current == this)
        current = nullptr;
}

QDateTime LocalTimeMemo::midnight(const QDate &day)
{
    if (!current || !day.isValid())
        return QDateTime(day, QTime(0, 0));
    auto it = current->_midnights.find(day.toJulianDay());
    if (it == current->_midnights.end())
        it = current->_midnights.insert(day.toJulianDay(), QDateTime(day, QTime(0, 0)));
    return *it;
}

QDateTime LocalTimeMemo::fromMs(qint64 ms)
{
    if (!current)
        return QDateTime::fromMSecsSinceEpoch(ms);
    auto it = current->_fromMs.find(ms);
    if (it == current->_fromMs.end())
        it = current->_fromMs.insert(ms, QDateTime::fromMSecsSinceEpoch(ms));
    return *it;
}

qint64 LocalTimeMemo::toMs(const QDateTime &time)
{
    if (!current || !time.isValid() || time.timeSpec() != Qt::LocalTime)
        return time.toMSecsSinceEpoch();
    // Reading the wall time of a local time costs nothing; QDateTime compares two local
    // times of the same daylight-saving state by it, and converts the others.
    const qint64 wall = time.date().toJulianDay() * 86400000 + time.time().msecsSinceStartOfDay();
    // When clocks go back, one wall time can stand for two moments, so entries under the same key
    // are compared as full times before one is used.
    for (auto it = current->_toMs.constFind(wall); it != current->_toMs.constEnd() && it.key() == wall; ++it) {
        if (it->first == time)
            return it->second;
    }
    const qint64 ms = time.toMSecsSinceEpoch();
    current->_toMs.insert(wall, {time, ms});
    return ms;
}

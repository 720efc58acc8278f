#pragma once

#include <QDateTime>
#include <QHash>
#include <QMultiHash>

#include <utility>

// While one lives, local times on this thread are worked out once each. A conversion
// between a local time and the epoch made from scratch has the C library look at the
// zone file again, and a page or a refresh of thousands of events on a few hundred
// days would do that for every one of them. The zone cannot be taken as fixed for
// longer than one such piece of work, so the memo lasts only as long as the scope
// that made it. Scopes nest: the outermost one holds the memo.
class LocalTimeMemo
{
public:
    LocalTimeMemo();
    ~LocalTimeMemo();
    LocalTimeMemo(const LocalTimeMemo &) = delete;
    LocalTimeMemo &operator=(const LocalTimeMemo &) = delete;

    // The start of `day` in local time, QDateTime(day, 00:00).
    static QDateTime midnight(const QDate &day);
    // QDateTime::fromMSecsSinceEpoch(ms), in local time.
    static QDateTime fromMs(qint64 ms);
    // time.toMSecsSinceEpoch().
    static qint64 toMs(const QDateTime &time);

private:
    QHash<qint64, QDateTime> _midnights; // by Julian day
    QHash<qint64, QDateTime> _fromMs;
    // By local wall-clock milliseconds; a wall time the clocks pass twice has two entries.
    QMultiHash<qint64, std::pair<QDateTime, qint64>> _toMs;
};

/*
 * Finds achievements the active archer has newly earned and keeps a first-in, first-out queue of
 * celebrations for a host to show. A change in a watched store restarts a delay, after which
 * check() compares what is earned now with the ids kept in the settings under that archer's key,
 * saves the new ids and queues the recent ones. The changed signal tells the host to read
 * current() again, and dismiss() moves the queue on. With a sync gate, waitForSync() has to come
 * before the first check runs, and syncStateChanged(true) opens it.
 */
#include "celebration/celebration_service.h"

#include "data/analysis/draw_cycle_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/form_check_repository.h"
#include "data/practice/achievements.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"
#include "support/clock.h"
#include "support/timer_scheduler.h"

#include <QSet>

CelebrationService::CelebrationService(AppDatabase &db, Stores stores, const Clock &clock, TimerScheduler *timers,
                                       QObject *parent)
    : QObject(parent), _db(db), _stores(stores), _clock(clock)
{
    if (!timers) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        timers = _ownTimers.get();
    }
    _timers = timers;
}

CelebrationService::~CelebrationService()
{
    // The scheduled callback uses this object, so it must not outlive it.
    if (_timer)
        _timers->cancel(*_timer);
    for (const auto &listener : std::as_const(_listeners))
        disconnect(listener);
}

std::optional<Celebration> CelebrationService::current() const
{
    return _queue.isEmpty() ? std::nullopt : std::optional<Celebration>(_queue.first());
}

void CelebrationService::celebrate(Celebration celebration)
{
    // The serial takes part in ==, so the host sees a second celebration with the same texts as a
    // new one.
    celebration.serial = _nextSerial++;
    _queue.append(celebration);
    emit changed();
}

void CelebrationService::dismiss()
{
    if (_queue.isEmpty())
        return;
    _queue.removeFirst();
    emit changed();
}

void CelebrationService::attach()
{
    if (_attached)
        return;
    _attached = true;
    const QList<Repository *> watched{&_stores.rounds, &_stores.practice, &_stores.tuning,   &_stores.forms,
                                      &_stores.draws,  &_stores.programs, &_stores.profiles, &_stores.archers};
    for (Repository *store : watched)
        _listeners << connect(store, &Repository::changed, this, &CelebrationService::_schedule);
    // Covers what was earned before the stores were being watched, as no signal will come for it.
    _schedule();
}

void CelebrationService::waitForSync()
{
    _syncGated = true;
    _ready = false;
}

void CelebrationService::syncStateChanged(bool firstSyncDone)
{
    if (!_syncGated)
        return;
    if (!firstSyncDone) {
        _ready = false;
        return;
    }
    if (_ready)
        return;
    // Set first, so that the check scheduled on either path below is let through, even when the
    // silent recording throws.
    _ready = true;
    try {
        _recordEarnedSilently();
    } catch (...) {
        _schedule();
        throw;
    }
    _schedule();
}

void CelebrationService::_schedule()
{
    // Changes at 0, 300 and 600 ms lead to a single check at 1300 ms.
    if (_timer)
        _timers->cancel(*_timer);
    _timer = _timers->schedule(checkDelayMs, [this] {
        // Cleared before the check, so that a change during it does not cancel a timer that has
        // already fired.
        _timer.reset();
        check();
    });
}

QString CelebrationService::seenKey(qint64 archerId) const
{
    return QString::fromLatin1(seenKeyPrefix) + QString::number(archerId);
}

QMap<QString, QDateTime> CelebrationService::_earnedNow(qint64 archerId) const
{
    const AchievementStats stats =
        AchievementStats::compute(archerId, _stores.draws, _stores.forms, _stores.practice, _stores.profiles,
                                  _stores.programs, _stores.rounds, _stores.tuning, _clock.now());
    QMap<QString, QDateTime> earned;
    for (const Achievement &achievement : achievements()) {
        if (const auto at = achievement.earnedAt(stats))
            earned.insert(achievement.id, *at);
    }
    return earned;
}

void CelebrationService::check()
{
    if (_busy || !_ready)
        return;
    _busy = true;
    try {
        const auto archer = _stores.archers.active();
        if (!archer || !archer->id) {
            _busy = false;
            return;
        }
        const QDateTime now = _clock.now();
        const QMap<QString, QDateTime> earned = _earnedNow(*archer->id);
        const std::optional<QString> stored = _db.getSetting(seenKey(*archer->id));
        QStringList seen;
        // Splitting an empty string would give one empty id, so an empty record is read as an
        // empty list.
        if (stored && !stored->isEmpty())
            seen = stored->split(QLatin1Char(','));
        const QSet<QString> seenSet(seen.begin(), seen.end());

        QList<const Achievement *> fresh;
        QStringList newSeen = seen;
        for (const Achievement &achievement : achievements()) {
            const auto it = earned.constFind(achievement.id);
            if (it == earned.constEnd())
                continue;
            if (!seenSet.contains(achievement.id)) {
                // An achievement dated 40 hours ago is marked as seen without a celebration; one
                // dated 10 hours ago gets both.
                if (it.value().msecsTo(now) <= freshHours * 3600 * 1000)
                    fresh.append(&achievement);
                newSeen.append(achievement.id);
            }
        }
        // An empty list is saved too when there was no record, since its presence is what
        // _recordEarnedSilently looks for. Saving before queueing means that a write that throws
        // queues nothing.
        if (newSeen.size() > seen.size() || !stored)
            _db.setSetting(seenKey(*archer->id), newSeen.join(QLatin1Char(',')));
        for (const Achievement *achievement : std::as_const(fresh))
            celebrate(Celebration{achievement->title, achievement->description, QString::fromLatin1(achievementHeading),
                                  achievement->icon});
    } catch (...) {
        _busy = false;
        throw;
    }
    _busy = false;
}

void CelebrationService::_recordEarnedSilently()
{
    const auto archer = _stores.archers.active();
    if (!archer || !archer->id)
        return;
    const QString key = seenKey(*archer->id);
    // A record, even an empty one, shows that this archer was handled before; then check() alone
    // decides what is new.
    if (_db.getSetting(key))
        return;
    const QMap<QString, QDateTime> earned = _earnedNow(*archer->id);
    QStringList ids;
    for (const Achievement &achievement : achievements()) {
        if (earned.contains(achievement.id))
            ids.append(achievement.id);
    }
    _db.setSetting(key, ids.join(QLatin1Char(',')));
}

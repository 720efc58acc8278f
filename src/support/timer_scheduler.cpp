/*
 * Keeps each pending timer in a map under its id; firing and cancelling both remove the entry, so
 * a late cancel finds nothing.
 */
#include "support/timer_scheduler.h"

#include <QTimer>

QtTimerScheduler::~QtTimerScheduler()
{
    for (auto &[id, timer] : _timers)
        delete timer;
}

TimerScheduler::Id QtTimerScheduler::schedule(int delayMs, std::function<void()> callback)
{
    const Id id = _nextId++;
    auto *timer = new QTimer(&_context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &_context, [this, id, timer, callback = std::move(callback)] {
        // Removed before the callback runs, so the callback may schedule again or cancel this id.
        // The timer is still emitting its signal here, hence deleteLater() and not delete.
        _timers.erase(id);
        timer->deleteLater();
        callback();
    });
    _timers.emplace(id, timer);
    timer->start(delayMs);
    return id;
}

void QtTimerScheduler::cancel(Id id)
{
    const auto it = _timers.find(id);
    if (it == _timers.end())
        return;
    delete it->second;
    _timers.erase(it);
}

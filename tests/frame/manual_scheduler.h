/*
 * Runs timer callbacks without real waiting: they sit in a map under rising ids, and moving the
 * clock runs those now due, in id order rather than by due time.
 */
#pragma once

#include "support/timer_scheduler.h"

#include <map>

// A scheduler the test moves by hand: callbacks run when their time has come.
class ManualScheduler final : public TimerScheduler
{
public:
    Id schedule(int delayMs, std::function<void()> callback) override
    {
        const Id id = _nextId++;
        _timers.emplace(id, Timer{_now + delayMs, std::move(callback)});
        return id;
    }
    void cancel(Id id) override { _timers.erase(id); }

    void advance(qint64 ms)
    {
        // The clock moves fully first, so a callback due at 50 that schedules 50 more during
        // advance(100) gets 150, not 100.
        _now += ms;
        for (auto it = _timers.begin(); it != _timers.end();) {
            if (it->second.due <= _now) {
                // Erased before the call, so the callback no longer counts as active.
                auto callback = std::move(it->second.callback);
                it = _timers.erase(it);
                callback();
            } else {
                ++it;
            }
        }
    }
    std::size_t active() const { return _timers.size(); }

private:
    struct Timer
    {
        qint64 due;
        std::function<void()> callback;
    };
    std::map<Id, Timer> _timers;
    qint64 _now = 0;
    Id _nextId = 1;
};

#pragma once
// One hand-driven time for timers and "now": timers fire in the order they fall due,
// and the clock moves with them.

#include "common/test_support.h"
#include "support/timer_scheduler.h"

#include <map>

class SteppedTime final : public TimerScheduler
{
public:
    Id schedule(int delayMs, std::function<void()> callback) override
    {
        const Id id = _next++;
        _timers[{_nowMs + std::max(0, delayMs), id}] = std::move(callback);
        return id;
    }
    void cancel(Id id) override
    {
        for (auto it = _timers.begin(); it != _timers.end(); ++it) {
            if (it->first.second == id) {
                _timers.erase(it);
                return;
            }
        }
    }
    // Runs every timer due within the next `ms`, in order, moving the clock along.
    void advance(qint64 ms)
    {
        const qint64 target = _nowMs + ms;
        while (!_timers.empty() && _timers.begin()->first.first <= target) {
            auto it = _timers.begin();
            const qint64 due = it->first.first;
            auto callback = std::move(it->second);
            _timers.erase(it);
            clock.advanceMs(due - _nowMs);
            _nowMs = due;
            callback();
        }
        clock.advanceMs(target - _nowMs);
        _nowMs = target;
    }
    qint64 nowMs() const { return _nowMs; }
    std::size_t pending() const { return _timers.size(); }

    FakeClock clock;

private:
    std::map<std::pair<qint64, Id>, std::function<void()>> _timers;
    qint64 _nowMs = 0;
    Id _next = 1;
};

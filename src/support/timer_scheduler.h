#pragma once

#include <QObject>

#include <functional>
#include <map>

// Runs callbacks once after a delay on the UI thread. Services that debounce take
// one, so tests can drive time by hand instead of sleeping.
class TimerScheduler
{
public:
    using Id = quint64;

    virtual ~TimerScheduler() = default;
    virtual Id schedule(int delayMs, std::function<void()> callback) = 0;
    // Cancelling a timer that has fired or was cancelled does nothing.
    virtual void cancel(Id id) = 0;
};

// The real scheduler: one single-shot QTimer per scheduled callback.
class QtTimerScheduler final : public TimerScheduler
{
public:
    QtTimerScheduler() = default;
    ~QtTimerScheduler() override;

    Id schedule(int delayMs, std::function<void()> callback) override;
    void cancel(Id id) override;

private:
    QObject _context;
    std::map<Id, QObject *> _timers;
    Id _nextId = 1;
};

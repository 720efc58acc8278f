#pragma once

#include "support/clock.h"
#include "support/timer_scheduler.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ServiceRegistry;

// What a moving picture takes its time from: the clock it reads and the timers that
// pace its frames. The system clock and real timers where none is given.
struct FrameTime
{
    const Clock *clock = nullptr;
    TimerScheduler *timers = nullptr;

    // The registry's clock and timers, where it holds them.
    static FrameTime of(const ServiceRegistry &registry);
    const Clock &clockOrSystem() const { return clock ? *clock : Clock::system(); }
};

// The frames of a moving picture. While the picture moves (`setMoving(true)`) it calls
// `frame` every `intervalMs`, but only while `widget` is seen: not while it or a page
// around it is hidden, its window is minimised, or a sheet or dialog over its window
// (with the layer a sheet lays over the rest of the window) covers it whole. A picture
// that stands still, is hidden or covered keeps no timer. The frames come from
// `timers`, real timers when none is given, so that tests drive them by hand. A
// picture that knows it will not change for a while says so from `frame`
// (`delayNextFrame`), and the pacer sleeps until then.
class FramePacer final : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultIntervalMs = 33;

    FramePacer(QWidget *widget, std::function<void()> frame, TimerScheduler *timers = nullptr,
               int intervalMs = defaultIntervalMs);
    ~FramePacer() override;
    FramePacer(const FramePacer &) = delete;
    FramePacer &operator=(const FramePacer &) = delete;

    // Whether the picture changes with time.
    void setMoving(bool moving);
    bool isMoving() const { return _moving; }
    // A frame is due: the picture moves and is seen.
    bool isTicking() const { return _timer.has_value(); }
    // From `frame`: the picture stays as it is for `ms`, so the next frame comes then
    // rather than after the interval. Never sooner than the interval.
    void delayNextFrame(int ms);

    // Whether `widget` can be seen: shown, its window not minimised, and not covered
    // whole by the windows opened over its window.
    static bool isSeen(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Starts or stops the timer for what is seen now.
    void follow();
    void schedule(int delayMs);
    // Watches the shown widget's window and the windows `over` it, for what changes
    // the cover; nothing while it is not shown.
    void watch(bool shown, const QList<QWidget *> &over);

    QWidget *_widget;
    std::function<void()> _frame;
    std::unique_ptr<TimerScheduler> _ownTimers;
    TimerScheduler *_timers;
    int _intervalMs;
    bool _moving = false;
    // Moving and seen, as the last event watched left it.
    bool _seen = false;
    std::optional<TimerScheduler::Id> _timer;
    // When the frame running now asks for the next one.
    int _nextDelayMs;
    QList<QPointer<QWidget>> _watched;
};

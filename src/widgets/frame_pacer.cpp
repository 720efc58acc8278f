/*
 * Calls a frame function at intervals while its widget is set moving and some of it can be seen.
 * setMoving and the events filtered from the widget, its window and the windows over it lead to
 * follow, which works out the cover anew and starts or cancels the timer. Each timer fires once;
 * the next is scheduled after the frame has run. The pacer is a child of its widget and goes with
 * it.
 */
#include "widgets/frame_pacer.h"

#include "support/service_registry.h"

#include <QApplication>
#include <QEvent>
#include <QRegion>

#include <algorithm>

namespace {

// Whether `window` was opened over `base`: a sheet, dialog or layer whose owners reach it.
bool opensOver(const QWidget *window, const QWidget *base)
{
    // parentWidget crosses from a window to its owner, so a dialog opened from another dialog over
    // `base` counts too.
    for (const QWidget *owner = window->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner == base)
            return true;
    }
    return false;
}

// The windows shown over `base`: those opened over it and, while a modal window that
// `base` did not open blocks it, that window with those opened over it.
QList<QWidget *> windowsOver(const QWidget *base)
{
    QWidget *modal = QApplication::activeModalWidget();
    // A modal window does not block itself or what was opened over it, so for such a `base` it
    // covers nothing.
    if (modal && (modal == base || opensOver(base, modal)))
        modal = nullptr;
    QList<QWidget *> over;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window == base || !window->isVisible())
            continue;
        if (opensOver(window, base) || (modal && (window == modal || opensOver(window, modal))))
            over << window;
    }
    return over;
}

// Whether some of the shown `widget` lies outside the windows `over` its own.
bool showsBeside(const QWidget *widget, const QList<QWidget *> &over)
{
    if (widget->window()->isMinimized())
        return false;
    // Worked out in screen coordinates: a widget 200 wide with its left 150 covered keeps a strip
    // of 50 and counts as seen.
    QRegion left(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    for (const QWidget *window : over)
        left -= window->frameGeometry();
    return !left.isEmpty();
}

bool changesCover(QEvent::Type type)
{
    switch (type) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
    case QEvent::WindowStateChange:
        return true;
    default:
        return false;
    }
}

} // namespace

FrameTime FrameTime::of(const ServiceRegistry &registry)
{
    return {registry.find<Clock>(), registry.find<TimerScheduler>()};
}

FramePacer::FramePacer(QWidget *widget, std::function<void()> frame, TimerScheduler *timers, int intervalMs)
    : QObject(widget), _widget(widget), _frame(std::move(frame)), _timers(timers), _intervalMs(intervalMs),
      _nextDelayMs(intervalMs)
{
    // A scheduler passed in is not owned and must outlive the pacer, whose destructor may still
    // cancel on it.
    if (!_timers) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        _timers = _ownTimers.get();
    }
    widget->installEventFilter(this);
}

FramePacer::~FramePacer()
{
    if (_timer)
        _timers->cancel(*_timer);
    watch(false, {});
}

bool FramePacer::isSeen(const QWidget *widget)
{
    return widget->isVisible() && showsBeside(widget, windowsOver(widget->window()));
}

void FramePacer::setMoving(bool moving)
{
    if (moving == _moving)
        return;
    _moving = moving;
    follow();
}

void FramePacer::follow()
{
    const bool shown = _moving && _widget->isVisible();
    const QList<QWidget *> over = shown ? windowsOver(_widget->window()) : QList<QWidget *>();
    // A covered widget keeps its windows watched, since their events tell when it is uncovered. A
    // hidden one needs only its own filter.
    watch(shown, over);
    _seen = shown && showsBeside(_widget, over);
    if (_seen && !_timer) {
        schedule(_intervalMs);
    } else if (!_seen && _timer) {
        _timers->cancel(*_timer);
        _timer.reset();
    }
}

void FramePacer::delayNextFrame(int ms)
{
    // Takes effect only when called from within the frame, as the delay is reset just before it.
    // With an interval of 16, 100 gives 100 and 5 gives 16.
    _nextDelayMs = std::max(ms, _intervalMs);
}

void FramePacer::schedule(int delayMs)
{
    _timer = _timers->schedule(delayMs, [this] {
        _timer.reset();
        _nextDelayMs = _intervalMs;
        // The frame may delete the widget and this pacer with it, so `self` is checked before any
        // member is read. It may also have started a timer through setMoving.
        const QPointer<FramePacer> self(this);
        _frame();
        // What is seen changes by the events watched, not from one frame to the next.
        if (self && _seen && !_timer)
            schedule(_nextDelayMs);
    });
}

void FramePacer::watch(bool shown, const QList<QWidget *> &over)
{
    QList<QWidget *> wanted;
    if (shown) {
        wanted = over;
        // A widget that is its own window already has the filter from the constructor.
        if (QWidget *window = _widget->window(); window != _widget)
            wanted.prepend(window);
    }
    for (const QPointer<QWidget> &watched : std::as_const(_watched)) {
        if (watched && !wanted.contains(watched.data()))
            watched->removeEventFilter(this);
    }
    QList<QPointer<QWidget>> now;
    for (QWidget *window : std::as_const(wanted)) {
        if (!_watched.contains(window))
            window->installEventFilter(this);
        now << window;
    }
    _watched = std::move(now);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    // The cast pointer is only compared, never used. The event is passed on, not consumed.
    if (changesCover(event->type()) && (watched == _widget || _watched.contains(static_cast<QWidget *>(watched))))
        follow();
    return QObject::eventFilter(watched, event);
}

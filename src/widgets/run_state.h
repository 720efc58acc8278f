#pragma once

#include <QCursor>
#include <QIcon>
#include <QObject>
#include <QSize>
#include <QString>

class FramePacer;
class QAbstractButton;
class TimerScheduler;

// The one rule of a button that starts a piece of work (a read, a request, a sync):
// while the work runs the button turns a progress ring in place of its icon, says
// "Working" to assistive technology and ignores presses, yet stays the same enabled
// control. The keys stay on it through the work and after it, and the page around it
// need not be built anew. Its owner connects the work to `run`, never to `clicked`.
// The ring turns only while it is seen, on `timers` (real timers when none is given).
class RunState final : public QObject
{
    Q_OBJECT
public:
    // The colour the ring turns in: the button's text, the theme's primary colour (a
    // bare glyph button) or the colour on it (a filled button).
    enum class Ring { text, primary, onPrimary };

    // Takes over `button`'s presses; `button` owns it. The icon the button shows now
    // is its icon while idle.
    explicit RunState(QAbstractButton *button, TimerScheduler *timers = nullptr, Ring ring = Ring::text);
    // The state `button` runs by; none for a button that starts no work.
    static RunState *of(const QAbstractButton *button);

    // Shows `icon`, `size` px square, while idle.
    void setIdleIcon(const QIcon &icon, QSize size);

    void setRunning(bool running);
    bool isRunning() const { return _running; }

    // The side of the ring.
    static constexpr int ringSize = 20;

signals:
    // Pressed while idle (a click, Enter or Space).
    void run();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRing();

    QAbstractButton *_button;
    Ring _ring;
    QIcon _idleIcon;
    QSize _idleIconSize;
    // What the button says and shows while idle, put back when the work ends.
    QString _idleName;
    QString _idleTip;
    bool _idleCursorSet = false;
    QCursor _idleCursor;
    FramePacer *_turns;
    int _angle = 0;
    bool _running = false;
};

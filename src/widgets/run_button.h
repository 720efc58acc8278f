#pragma once

#include <QIcon>
#include <QString>
#include <QToolButton>

class FramePacer;
class TimerScheduler;

// A small button that starts a piece of work running in the background (a refresh,
// a sync) and shows it running. While the work runs it turns a progress ring in place
// of its glyph, says "Working" to assistive technology and ignores presses, yet stays
// the same enabled control: the keys stay on it through the work and after it, and
// the page around it need not be built anew. The ring turns only while it is seen,
// on `timers` (real timers when none is given).
class RunButton final : public QToolButton
{
    Q_OBJECT
public:
    // `glyph` shows while idle; `name` is its tooltip and accessible name.
    RunButton(const QString &glyph, const QString &name, TimerScheduler *timers = nullptr, QWidget *parent = nullptr);

    // Shows `icon`, `size` px square, in place of the glyph while idle.
    void setIdleIcon(const QIcon &icon, int size);

    void setRunning(bool running);
    bool isRunning() const { return _running; }

    // The side of the ring.
    static constexpr int ringSize = 20;

signals:
    // Pressed while idle (a click, Enter or Space).
    void run();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showRing();

    QString _name;
    QIcon _idleIcon;
    QSize _idleIconSize;
    FramePacer *_turns;
    int _angle = 0;
    bool _running = false;
};

#pragma once

#include <QIcon>
#include <QString>
#include <QToolButton>

class RunState;
class TimerScheduler;

// A small button that starts a piece of work running in the background (a refresh,
// a sync) and shows it running, by the rule of RunState: a progress ring in place of
// its glyph while the work runs, presses ignored, the keys kept. The ring turns only
// while it is seen, on `timers` (real timers when none is given).
class RunButton final : public QToolButton
{
    Q_OBJECT
public:
    // `glyph` shows while idle; `name` is its tooltip and accessible name.
    RunButton(const QString &glyph, const QString &name, TimerScheduler *timers = nullptr, QWidget *parent = nullptr);

    // Shows `icon`, `size` px square, in place of the glyph while idle.
    void setIdleIcon(const QIcon &icon, int size);

    void setRunning(bool running);
    bool isRunning() const;

signals:
    // Pressed while idle (a click, Enter or Space).
    void run();

private:
    RunState *_state;
};

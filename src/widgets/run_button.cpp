/*
 * Builds a tool button around a RunState, which does the work; the methods here pass through to
 * it.
 */
#include "widgets/run_button.h"

#include "widgets/run_state.h"

RunButton::RunButton(const QString &glyph, const QString &name, TimerScheduler *timers, QWidget *parent)
    : QToolButton(parent)
{
    setText(glyph);
    setAutoRaise(true);
    setIconSize(QSize(RunState::ringSize, RunState::ringSize));
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    // Created after setIconSize(), because RunState takes the button's icon size at construction
    // as the size to go back to when idle.
    _state = new RunState(this, timers, RunState::Ring::primary);
    connect(_state, &RunState::run, this, &RunButton::run);
}

void RunButton::setIdleIcon(const QIcon &icon, int size)
{
    _state->setIdleIcon(icon, QSize(size, size));
}

void RunButton::setRunning(bool running)
{
    _state->setRunning(running);
}

bool RunButton::isRunning() const
{
    return _state->isRunning();
}

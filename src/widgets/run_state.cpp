/*
 * Swaps a button's icon, name, tooltip and cursor when work starts and puts them back when it
 * ends. setRunning() saves and restores the texts and cursor, the FramePacer callback advances the
 * angle, and showRing() sets whichever icon the current state calls for. The button stays enabled
 * throughout, so the clicked handler checks _running before it emits run().
 */
#include "widgets/run_state.h"

#include "widgets/frame_pacer.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/progress_ring.h"

#include <QAbstractButton>
#include <QEvent>

RunState::RunState(QAbstractButton *button, TimerScheduler *timers, Ring ring)
    : QObject(button),
      _button(button),
      _ring(ring),
      _idleIcon(button->icon()),
      _idleIconSize(button->iconSize()),
      _turns(new FramePacer(button, [this] {
          // Twelve steps make a full turn: 330 + 30 wraps to 0.
          _angle = (_angle + 30) % 360;
          showRing();
      }, timers, progressRingStepMs))
{
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (!_running)
            emit run();
    });
    button->installEventFilter(this);
}

RunState *RunState::of(const QAbstractButton *button)
{
    // Works because the constructor makes the state a direct child of its button.
    return button ? button->findChild<RunState *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void RunState::setIdleIcon(const QIcon &icon, QSize size)
{
    _idleIcon = icon;
    _idleIconSize = size;
    // While work runs this only redraws the ring, at the new icon's size; the icon itself appears
    // once the work ends.
    showRing();
}

void RunState::setRunning(bool running)
{
    // A second setRunning(true) must not get past here: it would save "Working" and the empty
    // tooltip as the idle texts.
    if (running == _running)
        return;
    _running = running;
    _angle = 0;
    if (running) {
        _idleName = _button->accessibleName();
        _idleTip = _button->toolTip();
        // Remembers whether the button had a cursor of its own, so that one without goes back to
        // inheriting its parent's.
        _idleCursorSet = _button->testAttribute(Qt::WA_SetCursor);
        _idleCursor = _button->cursor();
        _button->setAccessibleName(QStringLiteral("Working"));
        _button->setToolTip(QString());
        _button->setCursor(Qt::ArrowCursor);
    } else {
        _button->setAccessibleName(_idleName);
        _button->setToolTip(_idleTip);
        if (_idleCursorSet)
            _button->setCursor(_idleCursor);
        else
            _button->unsetCursor();
    }
    _turns->setMoving(running);
    showRing();
}

void RunState::showRing()
{
    if (!_running) {
        _button->setIconSize(_idleIconSize);
        _button->setIcon(_idleIcon);
        return;
    }
    // The theme is read from the window: a filled button's own palette looks dark in
    // either theme.
    const ColorScheme &theme = themeColors(_button->window());
    const QColor colour = _ring == Ring::primary     ? rgba(theme.primary)
                          : _ring == Ring::onPrimary ? rgba(theme.onPrimary)
                                                     : _button->palette().color(QPalette::ButtonText);
    // In the icon's place, at its size; a bare glyph gives its place to the ring.
    _button->setIconSize(_idleIcon.isNull() ? QSize(ringSize, ringSize) : _idleIconSize);
    _button->setIcon(progressRingIcon(colour, _angle));
}

bool RunState::eventFilter(QObject *watched, QEvent *event)
{
    // The colour is drawn into the icon, so a theme change during the work needs a new one.
    if (watched == _button && _running
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        showRing();
    return QObject::eventFilter(watched, event);
}

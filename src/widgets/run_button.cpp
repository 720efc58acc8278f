#include "widgets/run_button.h"

#include "widgets/frame_pacer.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/progress_ring.h"

#include <QEvent>

RunButton::RunButton(const QString &glyph, const QString &name, TimerScheduler *timers, QWidget *parent)
    : QToolButton(parent),
      _name(name),
      _turns(new FramePacer(this, [this] {
          _angle = (_angle + 30) % 360;
          showRing();
      }, timers, progressRingStepMs))
{
    setText(glyph);
    setAutoRaise(true);
    setIconSize(QSize(ringSize, ringSize));
    setToolTip(_name);
    setAccessibleName(_name);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        if (!_running)
            emit run();
    });
}

void RunButton::setIdleIcon(const QIcon &icon, int size)
{
    _idleIcon = icon;
    _idleIconSize = QSize(size, size);
    showRing();
}

void RunButton::setRunning(bool running)
{
    if (running == _running)
        return;
    _running = running;
    _angle = 0;
    setAccessibleName(running ? QStringLiteral("Working") : _name);
    setToolTip(running ? QString() : _name);
    setCursor(running ? Qt::ArrowCursor : Qt::PointingHandCursor);
    _turns->setMoving(running);
    showRing();
}

void RunButton::showRing()
{
    // The ring stands in the glyph's (or idle icon's) place: a button with an icon shows
    // only the icon.
    setIconSize(_running || _idleIcon.isNull() ? QSize(ringSize, ringSize) : _idleIconSize);
    setIcon(_running ? progressRingIcon(rgba(themeColors(this).primary), _angle) : _idleIcon);
}

void RunButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        showRing();
}

/*
 * Turns left-button events on a row into a tap, long press or swipe signal. A press records its
 * position and starts the hold timer, moves slide the content left, and the release decides
 * between swipe and tap. `_pressAt` is set only between press and release; moves and releases
 * without it are ignored.
 */
#include "widgets/gesture_row.h"

#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/tap_keys.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

GestureRow::GestureRow(QWidget *content, QWidget *parent) : QFrame(parent), _content(content)
{
    TapKeys::install(this, [this] { emit tapped(); });
    _hold.setSingleShot(true);
    _hold.setInterval(longPressMs);
    connect(&_hold, &QTimer::timeout, this, [this] {
        _held = true;
        emit longPressed();
    });
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _content->setParent(this);
    // Without a background of its own the content would let the delete colour painted behind it
    // show through.
    _content->setAutoFillBackground(true);
    outer->addWidget(_content);
}

void GestureRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _pressAt = event->position();
    _dragX = 0;
    _held = false;
    _hold.start();
}

void GestureRow::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressAt)
        return;
    const QPointF delta = event->position() - *_pressAt;
    // Once stopped, the hold timer stays off until the next press, even if the pointer comes back.
    if (delta.manhattanLength() > 8)
        _hold.stop();
    if (!_swipeEnabled)
        return;
    _dragX = std::min(0.0, delta.x());
    _content->move(int(_dragX), _content->y());
    update();
}

void GestureRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressAt || event->button() != Qt::LeftButton)
        return;
    _hold.stop();
    // Judged before `_dragX` is cleared: 100 to the left is a swipe, 5 can be a tap, 50 is
    // neither.
    const bool swipe = _swipeEnabled && -_dragX >= swipeThreshold;
    const bool tap = !_held && std::abs(_dragX) < 8 && rect().contains(event->position().toPoint());
    // The row is back at rest before a slot runs, and nothing here touches it after the signal.
    _pressAt.reset();
    _dragX = 0;
    _content->move(0, _content->y());
    update();
    if (swipe)
        emit swiped();
    else if (tap)
        emit tapped();
}

void GestureRow::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (_dragX >= 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), errorContainerColor(palette()));
    const QRectF icon(width() - 40, (height() - 24) / 2.0, 24, 24);
    paintStockIcon(p, QStringLiteral("delete"), icon, onErrorContainerColor(palette()));
}

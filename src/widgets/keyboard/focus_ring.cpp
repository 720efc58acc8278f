#include "widgets/keyboard/focus_ring.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

#include <utility>

namespace {

constexpr int ringWidth = 2;
// The ring sits one pixel clear of the control.
constexpr int ringOffset = ringWidth + 1;
constexpr const char *frameName = "focusRing";

class RingFrame final : public QWidget
{
public:
    explicit RingFrame(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QString::fromLatin1(frameName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(FocusRing::ringColor(QApplication::palette()), ringWidth));
        p.setBrush(Qt::NoBrush);
        const qreal half = ringWidth / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 10, 10);
    }
};

bool keyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
           || reason == Qt::OtherFocusReason;
}

} // namespace

FocusRing::FocusRing(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    follow(QApplication::focusWidget());
}

FocusRing::~FocusRing()
{
    qApp->removeEventFilter(this);
    delete _frame;
}

QColor FocusRing::ringColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

bool FocusRing::isShownAround(const QWidget *widget)
{
    if (!widget)
        return false;
    // The ring shows around it, or is on its way there (placed on the next turn of the loop).
    for (const QWidget *frame : widget->window()->findChildren<QWidget *>(QString::fromLatin1(frameName)))
        if (frame->property("target").value<QObject *>() == widget
            && (frame->isVisible() || frame->property("pending").toBool()))
            return true;
    return false;
}

bool FocusRing::drawsOwnFocus(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
            || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
            || qobject_cast<const QComboBox *>(w))
            return true;
        if (w != widget)
            break; // a field's own parts (the spin box's editor) count, its page does not
    }
    return false;
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason)
            _keyboard = false;
        else if (keyboardReason(reason))
            _keyboard = true;
        if (watched == QApplication::focusWidget())
            follow(QApplication::focusWidget());
        break;
    }
    case QEvent::KeyPress:
        // A key that moves on from a clicked control brings the ring back.
        if (!_keyboard && watched == QApplication::focusWidget()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Space || key == Qt::Key_Return
                || key == Qt::Key_Enter) {
                _keyboard = true;
                follow(QApplication::focusWidget());
            }
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        if (watched != _frame && _target
            && (watched == _target
                || (watched->isWidgetType() && static_cast<QWidget *>(watched)->isAncestorOf(_target))))
            placeSoon();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::follow(QWidget *target)
{
    if (target && (target->isWindow() || drawsOwnFocus(target)))
        target = nullptr;
    if (_target != target) {
        disconnect(_targetGone);
        _target = target;
        _scrollToTarget = target && _keyboard;
        if (target)
            _targetGone = connect(target, &QObject::destroyed, this, &FocusRing::placeSoon);
    }
    if (_frame) {
        // Only noted here: the frame is moved and shown once the loop turns.
        _frame->setProperty("target", QVariant::fromValue<QObject *>(target));
        _frame->setProperty("pending", target && _keyboard);
    }
    placeSoon();
}

void FocusRing::placeSoon()
{
    // The focus moves and controls move while Qt is in the middle of showing, hiding
    // or deleting widgets (a focused button hidden hands the focus on from inside
    // its hide; showing the ring lays its page out again). The ring is placed once
    // that is over, never from inside it.
    if (_placeQueued)
        return;
    _placeQueued = true;
    QMetaObject::invokeMethod(this, &FocusRing::place, Qt::QueuedConnection);
}

void FocusRing::bringIntoView(QWidget *target)
{
    // Tab from outside a scrolled list (the app bar) lands on a control the list has
    // scrolled away; every list around it scrolls to show it, innermost first.
    for (QWidget *w = target->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(target))
            area->ensureWidgetVisible(target, 8, 8);
}

void FocusRing::place()
{
    _placeQueued = false;
    if (_frame)
        _frame->setProperty("pending", false);
    QWidget *target = _target;
    QWidget *parent = target ? target->parentWidget() : nullptr;
    if (!target || !parent || !_keyboard || !target->isVisible()) {
        if (_frame)
            _frame->hide();
        return;
    }
    if (std::exchange(_scrollToTarget, false))
        bringIntoView(target);
    // Drawn on the nearest ancestor with room for the whole ring (a few levels up at
    // most, and never out of a scrolling page), so that a control flush with its
    // parent's edge still shows the ring outside its own edge, where it contrasts
    // with the page rather than with the control's own fill.
    QRect ring = target->geometry().adjusted(-ringOffset, -ringOffset, ringOffset, ringOffset);
    QWidget *host = parent;
    for (int up = 0; up < 3 && !host->rect().contains(ring) && !host->isWindow(); ++up) {
        QWidget *next = host->parentWidget();
        if (!next || next->objectName() == QLatin1String("qt_scrollarea_viewport"))
            break;
        ring.translate(host->pos());
        host = next;
    }
    if (!_frame)
        _frame = new RingFrame(host);
    else if (_frame->parentWidget() != host)
        _frame->setParent(host);
    // Kept inside the host, so that a control flush with the page's edge still shows
    // the ring on that side (over its own edge).
    ring = ring.intersected(host->rect());
    _frame->setProperty("target", QVariant::fromValue<QObject *>(target));
    _frame->setGeometry(ring);
    _frame->raise();
    _frame->show();
    _frame->update();
}

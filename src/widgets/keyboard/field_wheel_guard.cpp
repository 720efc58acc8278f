#include "widgets/keyboard/field_wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Hands `wheel`, which arrived at `field`, to the field's ancestors the way Qt
// passes on a wheel a widget leaves alone: each in turn until one takes it.
void passWheelOn(QWidget *field, const QWheelEvent &wheel)
{
    QPointF at = wheel.position();
    for (QWidget *w = field; !w->isWindow() && !w->testAttribute(Qt::WA_NoMousePropagation);) {
        at = w->mapToParent(at);
        w = w->parentWidget();
        if (!w)
            return;
        QWheelEvent onward(at, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                           wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source(), wheel.pointingDevice());
        onward.setTimestamp(wheel.timestamp());
        onward.ignore();
        QCoreApplication::sendEvent(w, &onward);
        if (onward.isAccepted())
            return;
    }
}

} // namespace

FieldWheelGuard::FieldWheelGuard(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

FieldWheelGuard::~FieldWheelGuard()
{
    qApp->removeEventFilter(this);
}

bool FieldWheelGuard::isWheelField(const QWidget *widget)
{
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || (qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget));
}

bool FieldWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        // Qt gives a wheel-focus field the focus before any filter sees the wheel.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->focusPolicy() == Qt::WheelFocus && isWheelField(widget))
            widget->setFocusPolicy(Qt::StrongFocus);
    } else if (event->type() == QEvent::Wheel) {
        auto *field = qobject_cast<QWidget *>(watched);
        if (field && isWheelField(field) && !field->hasFocus()) {
            passWheelOn(field, *static_cast<QWheelEvent *>(event));
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

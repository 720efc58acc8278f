/*
 * Strips the focus policy from scroll areas and stacked widgets through a filter on the
 * application, with release serving both the constructor's pass over existing widgets and the
 * filter's later ones.
 */
#include "widgets/keyboard/container_focus.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QStackedWidget>

ContainerFocus::ContainerFocus(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    // Widgets polished before (measured while the window was being built) are set now.
    for (QWidget *widget : QApplication::allWidgets())
        release(widget);
}

ContainerFocus::~ContainerFocus()
{
    qApp->removeEventFilter(this);
}

void ContainerFocus::release(QWidget *widget)
{
    if (!widget || widget->focusPolicy() == Qt::NoFocus)
        return;
    if (qobject_cast<QScrollArea *>(widget) || qobject_cast<QStackedWidget *>(widget))
        widget->setFocusPolicy(Qt::NoFocus);
}

bool ContainerFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType())
        release(static_cast<QWidget *>(watched));
    // The base class returns false, so the Polish event still reaches its widget.
    return QObject::eventFilter(watched, event);
}

#pragma once
// Input as the platform delivers it: into the window, where Qt gives the focus on a
// click, with nothing queued run before the click returns.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QPointF>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

// A left click on `target` at `at` (its middle by default), through its window, once
// the scroll areas it lies in show it.
inline void platformClick(QWidget *target, QPointF at = {-1, -1})
{
    static int time = 0;
    ASSERT_TRUE(target && target->window()->windowHandle());
    if (at.x() < 0)
        at = QRectF(target->rect()).center();
    for (QWidget *w = target->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            if (QLayout *layout = area->widget()->layout())
                layout->activate();
            area->ensureWidgetVisible(target, 0, 0);
        }
    QWidget *window = target->window();
    // A click on a window gives it the keys, as a window manager does.
    QApplication::setActiveWindow(window);
    const QPointF local = target->mapTo(window, at);
    const QPointF global = window->mapToGlobal(local);
    const QWidget *hit = window->childAt(local.toPoint());
    ASSERT_TRUE(hit == target || target->isAncestorOf(hit)) << "the click would miss its control";
    // Far apart, so that no two clicks make a double click.
    time += 1000;
    qt_handleMouseEvent(window->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, time);
    time += 30;
    qt_handleMouseEvent(window->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, time);
}

#pragma once
// Helpers of the widget suite.

#include "theme/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

// The program's own palette for light or dark.
inline QPalette themePalette(bool dark)
{
    return (dark ? AppTheme::dark() : AppTheme::light()).palette();
}

// Sends a key press and release to `target` the way the event loop delivers them
// (application-wide hooks see them first).
inline void pressKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

#pragma once
// Helpers of the widget suite.

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

// A plain light or dark palette until the theme stores provide the real ones.
inline QPalette simplePalette(bool dark)
{
    QPalette p;
    const QColor window = dark ? QColor(0xFF151A18) : QColor(0xFFF7F5EF);
    const QColor text = dark ? QColor(0xFFE4EAE6) : QColor(0xFF1B231F);
    const QColor base = dark ? QColor(0xFF1B2B24) : QColor(0xFFFFFFFF);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, dark ? QColor(0xFF243730) : QColor(0xFFE9E6DE));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, dark ? QColor(0xFF243730) : QColor(0xFFECE9E1));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, dark ? QColor(0xFF8FC7B0) : QColor(0xFF2E5E4E));
    p.setColor(QPalette::HighlightedText, dark ? QColor(0xFF0B1510) : QColor(0xFFFFFFFF));
    p.setColor(QPalette::PlaceholderText, dark ? QColor(0xFF9FB0A8) : QColor(0xFF5E6B65));
    p.setColor(QPalette::Mid, dark ? QColor(0xFF3C5248) : QColor(0xFFC4C9C5));
    return p;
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

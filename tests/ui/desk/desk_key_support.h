#pragma once
// Keys as the platform delivers them: shortcuts first, then the focused widget.

#include "ui/ui_test_support.h"

#include <QApplication>
#include <QKeyEvent>

// Qt's own entry for a key that may be a shortcut (what the platform layer calls
// before delivering a key press).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text = QString(), bool autorep = false,
                                               ushort count = 1);

// Where a key goes: an open popup menu holds the keyboard, else the focused
// widget, else `fallback`.
inline QWidget *keyReceiver(QWidget *fallback)
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
}

// Presses `key` where the keyboard is (see keyReceiver), shortcuts included, as
// a user at the keyboard does.
inline void typeKey(QWidget *fallback, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString &text = {})
{
    QWidget *target = keyReceiver(fallback);
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text))
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(keyReceiver(fallback), &release);
}

// Types `text` into the focused field, one key at a time.
inline void typeText(QWidget *fallback, const QString &text)
{
    for (const QChar c : text)
        typeKey(fallback, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

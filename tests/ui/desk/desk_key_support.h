#pragma once
// Keys as the platform delivers them: shortcuts first, then the focused widget.

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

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

// Runs `inside` once a sheet holding a `Form` shows, while `open` opens it (a sheet
// may run its own event loop); returns once the sheet has closed, with the keys
// given back to the window as a window manager gives them.
template<class Form>
void inSheet(const std::function<void()> &open, const std::function<void(Form *)> &inside)
{
    QWidget *window = QApplication::activeWindow();
    bool ran = false;
    // Looks on every turn of whichever event loop runs.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        Form *form = modal ? modal->findChild<Form *>() : nullptr;
        if (!form || !form->isVisible())
            return;
        watch.stop();
        ran = true;
        QApplication::setActiveWindow(modal);
        QApplication::processEvents();
        inside(form);
        if (QPointer<QWidget> still = QApplication::activeModalWidget(); still && still->findChild<Form *>()) {
            ADD_FAILURE() << "the sheet stayed open";
            static_cast<QDialog *>(still.data())->reject();
        }
    });
    watch.start();
    open();
    EXPECT_TRUE(waitUntil([&] { return ran && QApplication::activeModalWidget() == nullptr; }));
    watch.stop();
    EXPECT_TRUE(ran) << "no sheet with " << Form::staticMetaObject.className();
    QApplication::setActiveWindow(window);
}

// In the open popup menu, Down until the entry `text` is the active one, then Enter.
inline void chooseInMenu(const QString &text)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    for (int i = 0; menu && i <= menu->actions().size(); ++i) {
        if (menu->activeAction() && menu->activeAction()->text() == text) {
            typeKey(menu, Qt::Key_Return);
            return;
        }
        typeKey(menu, Qt::Key_Down);
    }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    if (menu)
        menu->close();
}

// Runs `act` from the event loop once `ready` holds (a menu or dialog running its own
// loop, which may open later than this call). It looks without waiting, from whichever
// loop runs, so a dialog that opens once a press is over is found inside its own loop;
// a `ready` that never holds is a failure once the wait limit passes.
inline void whenReady(std::function<bool()> ready, std::function<void()> act)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(poll, &QTimer::timeout, [poll, since, ready, act] {
        const bool held = ready();
        if (!held && since->elapsed() <= waitLimitMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (held)
            act();
        else
            ADD_FAILURE() << "what a step waited for never came";
    });
    poll->start();
}

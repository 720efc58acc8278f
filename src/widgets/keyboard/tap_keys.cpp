/*
 * An event filter, parented to the widget it watches, that runs a callback when a plain Return,
 * Enter or Space press reaches that widget.
 */
#include "widgets/keyboard/tap_keys.h"

#include <QKeyEvent>
#include <QWidget>

TapKeys::TapKeys(QWidget *card, std::function<void()> onTap) : QObject(card), _onTap(std::move(onTap))
{
    card->setFocusPolicy(Qt::StrongFocus);
    card->installEventFilter(this);
}

void TapKeys::install(QWidget *card, std::function<void()> onTap)
{
    new TapKeys(card, std::move(onTap));
}

bool TapKeys::isTapKey(const QKeyEvent &key)
{
    Qt::KeyboardModifiers mods = key.modifiers();
    // The keypad's Enter carries this flag, which would otherwise fail the comparison with no
    // modifiers.
    mods.setFlag(Qt::KeypadModifier, false);
    return mods == Qt::NoModifier
           && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Space);
}

bool TapKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != parent())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isTapKey(*key))
        return false;
    event->accept();
    const auto *card = static_cast<QWidget *>(watched);
    // Repeats of a held key are swallowed without a call, so one long press opens once.
    if (!key->isAutoRepeat() && card->isEnabled() && _onTap)
        _onTap();
    return true;
}

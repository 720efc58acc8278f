/*
 * Routes a view's clicked signal and its tap keys, caught by an event filter, into one callback,
 * so that both ways of choosing an entry run the same code.
 */
#include "widgets/keyboard/choice_list_keys.h"

#include "widgets/keyboard/tap_keys.h"

#include <QAbstractItemView>
#include <QKeyEvent>

ChoiceListKeys::ChoiceListKeys(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose)
    : QObject(view), _choose(std::move(choose))
{
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            _choose(index);
    });
}

void ChoiceListKeys::install(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose)
{
    new ChoiceListKeys(view, std::move(choose));
}

bool ChoiceListKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != parent())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!TapKeys::isTapKey(*key))
        return false;
    const auto *view = static_cast<QAbstractItemView *>(watched);
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return false;
    event->accept();
    // A repeated key or a disabled view chooses nothing, yet the event is still consumed: holding
    // Enter down chooses once, and the repeats do not reach the view.
    if (!key->isAutoRepeat() && view->isEnabled())
        _choose(current);
    return true;
}

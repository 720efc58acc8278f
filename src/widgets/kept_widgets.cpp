/*
 * Reuses widgets from one build of a list to the next. The take calls move entries from _previous
 * to _current, and sweep, run after the last take, retires what remains and turns _current into
 * the next _previous. placeInOrder and retire work on the widgets alone and touch neither table.
 */
#include "widgets/kept_widgets.h"

#include <QBoxLayout>

QWidget *KeptWidgets::takeOver(const QString &key)
{
    // After forget the old widgets stay in _previous, where sweep still retires them.
    if (!_reuse)
        return nullptr;
    // Equal keys lie next to each other in the hash, so the loop drops entries whose widget has
    // been deleted meanwhile until it finds a live one.
    for (auto it = _previous.find(key); it != _previous.end() && it.key() == key;) {
        QWidget *widget = it.value();
        it = _previous.erase(it);
        if (widget)
            return widget;
    }
    return nullptr;
}

QWidget *KeptWidgets::take(const QString &key, const std::function<QWidget *()> &make)
{
    QWidget *widget = takeOver(key);
    if (!widget)
        widget = make();
    _current.insert(key, widget);
    return widget;
}

QWidget *KeptWidgets::take(const QString &key, const std::function<QWidget *()> &make,
                           const std::function<void(QWidget *)> &update)
{
    QWidget *widget = takeOver(key);
    if (widget)
        update(widget);
    else
        widget = make();
    _current.insert(key, widget);
    return widget;
}

bool KeptWidgets::holds(const QWidget *widget) const
{
    for (const QPointer<QWidget> &taken : _current)
        if (taken == widget)
            return true;
    return false;
}

void KeptWidgets::sweep()
{
    for (const QPointer<QWidget> &left : std::as_const(_previous))
        if (left)
            retire(left);
    _previous = std::exchange(_current, {});
    _reuse = true;
}

void placeInOrder(QBoxLayout *layout, int first, const QList<QWidget *> &widgets)
{
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget *widget = widgets[i];
        if (const QLayoutItem *item = layout->itemAt(first + i); item && item->widget() == widget)
            continue;
        // Deletes only the layout item; the widget itself lives on and is inserted again.
        if (const int was = layout->indexOf(widget); was >= 0)
            delete layout->takeAt(was);
        layout->insertWidget(first + i, widget);
        widget->show();
    }
}

void retire(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

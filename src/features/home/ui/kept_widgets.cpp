/*
 * Carries widgets from one build to the next: take() fills the current table, sweep() deletes the
 * leftovers.
 */
#include "features/home/ui/kept_widgets.h"

QWidget *KeptWidgets::take(const QString &text, const std::function<QWidget *()> &make)
{
    QWidget *widget = nullptr;
    if (_reuse) {
        for (auto it = _previous.find(text); it != _previous.end() && it.key() == text;) {
            widget = it.value();
            it = _previous.erase(it);
            // An entry whose widget was destroyed elsewhere is null; it is dropped and the next
            // duplicate tried.
            if (widget)
                break;
        }
    }
    if (!widget)
        widget = make();
    _current.insert(text, widget);
    return widget;
}

void KeptWidgets::sweep()
{
    for (const QPointer<QWidget> &left : std::as_const(_previous))
        delete left.data();
    _previous = std::exchange(_current, {});
    _reuse = true;
}

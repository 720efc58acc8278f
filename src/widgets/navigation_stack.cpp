#include "widgets/navigation_stack.h"

NavigationStack::NavigationStack(QWidget *root, QWidget *parent) : QStackedWidget(parent)
{
    addWidget(root);
}

void NavigationStack::push(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    emit changed();
}

void NavigationStack::removeTop()
{
    QWidget *page = widget(count() - 1);
    removeWidget(page);
    page->hide();
    // A page may be closing itself from one of its own handlers.
    page->deleteLater();
}

bool NavigationStack::pop()
{
    if (!canPop())
        return false;
    removeTop();
    setCurrentIndex(count() - 1);
    emit changed();
    return true;
}

bool NavigationStack::requestPop()
{
    if (!canPop())
        return false;
    if (auto *guard = dynamic_cast<BackGuard *>(top())) {
        guard->backRequested();
        return true;
    }
    return pop();
}

void NavigationStack::popToRoot()
{
    if (!canPop())
        return;
    while (canPop())
        removeTop();
    setCurrentIndex(0);
    emit changed();
}

NavigationStack *NavigationStack::of(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<NavigationStack *>(w))
            return stack;
    }
    return nullptr;
}

NavigationStack *NavigationStack::outermostOf(const QWidget *widget)
{
    NavigationStack *outer = of(widget);
    while (NavigationStack *next = outer ? of(outer) : nullptr)
        outer = next;
    return outer;
}

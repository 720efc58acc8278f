/*
 * Keeps pages in a QStackedWidget and returns the keyboard focus when they close. A push records
 * the focused control and a memory of the window's focus under the page's address. Closing copies
 * that record, drops the pages and passes it to handKeysBack, which acts on a later turn of the
 * event loop. While a page is being hidden, focusNextPrevChild looks up the opener in the same
 * record.
 */
#include "widgets/navigation_stack.h"

#include "widgets/keyboard/focus_fallback.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/focus_memory.h"

#include <QApplication>
#include <QTimer>

NavigationStack::NavigationStack(QWidget *root, QWidget *parent) : QStackedWidget(parent)
{
    addWidget(root);
}

void NavigationStack::push(QWidget *page)
{
    // The control that opens a page lies in the page under it, or beside this
    // stack (a list opening its detail pane).
    QWidget *focus = QApplication::focusWidget();
    // Recorded before setCurrentWidget hides the old page, which would move the focus away from
    // the opener.
    if (focus && focus->window() == window() && FocusLanding::canLandOn(focus) && !page->isAncestorOf(focus))
        _openedFrom[page] = {focus, std::make_shared<const FocusMemory>(FocusMemory::take(window()))};
    addWidget(page);
    setCurrentWidget(page);
    emit changed();
}

void NavigationStack::removeTop()
{
    QWidget *page = widget(count() - 1);
    removeWidget(page);
    // Hiding the page hands the keys it held to the page under (focusNextPrevChild).
    page->hide();
    // Erased only after the hide, which may look the opener up through focusNextPrevChild, and
    // before the page is deleted, so that no later page at the same address finds an old entry.
    _openedFrom.erase(page);
    // A page may be closing itself from one of its own handlers.
    page->deleteLater();
}

QWidget *NavigationStack::openerOf(const QWidget *page) const
{
    const auto opened = _openedFrom.find(page);
    return opened != _openedFrom.end() ? opened->second.opener.data() : nullptr;
}

bool NavigationStack::focusNextPrevChild(bool next)
{
    QWidget *page = FocusFallback::pageIn(this, QApplication::focusWidget());
    if (FocusFallback::catchThrow(this, page ? openerOf(page) : nullptr))
        return true;
    return QStackedWidget::focusNextPrevChild(next);
}

void NavigationStack::handKeysBack(const OpenedFrom &from)
{
    // Once the turn is over, unless the keys moved on meanwhile: the page under may
    // rebuild the opener meanwhile (a card saved from the page).
    const QPointer<QWidget> landed(QApplication::focusWidget());
    QTimer::singleShot(0, this, [this, from, landed] {
        QWidget *focus = QApplication::focusWidget();
        // The focus is left alone while the stack is hidden, another window has it or a modal
        // widget is open.
        if (!isVisible() || (focus && focus->window() != window()) || QApplication::activeModalWidget())
            return;
        const bool movedOn = focus && focus != landed && FocusLanding::isControl(focus) && focus->isVisible();
        if (movedOn)
            return;
        if (FocusLanding::canLandOn(from.opener)) {
            from.opener->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (from.memory && from.memory->restore(window()))
            return;
        // A visible control outside this stack that still has the focus keeps it; otherwise the
        // first control of the shown page gets it.
        if (FocusLanding::isControl(focus) && focus->isVisible() && !isAncestorOf(focus))
            return;
        if (QWidget *first = FocusLanding::firstControl(currentWidget()))
            first->setFocus(Qt::OtherFocusReason);
    });
}

bool NavigationStack::pop()
{
    if (!canPop())
        return false;
    QWidget *page = widget(count() - 1);
    // Asked before removeTop, since hiding the page moves the focus out of it.
    const bool keysInside = FocusLanding::keysLostOrInside(page);
    const auto opened = _openedFrom.find(page);
    // A copy, because removeTop erases the entry.
    const OpenedFrom from = opened != _openedFrom.end() ? opened->second : OpenedFrom{};
    removeTop();
    setCurrentIndex(count() - 1);
    if (keysInside)
        handKeysBack(from);
    emit changed();
    return true;
}

bool NavigationStack::requestPop()
{
    if (!canPop())
        return false;
    if (auto *guard = dynamic_cast<BackGuard *>(top())) {
        // True even if the guard keeps its page open: the request has been dealt with.
        guard->backRequested();
        return true;
    }
    return pop();
}

void NavigationStack::popToRoot()
{
    if (!canPop())
        return;
    // The record of the lowest page above the root is the one to use: openers of higher pages may
    // lie on pages that close here too.
    QWidget *first = widget(1);
    const auto opened = _openedFrom.find(first);
    const OpenedFrom from = opened != _openedFrom.end() ? opened->second : OpenedFrom{};
    bool keysInside = !FocusLanding::isControl(QApplication::focusWidget());
    for (int i = 1; i < count(); ++i)
        keysInside = keysInside || widget(i)->isAncestorOf(QApplication::focusWidget());
    while (canPop())
        removeTop();
    setCurrentIndex(0);
    if (keysInside)
        handKeysBack(from);
    emit changed();
}

NavigationStack *NavigationStack::of(const QWidget *widget)
{
    // Starts at the parent, so outermostOf climbs with each step and its loop ends.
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

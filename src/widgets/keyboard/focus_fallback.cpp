#include "widgets/keyboard/focus_fallback.h"

#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/focus_memory.h"

#include <QApplication>
#include <QStackedWidget>

QWidget *FocusFallback::pageIn(const QStackedWidget *stack, QWidget *widget)
{
    QWidget *page = widget;
    while (page && page->parentWidget() != stack)
        page = page->parentWidget();
    return page;
}

bool FocusFallback::isThrowing()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (!focus->isVisible() || !focus->isEnabled());
}

bool FocusFallback::catchThrow(QStackedWidget *stack, QWidget *opener)
{
    QWidget *focus = QApplication::focusWidget();
    if (!isThrowing() || !stack->isAncestorOf(focus) || !stack->isVisible())
        return false;
    QWidget *page = pageIn(stack, focus);
    QWidget *shown = stack->currentWidget();
    if (page && page == shown && page->isVisible()) {
        // A part of the page goes: the keys stay on the page.
        if (FocusMemory::of(focus, page).restore(page))
            return true;
    } else if (shown && shown->isVisible()) {
        // The page went as a whole: the control that opened it takes the keys (on the
        // page under it, or beside the stack), else the page shown next.
        if (FocusLanding::canLandOn(opener) && opener->window() == stack->window()) {
            opener->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (QWidget *last = shown->focusWidget(); FocusLanding::canLandOn(last)) {
            last->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    if (QWidget *first = FocusLanding::firstControl(shown)) {
        first->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Nothing on the page takes the keys yet (it is being built): they wait on no
    // control for the page, never on the rail.
    focus->clearFocus();
    return true;
}

bool FocusFallback::moveOutOf(QWidget *part)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !part || !(focus == part || part->isAncestorOf(focus)) || part->isWindow())
        return false;
    QWidget *page = FocusLanding::pageOf(part);
    if (page == part || !page->isVisible())
        return false; // the page goes as a whole: its stack hands the keys on
    return FocusMemory::of(focus, page).restore(page, part);
}

/*
 * Puts off a blocking dialog until the current event is over and lets one at a time run per
 * window, using a flag stored on the window itself.
 */
#include "widgets/system_dialog.h"

#include "support/after_event.h"
#include "widgets/adaptive_sheet.h"

#include <QApplication>
#include <QScopeGuard>
#include <QVariant>
#include <QWidget>

namespace {

// Set on a window while a system dialog is open over it or waits to open.
constexpr char dialogPending[] = "systemDialogPending";

} // namespace

QWidget *keysOpenerIn(QWidget *page)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && page->isAncestorOf(focus) ? focus : page;
}

void detail::runSystemDialogSoon(QWidget *opener, std::function<void(QWidget *window)> run)
{
    if (!opener)
        return;
    QWidget *window = opener->window();
    if (window->property(dialogPending).toBool())
        return;
    window->setProperty(dialogPending, true);
    // keysBackAfterDialog() is called now, while `opener` still exists; only its result is kept
    // for later.
    afterThisEvent(window, [window, run = std::move(run), keysBack = keysBackAfterDialog(opener)] {
        // Clears the flag even if `run` throws; left set, it would block later dialogs.
        const auto done = qScopeGuard([window] { window->setProperty(dialogPending, QVariant()); });
        run(window);
        keysBack();
    });
}

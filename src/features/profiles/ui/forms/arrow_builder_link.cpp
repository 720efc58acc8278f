#include "features/profiles/ui/forms/arrow_builder_link.h"

#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace {

// A dialog open besides `sheet` and its own: the sheet was opened over it.
bool dialogUnder(const QWidget *sheet)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != sheet && window->isVisible() && window->isModal() && qobject_cast<QDialog *>(window)
            && !sheet->isAncestorOf(window))
            return true;
    return false;
}

} // namespace

bool canOpenArrowBuilder(const QWidget *context)
{
    const auto *sheet = context ? qobject_cast<const AdaptiveSheet *>(context->window()) : nullptr;
    return !sheet || !dialogUnder(sheet);
}

void openArrowBuilder(QWidget *context, ServiceRegistry &services, const ArrowParts &parts,
                      std::function<void(const std::optional<ArrowParts> &)> done)
{
    if (!canOpenArrowBuilder(context))
        return;
    auto *page = new ArrowBuildScreen(services, std::nullopt, parts, true);
    page->setOnUse([done](const ArrowParts &result) { done(result); });
    // A form in a sheet has no page stack of its own: the sheet steps aside while the
    // builder is up and comes back, with the builder's numbers, when it closes. The
    // form is still open meanwhile, so the builder covers the whole window, as the sheet
    // did: on a section's stack, a switch of section would leave the form waiting out
    // of sight, with nothing on screen that closes it.
    QPointer<AdaptiveSheet> sheet = context ? qobject_cast<AdaptiveSheet *>(context->window()) : nullptr;
    QWidget *host = sheet && sheet->opener() ? sheet->opener() : context;
    if (NavigationStack *stack = sheet ? NavigationStack::outermostOf(host) : NavigationStack::of(host))
        stack->push(page);
    else if (!openDetail(host, page))
        return;
    if (!sheet)
        return;
    // Focus comes back to what opened the builder (its button, when pressed by keys).
    QWidget *focused = QApplication::focusWidget();
    QPointer<QWidget> back(focused && sheet->isAncestorOf(focused) ? focused : context);
    sheet->hide();
    // The window under the sheet, with the builder on it, has the keys while it is up.
    host->window()->activateWindow();
    QObject::connect(page, &QObject::destroyed, sheet, [sheet, back] {
        if (!sheet)
            return;
        sheet->open();
        // The sheet takes the keys again from the window the builder was on.
        sheet->activateWindow();
        if (back)
            back->setFocus(Qt::OtherFocusReason);
    });
}

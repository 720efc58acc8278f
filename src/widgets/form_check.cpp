#include "widgets/form_check.h"

#include "widgets/expandable_section.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/layout_now.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVariant>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

constexpr const char *invalidProperty = "invalidPart";
constexpr const char *messageProperty = "invalidPartMessage";
constexpr int viewMargin = 8;

// The folded section whose body holds `part`, innermost first; none when every
// section around it is open.
std::vector<ExpandableSection *> foldedAround(QWidget *part, const QWidget *form)
{
    std::vector<ExpandableSection *> folded;
    for (QWidget *w = part->parentWidget(); w && w != form; w = w->parentWidget())
        if (auto *section = qobject_cast<ExpandableSection *>(w); section && !section->isExpanded())
            folded.push_back(section);
    return folded;
}

// Whether the user can get to `part` in `form`: nothing between them hidden on
// purpose, but for the body of a folded section.
bool reachable(const QWidget *part, const QWidget *form)
{
    for (const QWidget *w = part; w && w != form; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const auto *section = parent ? qobject_cast<const ExpandableSection *>(parent) : nullptr;
        if (section && w == section->body())
            continue;
        if (w->isWindow() || (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            return false;
    }
    return true;
}

// Where `part` shows in `form`: at its own place, or at its folded section's.
QPoint placeIn(QWidget *part, QWidget *form)
{
    const std::vector<ExpandableSection *> folded = foldedAround(part, form);
    QWidget *shown = folded.empty() ? part : folded.back();
    return shown->mapTo(form, QPoint(0, 0));
}

bool before(QPoint a, QPoint b)
{
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}

// Whether `part` is or holds a control, shown now or not (a field in a folded section).
bool holdsControl(const QWidget *part)
{
    if (FocusLanding::isControl(part))
        return true;
    for (const QWidget *w : part->findChildren<QWidget *>())
        if (FocusLanding::isControl(w) && w->isEnabled())
            return true;
    return false;
}

QWidget *controlOf(QWidget *part)
{
    return FocusLanding::isControl(part) ? part : FocusLanding::firstControl(part);
}

// Every scroll area around `part`, innermost first.
std::vector<QScrollArea *> scrollAreasAround(QWidget *part)
{
    std::vector<QScrollArea *> areas;
    for (QWidget *w = part->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(part))
            areas.push_back(area);
    return areas;
}

// The first marked part of `form` holding a control and the first one without,
// in the order of the screen.
std::pair<QWidget *, QWidget *> firstInvalidParts(QWidget *form)
{
    QWidget *field = nullptr;
    QWidget *message = nullptr;
    if (!form)
        return {field, message};
    QPoint fieldAt, messageAt;
    for (QWidget *part : form->findChildren<QWidget *>()) {
        if (!FormCheck::isMarkedInvalid(part) || !part->isEnabled() || !reachable(part, form))
            continue;
        const QPoint at = placeIn(part, form);
        const bool hasControl = holdsControl(part);
        QWidget *&best = hasControl ? field : message;
        QPoint &bestAt = hasControl ? fieldAt : messageAt;
        if (!best || before(at, bestAt)) {
            best = part;
            bestAt = at;
        }
    }
    return {field, message};
}

// Scrolls `area` on until `part` and its message end above the message shown at the
// foot of the window (the place a message takes when the window has no free room),
// as far as the part's top stays in view.
void keepAboveMessage(QWidget *part, QWidget *message, QScrollArea *area)
{
    const QWidget *window = part->window();
    const int room = messageBarRoom(window);
    if (room <= 0)
        return;
    int bottom = part->mapTo(window, QPoint(0, part->height())).y();
    if (message && message->isVisible() && area->widget()->isAncestorOf(message))
        bottom = std::max(bottom, message->mapTo(window, QPoint(0, message->height())).y());
    const int over = bottom + viewMargin - (window->height() - room);
    const int headroom = part->mapTo(window, QPoint(0, 0)).y() - viewMargin
                         - area->viewport()->mapTo(window, QPoint(0, 0)).y();
    const int step = std::min(over, headroom);
    if (step > 0)
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + step);
}

// Shows the pages holding `part` in every stack of pages around it that shows one of
// them at a time (the window's sections, a page's own views). A stack of pages the
// user navigates keeps its order: the form is its top when it asks to be shown.
void showPagesAround(QWidget *part)
{
    for (QWidget *w = part; w && !w->isWindow(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (stack && !qobject_cast<NavigationStack *>(stack) && stack->currentWidget() != w && stack->indexOf(w) >= 0)
            stack->setCurrentWidget(w);
    }
}

// Shows the page holding `part`, unfolds the folded sections around it and scrolls
// every scroll area around it until the part, its message line and its control are
// in view.
void bringIntoView(QWidget *part)
{
    showPagesAround(part);
    QWidget *window = part->window();
    for (ExpandableSection *section : foldedAround(part, window))
        section->setExpanded(true);
    const std::vector<QScrollArea *> areas = scrollAreasAround(part);
    // The message just shown takes its room before the areas measure where the part is.
    for (QScrollArea *area : areas)
        layOutPageNow(area);
    QWidget *control = controlOf(part);
    auto *message = qobject_cast<QWidget *>(part->property(messageProperty).value<QObject *>());
    for (QScrollArea *area : areas) {
        area->ensureWidgetVisible(part, viewMargin, viewMargin);
        if (message && area->widget()->isAncestorOf(message))
            area->ensureWidgetVisible(message, viewMargin, viewMargin);
        if (control && control != part)
            area->ensureWidgetVisible(control, viewMargin, viewMargin);
    }
    if (!areas.empty())
        keepAboveMessage(part, message, areas.front());
}

} // namespace

namespace FormCheck {

void markInvalid(QWidget *part, bool invalid, QWidget *message)
{
    if (!part)
        return;
    part->setProperty(invalidProperty, invalid);
    part->setProperty(messageProperty, QVariant::fromValue<QObject *>(invalid ? message : nullptr));
}

bool isMarkedInvalid(const QWidget *part)
{
    return part && part->property(invalidProperty).toBool();
}

QWidget *firstInvalid(QWidget *form)
{
    const auto [field, message] = firstInvalidParts(form);
    return field ? field : message;
}

void reveal(QWidget *part)
{
    if (!part)
        return;
    bringIntoView(part);
    if (QWidget *control = controlOf(part))
        control->setFocus(Qt::OtherFocusReason);
}

bool revealFirstInvalid(QWidget *form)
{
    const auto [field, message] = firstInvalidParts(form);
    // The form's own line about the problem, when it shows too, is brought into view
    // first: the field is shown last, so that it stays in view.
    if (field && message)
        bringIntoView(message);
    reveal(field ? field : message);
    return field || message;
}

} // namespace FormCheck

#include "widgets/keyboard/focus_memory.h"

#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>

#include <QLayout>
#include <QScrollArea>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace {

QString keyOf(const QWidget *widget)
{
    QString key = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('|') + widget->objectName();
    if (const QVariant archer = widget->property("archerId"); archer.isValid())
        key += QLatin1Char('|') + archer.toString();
    return key;
}

bool isNamed(const QWidget *widget)
{
    return !widget->objectName().isEmpty() || widget->property("archerId").isValid();
}

QString controlKey(const QWidget *widget, bool withText)
{
    QString key = keyOf(widget);
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && withText)
        key += QLatin1Char('|') + button->text();
    return key;
}

// The control's key and those of its named ancestors; a button's text joins the key
// unless `withText` is false (a named button whose text follows its state).
QStringList pathOf(const QWidget *control, const QWidget *root, bool withText = true)
{
    QStringList path{controlKey(control, withText)};
    for (const QWidget *w = control->parentWidget(); w && w != root; w = w->parentWidget())
        if (isNamed(w))
            path.prepend(keyOf(w));
    return path;
}

// The part of a page that scrolls (the viewport and the body in it): it holds every
// control of the page, so it is no card of its own.
bool isPageBody(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(parent))
        return area->viewport() == widget;
    const auto *area = parent ? qobject_cast<const QScrollArea *>(parent->parentWidget()) : nullptr;
    return area && area->widget() == widget;
}

// A control given the keys back lands there like any other: never on one that ends
// something, be it the one the keys left (a Delete on a row that went).
bool canTakeFocus(const QWidget *widget)
{
    return widget->isEnabled() && widget->isVisibleTo(widget->window()) && (widget->focusPolicy() & Qt::TabFocus)
           && !FocusLanding::isReachedOnlyByHand(widget) && !DestructiveControls::isDestructive(widget);
}

// Not shown yet, but will be once the loop turns: a layout shows a child it takes
// only then, while controls hidden on purpose (an old build on its way out) stay so.
// A control built disabled (at work) counts: once it shows, the keys wait for it.
bool aboutToShow(const QWidget *widget)
{
    if (widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
        return false;
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden() && (w->testAttribute(Qt::WA_WState_ExplicitShowHide) || !w->parentWidget()))
            return false;
    return widget->window()->isVisible();
}

} // namespace

bool FocusMemory::awaitsShow(QWidget *root) const
{
    if (!root || _path.isEmpty())
        return false;
    bool pending = false;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (pathOf(w, root) != _path)
            continue;
        if (canTakeFocus(w))
            return false;
        pending = pending || aboutToShow(w);
    }
    return pending;
}

FocusMemory FocusMemory::take(QWidget *root)
{
    return of(QApplication::focusWidget(), root);
}

FocusMemory FocusMemory::of(QWidget *focus, QWidget *root)
{
    FocusMemory memory;
    if (!root || !focus || !root->isAncestorOf(focus))
        return memory;
    memory._path = pathOf(focus, root);
    if (!focus->objectName().isEmpty())
        memory._namedPath = pathOf(focus, root, false);
    memory._byKeyboard = FocusRing::isShownAround(focus);
    memory._page = FocusLanding::pageOf(focus);
    memory._place = QRect(focus->mapTo(memory._page, QPoint(0, 0)), focus->size());
    // Alike controls (the "Add" of each section, rows without names) are told
    // apart by their order.
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (w == focus)
            break;
        if (pathOf(w, root) == memory._path)
            ++memory._ordinal;
    }
    return memory;
}

QWidget *FocusMemory::sameControl(QWidget *root) const
{
    if (!root || _path.isEmpty())
        return nullptr;
    QList<QWidget *> alike;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (pathOf(w, root) == _path)
            alike << w;
    for (qsizetype i = std::min<qsizetype>(_ordinal, alike.size() - 1); i >= 0; --i)
        if (canTakeFocus(alike[i]))
            return alike[i];
    // A named button whose text changed with its state ("Get another note").
    if (!_namedPath.isEmpty())
        for (QWidget *w : root->findChildren<QWidget *>())
            if (canTakeFocus(w) && pathOf(w, root, false) == _namedPath)
                return w;
    return nullptr;
}

QWidget *FocusMemory::atWork(QWidget *root) const
{
    if (!root || _path.isEmpty())
        return nullptr;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isEnabled() || !w->isVisibleTo(w->window()) || FocusLanding::isReachedOnlyByHand(w))
            continue;
        if (pathOf(w, root) == _path || (!_namedPath.isEmpty() && pathOf(w, root, false) == _namedPath))
            return w;
    }
    return nullptr;
}

bool FocusMemory::restore(QWidget *root, const QWidget *leaving) const
{
    if (!root || _path.isEmpty())
        return false;
    const Qt::FocusReason reason = _byKeyboard ? Qt::OtherFocusReason : Qt::MouseFocusReason;
    const auto staying = [leaving](const QWidget *w) { return !leaving || (w != leaving && !leaving->isAncestorOf(w)); };
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.removeIf([&](const QWidget *w) { return !staying(w); });
    QList<QWidget *> alike;
    for (QWidget *w : all)
        if (pathOf(w, root) == _path)
            alike << w;
    // The one at the same place among its alikes, else the nearest before it.
    for (qsizetype i = std::min<qsizetype>(_ordinal, alike.size() - 1); i >= 0; --i) {
        if (canTakeFocus(alike[i])) {
            alike[i]->setFocus(reason);
            return true;
        }
    }
    // A named button whose text changed with its state.
    if (!_namedPath.isEmpty())
        for (QWidget *w : all)
            if (canTakeFocus(w) && pathOf(w, root, false) == _namedPath) {
                w->setFocus(reason);
                return true;
            }
    // The control is gone or cannot take the focus: stay on its named ancestor.
    const QStringList ancestors = _path.mid(0, _path.size() - 1);
    for (QWidget *w : all) {
        if (ancestors.isEmpty() || !isNamed(w) || isPageBody(w) || pathOf(w, root) != ancestors)
            continue;
        for (QWidget *inside : w->findChildren<QWidget *>())
            if (canTakeFocus(inside) && staying(inside)) {
                inside->setFocus(reason);
                return true;
            }
    }
    // Else on the control nearest to its place, on its page or the part of it
    // built anew.
    if (QWidget *nearest = nearestOnPage(root, leaving)) {
        nearest->setFocus(reason);
        return true;
    }
    return false;
}

QWidget *FocusMemory::nearestOnPage(QWidget *root, const QWidget *leaving) const
{
    if (!_page || !_page->isVisible())
        return nullptr;
    QWidget *area = nullptr;
    if (_page == root || root->isAncestorOf(_page))
        area = _page;
    else if (_page->isAncestorOf(root) && root->isVisible())
        area = root;
    if (!area)
        return nullptr;
    // A part built this turn is laid out only when the loop turns: its places are
    // measured as they will be.
    if (QLayout *layout = area->layout())
        layout->activate();
    // Measured edge to edge, then centre to centre: a wide button's neighbour just
    // above it is nearer than a card further up whose centre lines up with it.
    const auto squared = [](QPoint d) { return qint64(d.x()) * d.x() + qint64(d.y()) * d.y(); };
    QWidget *nearest = nullptr;
    std::tuple<bool, qint64, qint64> best{true, std::numeric_limits<qint64>::max(), 0};
    for (QWidget *w : area->findChildren<QWidget *>()) {
        if (!canTakeFocus(w) || !w->isVisible() || !FocusLanding::isControl(w)
            || (leaving && (w == leaving || leaving->isAncestorOf(w))))
            continue;
        const QRect place(w->mapTo(_page, QPoint(0, 0)), w->size());
        const bool sameRow = place.top() <= _place.bottom() && _place.top() <= place.bottom();
        const QPoint gap(std::max({0, place.left() - _place.right(), _place.left() - place.right()}),
                         std::max({0, place.top() - _place.bottom(), _place.top() - place.bottom()}));
        const std::tuple<bool, qint64, qint64> distance{!sameRow, squared(gap), squared(place.center() - _place.center())};
        if (distance < best) {
            best = distance;
            nearest = w;
        }
    }
    return nearest;
}

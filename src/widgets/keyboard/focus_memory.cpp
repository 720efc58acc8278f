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

// A control the keys can be on now: it shows, works and takes Tab, outside the parts
// reached only by hand.
bool canHoldKeys(const QWidget *widget)
{
    return widget->isEnabled() && widget->isVisibleTo(widget->window()) && (widget->focusPolicy() & Qt::TabFocus)
           && !FocusLanding::isReachedOnlyByHand(widget);
}

// A control the keys may be given to when it is not known to be the one they were on
// (a neighbour, a fallback): never one that ends something.
bool canTakeFocus(const QWidget *widget)
{
    return canHoldKeys(widget) && !DestructiveControls::isDestructive(widget);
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

// Shows, or will once the loop turns; not an old build hidden on its way out.
bool shows(const QWidget *widget)
{
    return widget->isVisibleTo(widget->window()) || aboutToShow(widget);
}

} // namespace

bool FocusMemory::awaitsShow(QWidget *root) const
{
    if (!root || _path.isEmpty())
        return false;
    const QList<QWidget *> alike = alikeIn(root->findChildren<QWidget *>(), root);
    bool pending = false;
    for (QWidget *w : alike) {
        if (takesBack(w, alike))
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
    bool beforeFocus = true;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        beforeFocus = beforeFocus && w != focus;
        if (pathOf(w, root) == memory._path) {
            memory._ordinal += beforeFocus ? 1 : 0;
            memory._alikes += w == focus || shows(w) ? 1 : 0;
        }
        if (!memory._namedPath.isEmpty() && pathOf(w, root, false) == memory._namedPath) {
            memory._namedOrdinal += beforeFocus && shows(w) ? 1 : 0;
            memory._namedAlikes += w == focus || shows(w) ? 1 : 0;
        }
    }
    return memory;
}

QWidget *FocusMemory::sameControl(QWidget *root) const
{
    if (!root || _path.isEmpty())
        return nullptr;
    return twinIn(root->findChildren<QWidget *>(), root);
}

QWidget *FocusMemory::twinIn(const QList<QWidget *> &widgets, const QWidget *root) const
{
    const QList<QWidget *> alike = alikeIn(widgets, root);
    const QList<QWidget *> named = namedAlikeIn(widgets, root);
    // A named control whose text changed, among controls named alike that all stayed
    // (an arrow's slot with its new score): the one at the same place among them.
    QList<QWidget *> shownNamed = named;
    shownNamed.removeIf([](const QWidget *w) { return !shows(w); });
    if (std::count_if(alike.begin(), alike.end(), shows) != _alikes && shownNamed.size() == _namedAlikes
        && _namedOrdinal < shownNamed.size() && takesBack(shownNamed[_namedOrdinal], named, true))
        return shownNamed[_namedOrdinal];
    // The one at the same place among its alikes, else the nearest before it.
    for (qsizetype i = std::min<qsizetype>(_ordinal, alike.size() - 1); i >= 0; --i)
        if (takesBack(alike[i], alike))
            return alike[i];
    // A named button whose text changed with its state ("Get another note").
    for (QWidget *w : named)
        if (takesBack(w, named, true))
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
    if (QWidget *twin = twinIn(all, root)) {
        twin->setFocus(reason);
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

QList<QWidget *> FocusMemory::alikeIn(const QList<QWidget *> &widgets, const QWidget *root) const
{
    QList<QWidget *> alike;
    for (QWidget *w : widgets)
        if (pathOf(w, root) == _path)
            alike << w;
    return alike;
}

QList<QWidget *> FocusMemory::namedAlikeIn(const QList<QWidget *> &widgets, const QWidget *root) const
{
    QList<QWidget *> alike;
    if (!_namedPath.isEmpty())
        for (QWidget *w : widgets)
            if (pathOf(w, root, false) == _namedPath)
                alike << w;
    return alike;
}

bool FocusMemory::takesBack(const QWidget *control, const QList<QWidget *> &alike, bool byName) const
{
    // Known as the very control the keys were on (the only one like it that shows, on
    // its own card or row, before and after): it gets them back whatever it does, a
    // control that ends something included.
    const int alikesThen = byName ? _namedAlikes : _alikes;
    if (alikesThen == 1 && std::count_if(alike.begin(), alike.end(), shows) == 1)
        return canHoldKeys(control);
    // Told apart from its alikes by order alone, it may be a neighbour's (the next
    // row's Delete once a row went): never one that ends something.
    return canTakeFocus(control);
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

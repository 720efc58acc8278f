#include "widgets/keyboard/focus_keeper.h"

#include "widgets/keyboard/focus_fallback.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/navigation_stack.h"

#include <QApplication>
#include <QEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

namespace {

// A call for FocusKeeper::first.
class FirstCall : public QEvent
{
public:
    static constexpr QEvent::Type kind = QEvent::Type(QEvent::User + 77);
    explicit FirstCall(std::function<void()> then) : QEvent(kind), then(std::move(then)) {}
    std::function<void()> then;
};


} // namespace

FocusKeeper::FocusKeeper(QWidget *window) : QObject(window), _window(window)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::focusChanged);
}

FocusKeeper::~FocusKeeper()
{
    qApp->removeEventFilter(this);
}

bool FocusKeeper::keeps(const QWidget *widget) const
{
    for (const QWidget *w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == _window)
            return true;
    return false;
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // Qt tells a control, or the part of the page around it, that it hides or goes
    // before it moves the keys on.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Hide || type == QEvent::DeferredDelete) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // A bar beside the pages (an update banner over them) that goes with the keys
        // hands them to the page shown, not on along the window's chain (the rail).
        if (type == QEvent::Hide && focus && (focus == widget || widget->isAncestorOf(focus))
            && leaveBarBesidePages(widget))
            return QObject::eventFilter(watched, event);
        if (focus && !widget->isWindow() && (focus == widget || widget->isAncestorOf(focus))
            && !(_armed && _armed->from == focus))
            arm(focus);
        // Qt leaves the keys on a hidden control that refuses to hand them on (a text
        // editor): they go to its page before anything else runs.
        // A control given the keys before it shows (the next page of a slide) keeps
        // them for when it does.
        if (type == QEvent::Hide && focus && keeps(focus) && !widget->isWindow()
            && (focus == widget || widget->isAncestorOf(focus)))
            first([this] { leaveHiddenControl(); });
        // A part deleted later hands the keys to its page now, before it goes.
        if (type == QEvent::DeferredDelete && focus && keeps(focus))
            FocusFallback::moveOutOf(widget);
    }
    // Something shows, or the window is active again, with the keys on nothing:
    // they land once what shows has all its controls (a page stack shows its new
    // page with the keys on nothing and places them itself right after).
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && restsOnNothing(QApplication::focusWidget()))
        landFromNothingSoon();
    // A control at work may be working again, or its window has the keys again.
    if (_lent && (type == QEvent::EnabledChange || type == QEvent::Show || type == QEvent::WindowActivate)
        && watched->isWidgetType())
        returnLentSoon();
    // The window is active again: Qt gives the keys back to the control that last
    // held them there, and when that one went meanwhile, to the first control of the
    // window's chain (the rail). They land on the page before Qt looks.
    if (type == QEvent::WindowActivate && watched == _window) {
        const QWidget *last = _window->focusWidget();
        // Keys thrown while a dialog had them (a control at work that opened it) were
        // only handed to that control for the moment.
        const bool onlyThrownThere = _away && _away->to && last == _away->to;
        if (!onlyThrownThere && last && last->isVisible() && last->isEnabled() && FocusLanding::isControl(last)) {
            _away.reset();
        } else {
            std::optional<Throw> away = std::move(_away);
            _away.reset();
            _giving = true;
            if (away && away->page && away->page->isVisible()) {
                giveBack(*away);
                // And on to the control built in the old one's place, once it shows.
                if (QWidget *landed = QApplication::focusWidget(); landed && landed->window() == _window)
                    startThrow(std::move(*away), landed);
            } else if (QWidget *control = landingOfWindow()) {
                control->setFocus(Qt::OtherFocusReason);
            } else if (QWidget *page = shownPage()) {
                // No page shows a control yet: the page holds the keys until it has one.
                page->setFocus(Qt::OtherFocusReason);
                landFromNothingSoon();
            }
            _giving = false;
        }
    }
    // A dialog over the window closes without the window having lost the keys.
    if (type == QEvent::Hide && _away && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
        comeBackSoon();
    return QObject::eventFilter(watched, event);
}

FocusKeeper::Throw FocusKeeper::throwFrom(QWidget *control) const
{
    // The keys only passed through a control that goes in turn: they still belong
    // where they were thrown from.
    if (_thrown && _thrown->to == control) {
        Throw again = *_thrown;
        again.from = control;
        again.to = nullptr;
        again.dropped = false;
        return again;
    }
    QWidget *page = FocusLanding::pageOf(control);
    QWidget *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    return Throw{control, page, stack, FocusMemory::of(control, page), nullptr, control};
}

void FocusKeeper::arm(QWidget *control)
{
    if (!keeps(control))
        return;
    _armed = throwFrom(control);
    // A control that goes while the keys stay on it (nowhere to throw them) leaves
    // nothing armed for later.
    QTimer::singleShot(0, this, [this, control] {
        if (_armed && _armed->from == control)
            _armed.reset();
    });
}

void FocusKeeper::comeBackSoon()
{
    const unsigned id = ++_returns;
    QTimer::singleShot(0, this, [this, id] { comeBack(id, false); });
}

QWidget *FocusKeeper::shownPage() const
{
    for (NavigationStack *stack : _window->findChildren<NavigationStack *>())
        if (stack->isVisible() && stack->top())
            return stack->top();
    return nullptr;
}

QWidget *FocusKeeper::landingOfWindow() const
{
    // The page shown deepest in the window's stacks (a detail pane's page before the
    // list beside it): the control last used there, else its first.
    const auto depthOf = [](const QWidget *w) {
        int depth = 0;
        for (; w; w = w->parentWidget())
            ++depth;
        return depth;
    };
    QWidget *page = nullptr;
    for (NavigationStack *stack : _window->findChildren<NavigationStack *>()) {
        QWidget *top = stack->top();
        if (stack->isVisible() && top && FocusLanding::firstControl(top) && (!page || depthOf(top) > depthOf(page)))
            page = top;
    }
    if (!page)
        return FocusLanding::firstControl(_window);
    QWidget *last = page->focusWidget();
    return FocusLanding::canLandOn(last) ? last : FocusLanding::firstControl(page);
}

void FocusKeeper::leaveHiddenControl()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->isVisible() || !keeps(focus) || !_window || !hasTheKeys(_window))
        return;
    const Throw hidden = throwFrom(focus);
    if (hidden.page && hidden.page->isVisible()) {
        giveBack(hidden);
        if (QApplication::focusWidget() != focus)
            return;
    }
    if (QWidget *control = landingOfWindow())
        control->setFocus(Qt::OtherFocusReason);
    else
        focus->clearFocus();
}

bool FocusKeeper::restsOnNothing(const QWidget *focus) const
{
    // A page or frame that holds the keys while it has no control to give them to.
    return !focus || focus == _window
           || (focus->window() == _window && focus->focusPolicy() == Qt::NoFocus && !FocusLanding::isControl(focus));
}

void FocusKeeper::landFromNothingSoon()
{
    if (_nothingPending || !_window || QApplication::activeWindow() != _window)
        return;
    _nothingPending = true;
    first([this] {
        _nothingPending = false;
        landFromNothing();
    });
}

void FocusKeeper::landFromNothing()
{
    if (!_window || !hasTheKeys(_window) || !restsOnNothing(QApplication::focusWidget()))
        return;
    if (QWidget *control = landingOfWindow())
        control->setFocus(Qt::OtherFocusReason);
}

void FocusKeeper::first(std::function<void()> then)
{
    QCoreApplication::postEvent(this, new FirstCall(std::move(then)), Qt::HighEventPriority);
}

void FocusKeeper::customEvent(QEvent *event)
{
    if (event->type() == FirstCall::kind)
        static_cast<FirstCall *>(event)->then();
}

void FocusKeeper::focusChanged(QWidget *old, QWidget *now)
{
    // The keys wait for a control at work while they are only handed on (thrown from
    // a control that goes, or placed by the keeper); a move of the user's or the
    // program's from a working control ends the wait.
    // Another window taking them (a dialog the control at work opened) or giving them
    // back is no move on the page.
    const bool otherWindow = old && now && old->window() != now->window();
    if (_lent && !otherWindow) {
        const bool handedOn = _giving || !now || !old || !old->isVisible() || !old->isEnabled();
        if (!handedOn)
            _lent.reset();
        else if (now)
            _lent->landedOn = now;
    }
    if (_returning && now && _away && _away->page && now->window() == _away->page->window()) {
        _away->to = now; // where Qt fell back to
        _returning = false;
    }
    if (old) {
        // Disabling moves the keys on before it tells the control; the control
        // itself is whole still.
        if (!(_armed && _armed->from == old) && !old->isEnabled() && old != now)
            arm(old);
        if (_armed && _armed->from == old) {
            Throw thrown = std::move(*_armed);
            _armed.reset();
            if (!now || keeps(now)) // else another window took the keys
                startThrow(std::move(thrown), now);
        } else if (old->window() == _window && QApplication::activeWindow() != _window
                   && (!now || now->window() != _window)) {
            // Another window takes the keys (a picker, a dialog): what they were on
            // may be built anew before they come back. Keys only thrown to `old` (by
            // a control at work, the one that opened the dialog) still belong to it.
            if (!(_away && _away->to == old))
                _away = throwFrom(old);
            _thrown.reset();
            ++_throws;
            _returning = false;
        } else if (!now && _held && _held->from == old && QApplication::activeWindow() == old->window()) {
            // Nothing took them: the control may be on its way out, deleted outright.
            Throw dropped = *_held;
            dropped.dropped = true;
            startThrow(std::move(dropped), nullptr);
        }
    }
    if (!now)
        landFromNothingSoon();
    if (now && keeps(now)) {
        QWidget *page = FocusLanding::pageOf(now);
        _held = Throw{now, page, qobject_cast<QStackedWidget *>(page->parentWidget()), FocusMemory::of(now, page),
                      nullptr, now};
    } else {
        _held.reset();
    }
}

void FocusKeeper::startThrow(Throw thrown, QWidget *to)
{
    thrown.to = to;
    _thrown = std::move(thrown);
    const unsigned id = ++_throws;
    // Before a key pressed meanwhile reaches nothing, or the place the keys were
    // handed to for the moment.
    first([this, id] { land(id, false); });
}

void FocusKeeper::land(unsigned throwId, bool secondTurn)
{
    if (throwId != _throws || !_thrown)
        return;
    QWidget *focus = QApplication::focusWidget();
    QWidget *page = _thrown->page;
    // The keys were cleared on purpose, from a control that stays.
    if (_thrown->dropped && _thrown->control) {
        _thrown.reset();
        return;
    }
    // The page went as a whole: the page shown next has them, or takes them now.
    if (!page || !page->isVisible()) {
        const Throw thrown = std::move(*_thrown);
        _thrown.reset();
        if (FocusLanding::canLandOn(focus) || (focus && focus->window() != _window) || !_window || !hasTheKeys(_window))
            return;
        auto *stack = qobject_cast<QStackedWidget *>(thrown.stack.data());
        QWidget *next = stack && stack->isVisible() ? stack->currentWidget() : _window.data();
        QWidget *last = next ? next->focusWidget() : nullptr;
        QWidget *to = FocusLanding::canLandOn(last) ? last : FocusLanding::firstControl(next);
        if (to)
            to->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Another window took the keys meanwhile (a picker opened): they land once
    // the page's window has them again.
    if (!hasTheKeys(page)) {
        _away = std::move(_thrown);
        _thrown.reset();
        return;
    }
    // Moved since, by the user or by the page itself.
    if (focus != _thrown->to) {
        _thrown.reset();
        return;
    }
    // A control built this turn in the old one's place shows when the loop turns;
    // meanwhile the keys wait on the control nearest to it, never on nothing.
    if (!secondTurn && _thrown->memory.awaitsShow(page)) {
        if (!FocusLanding::canLandOn(focus)) {
            _giving = true;
            if (!_thrown->memory.restore(page))
                if (QWidget *first = FocusLanding::firstControl(page))
                    first->setFocus(Qt::OtherFocusReason);
            _giving = false;
            _thrown->to = QApplication::focusWidget();
        }
        QTimer::singleShot(0, this, [this, throwId] { land(throwId, true); });
        return;
    }
    const Throw thrown = std::move(*_thrown);
    _thrown.reset();
    giveBack(thrown);
}

void FocusKeeper::comeBack(unsigned returnId, bool secondTurn)
{
    if (returnId != _returns || !_away)
        return;
    _returning = false;
    QWidget *page = _away->page;
    if (!page || !page->isVisible()) {
        _away.reset();
        return;
    }
    if (!hasTheKeys(page))
        return; // not yet: the next activation or closing brings them back
    // Moved since Qt fell back (by the user, or by code that hands them on); or,
    // with no fallback, on a control still.
    QWidget *focus = QApplication::focusWidget();
    if (_away->fellBack || _away->to ? focus != _away->to : FocusLanding::isControl(focus) && focus->isVisible()) {
        _away.reset();
        return;
    }
    if (!secondTurn && _away->memory.awaitsShow(page)) {
        QTimer::singleShot(0, this, [this, returnId] { comeBack(returnId, true); });
        return;
    }
    const Throw away = std::move(*_away);
    _away.reset();
    giveBack(away);
}

bool FocusKeeper::hasTheKeys(const QWidget *page)
{
    const QWidget *window = page->window();
    const QWidget *modal = QApplication::activeModalWidget();
    return QApplication::activeWindow() == window && (!modal || modal == window);
}

void FocusKeeper::giveBack(const Throw &thrown)
{
    QWidget *page = thrown.page;
    _giving = true;
    if (!thrown.memory.restore(page)) {
        QWidget *focus = QApplication::focusWidget();
        if (!(FocusLanding::isControl(focus) && focus->isVisible() && page->isAncestorOf(focus)))
            if (QWidget *first = FocusLanding::firstControl(page))
                first->setFocus(Qt::OtherFocusReason);
    }
    _giving = false;
    lendFrom(thrown);
}

void FocusKeeper::lendFrom(const Throw &thrown)
{
    // The control that had the keys is there, disabled while it works.
    if (thrown.page && thrown.memory.waitsEnabled(thrown.page))
        _lent = Lent{thrown.memory, thrown.page, QApplication::focusWidget()};
}

void FocusKeeper::handOn(QWidget *control, const FocusMemory &waitingFor, QWidget *root)
{
    FocusKeeper *keeper = nullptr;
    for (QWidget *w = control->window(); w && !keeper; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        keeper = w->findChild<FocusKeeper *>(QString(), Qt::FindDirectChildrenOnly);
    if (!keeper) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    keeper->_giving = true;
    control->setFocus(Qt::OtherFocusReason);
    keeper->_giving = false;
    // Known again on its page, which outlives the part built anew.
    if (QWidget *waiting = waitingFor.atWork(root)) {
        QWidget *page = FocusLanding::pageOf(waiting);
        keeper->_lent = Lent{FocusMemory::of(waiting, page), page, QApplication::focusWidget()};
    }
}

bool FocusKeeper::leaveBarBesidePages(QWidget *part)
{
    QWidget *focus = QApplication::focusWidget();
    if (part->isWindow() || !keeps(focus) || focus->window() != _window || !hasTheKeys(_window))
        return false;
    for (const QWidget *w = part; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QStackedWidget *>(w))
            return false; // on a page: its stack hands the keys on
    QWidget *to = landingOfWindow();
    if (!to || to == part || part->isAncestorOf(to) || FocusLanding::isReachedOnlyByHand(to))
        return false;
    _armed.reset();
    _giving = true;
    to->setFocus(Qt::OtherFocusReason);
    _giving = false;
    return true;
}

void FocusKeeper::returnLentSoon()
{
    if (_returnPending)
        return;
    _returnPending = true;
    QTimer::singleShot(0, this, [this] { returnLent(); });
}

void FocusKeeper::returnLent()
{
    _returnPending = false;
    if (!_lent)
        return;
    QWidget *page = _lent->page;
    QWidget *focus = QApplication::focusWidget();
    if (page && page->isVisible() && !hasTheKeys(page))
        return; // another window has them: this one's activation asks again
    if (!page || !page->isVisible() || (focus && focus != _lent->landedOn)) {
        _lent.reset();
        return;
    }
    if (QWidget *back = _lent->memory.sameControl(page)) {
        _lent.reset();
        _giving = true;
        back->setFocus(Qt::OtherFocusReason);
        _giving = false;
    }
}

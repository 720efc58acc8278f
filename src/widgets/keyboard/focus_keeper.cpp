#include "widgets/keyboard/focus_keeper.h"

#include "widgets/keyboard/focus_landing.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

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
        if (focus && !widget->isWindow() && (focus == widget || widget->isAncestorOf(focus))
            && !(_armed && _armed->from == focus))
            arm(focus);
    }
    return QObject::eventFilter(watched, event);
}

void FocusKeeper::arm(QWidget *control)
{
    if (!keeps(control))
        return;
    if (_thrown && _thrown->to == control) {
        // The keys only passed through a control that goes in turn: they still
        // belong where they were thrown from.
        _armed = _thrown;
        _armed->from = control;
        _armed->to = nullptr;
    } else {
        QWidget *page = FocusLanding::pageOf(control);
        _armed = Throw{control, page, FocusMemory::of(control, page), nullptr};
    }
    // A control that goes while the keys stay on it (nowhere to throw them) leaves
    // nothing armed for later.
    QTimer::singleShot(0, this, [this, control] {
        if (_armed && _armed->from == control)
            _armed.reset();
    });
}

void FocusKeeper::focusChanged(QWidget *old, QWidget *now)
{
    if (!old)
        return;
    // Disabling moves the keys on before it tells the control; the control itself
    // is whole still.
    if (!(_armed && _armed->from == old) && !old->isEnabled() && old != now)
        arm(old);
    if (!_armed || _armed->from != old)
        return;
    Throw thrown = std::move(*_armed);
    _armed.reset();
    if (now && !keeps(now))
        return; // another window took the keys
    thrown.to = now;
    _thrown = std::move(thrown);
    const unsigned id = ++_throws;
    QTimer::singleShot(0, this, [this, id] { land(id, false); });
}

void FocusKeeper::land(unsigned throwId, bool secondTurn)
{
    if (throwId != _throws || !_thrown)
        return;
    QWidget *focus = QApplication::focusWidget();
    QWidget *page = _thrown->page;
    // Moved since, by the user or by the page itself; or the page went as a whole.
    if (focus != _thrown->to || !page || !page->isVisible()) {
        _thrown.reset();
        return;
    }
    // A control built this turn in the old one's place shows when the loop turns.
    if (!secondTurn && _thrown->memory.awaitsShow(page)) {
        QTimer::singleShot(0, this, [this, throwId] { land(throwId, true); });
        return;
    }
    const FocusMemory memory = std::move(_thrown->memory);
    _thrown.reset();
    if (memory.restore(page))
        return;
    if (FocusLanding::isControl(focus) && focus->isVisible() && page->isAncestorOf(focus))
        return;
    if (QWidget *first = FocusLanding::firstControl(page))
        first->setFocus(Qt::OtherFocusReason);
}

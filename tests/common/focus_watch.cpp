#include "common/focus_watch.h"

#include "app/app_shell.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_landing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

constexpr QEvent::Type checkEvent = QEvent::Type(QEvent::User + 771);

struct CheckEvent : QEvent
{
    explicit CheckEvent(unsigned change) : QEvent(checkEvent), change(change) {}
    unsigned change;
};

int paused = 0; // the test's own pauses, nested

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->objectName());
    if (const QVariant label = widget->property("text"); label.isValid() && !label.toString().isEmpty())
        text += QStringLiteral(" '%1'").arg(label.toString());
    if (!widget->isVisible())
        text += QStringLiteral(" (hidden)");
    if (!widget->isEnabled())
        text += QStringLiteral(" (disabled)");
    return text;
}

} // namespace

FocusWatch::Pause::Pause()
{
    ++paused;
}

FocusWatch::Pause::~Pause()
{
    --paused;
}

bool FocusWatch::isControl(const QWidget *widget)
{
    // A label the user selects text or follows links in is a control too.
    return FocusLanding::isControl(widget) || (qobject_cast<const QLabel *>(widget) && widget->focusPolicy() != Qt::NoFocus);
}

FocusWatch::FocusWatch()
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { focusChanged(old, now); });
}

void FocusWatch::delivering(QObject *receiver, const QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn && receiver->isWidgetType()) {
        focusIn(static_cast<QWidget *>(receiver));
        return;
    }
    // A control that shows may be where the program lands keys that rest on nothing.
    if (type == QEvent::Show && receiver->isWidgetType() && (_checkPending || _checkWanted)) {
        checkSoon();
        return;
    }
    if (type == QEvent::WindowActivate && receiver->isWidgetType() && static_cast<QWidget *>(receiver)->isWindow()) {
        checkSoon();
        return;
    }
    if (!isUserInput(type) || !receiver->isWidgetType())
        return;
    bool tab = false;
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    }
    _aims.push_back(Aim{event, static_cast<QWidget *>(receiver), tab});
}

void FocusWatch::delivered(const QEvent *event)
{
    if (!_aims.empty() && _aims.back().event == event)
        _aims.pop_back();
}

bool FocusWatch::isOnRail(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<const SectionNavigation *>(w))
            return true;
    return false;
}

bool FocusWatch::isProgramWindow(const QWidget *window)
{
    return window && (window->inherits("MainWindow") || window->findChild<SectionNavigation *>());
}

bool FocusWatch::userAimsAtRail() const
{
    for (const Aim &aim : _aims)
        if (aim.tab || isOnRail(aim.target))
            return true;
    return false;
}

void FocusWatch::focusIn(QWidget *now)
{
    if (paused)
        return;
    if (!isOnRail(now)) {
        if (_railChosen && now->window() == _railChosen->window())
            _railChosen = nullptr;
        return;
    }
    // The keys move to the rail by the user's own hand: a key or a click aimed at it,
    // a Tab key on its way; within the rail; or back to the rail button the user
    // chose, as the window is active again. A focus that code gives with a Tab reason
    // is no Tab of the user's.
    const QWidget *old = _last;
    if (userAimsAtRail() || (old && isOnRail(old)) || now == _railChosen) {
        _railChosen = now;
        return;
    }
    fail(QStringLiteral("the keys reached the section rail (%1) from %2 without the user's key or click aimed there")
             .arg(describe(now), describe(old)));
}

void FocusWatch::focusChanged(QWidget *, QWidget *now)
{
    _last = now;
    checkSoon();
}

void FocusWatch::checkSoon()
{
    // Looked at once everything the latest change queued has run: a check queued
    // before it goes unread.
    ++_changes;
    _checkPending = true;
    QCoreApplication::postEvent(this, new CheckEvent(_changes), Qt::LowEventPriority);
}

void FocusWatch::customEvent(QEvent *event)
{
    if (event->type() != checkEvent || static_cast<const CheckEvent *>(event)->change != _changes)
        return;
    _checkPending = false;
    _checkWanted = false;
    if (paused)
        return;
    QWidget *window = QApplication::activeWindow();
    if (!isProgramWindow(window) || QApplication::activePopupWidget() || !window->isVisible())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == window && isControl(focus) && focus->isVisible()
        && focus->isEnabled())
        return;
    // A window that shows no control (a splash, a page still loading) has nowhere to
    // hold them: they land once one shows.
    _checkWanted = true;
    QWidget *control = FocusLanding::firstControl(window);
    if (!control)
        return;
    fail(QStringLiteral("the program's window is active with the keys on no control (%1) once the turn is over, "
                        "with %2 there to take them")
             .arg(describe(focus), describe(control)));
}

void FocusWatch::fail(const QString &what)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return;
    ADD_FAILURE() << "Focus watch in " << test->test_suite_name() << "." << test->name() << ": "
                  << what.toStdString();
}

EndingLandings::EndingLandings()
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (DestructiveControls::isDestructive(now))
            _seen << describe(now);
    });
}

std::string EndingLandings::described() const
{
    return _seen.isEmpty() ? std::string("none") : _seen.join(QStringLiteral(", ")).toStdString();
}

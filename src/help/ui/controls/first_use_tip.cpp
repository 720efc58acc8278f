#include "help/ui/controls/first_use_tip.h"

#include "data/input_memory.h"
#include "widgets/navigation_stack.h"

#include <QHBoxLayout>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QToolTip>

namespace {

// The page the last tip was shown on; a restart forgets it.
QPointer<QWidget> &shownOnRoute()
{
    static QPointer<QWidget> route;
    return route;
}

// Per tip id, the page it was shown on: a control rebuilt on that page (an app bar
// rebuilding its buttons) is the same placement and stays highlighted.
QHash<QString, QPointer<QWidget>> &shownPlacements()
{
    static QHash<QString, QPointer<QWidget>> placements;
    return placements;
}

// The tips whose tooltip has been opened in this run.
QSet<QString> &openedTooltips()
{
    static QSet<QString> opened;
    return opened;
}

bool flagSet(const QString &id)
{
    return InputMemory::instance().get(FirstUseTip::flagKey(id)) == QStringLiteral("1");
}

// The page a widget sits on: its ancestor that is a page of a navigation stack, else its window.
QWidget *routeOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<NavigationStack *>(w->parentWidget()))
            return w;
    }
    return widget->window();
}

} // namespace

FirstUseTip::FirstUseTip(const QString &id, const std::optional<QString> &after, const QString &message,
                         Builder builder, QWidget *parent)
    : QWidget(parent)
    , _id(id)
    , _after(after)
    , _message(message)
    , _builder(std::move(builder))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    build(false);
}

void FirstUseTip::forgetShownRoute()
{
    shownOnRoute() = nullptr;
    shownPlacements().clear();
    openedTooltips().clear();
}

void FirstUseTip::build(bool highlighted)
{
    delete _control;
    _control = _builder(this, highlighted);
    layout()->addWidget(_control);
}

void FirstUseTip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_show)
        decide();
}

void FirstUseTip::decide()
{
    QWidget *route = routeOf(this);
    const QPointer<QWidget> placed = shownPlacements().value(_id);
    if (placed && placed == route) {
        _show = true;
        build(true);
        // The placement this one replaces may have gone before its first frame.
        if (!openedTooltips().contains(_id))
            QTimer::singleShot(0, this, [this] { openTooltip(); });
        return;
    }
    const bool blocked = flagSet(_id) || (_after && !flagSet(*_after));
    _show = !blocked && route != shownOnRoute().data();
    if (!*_show)
        return;
    InputMemory::instance().set(flagKey(_id), QStringLiteral("1"));
    shownOnRoute() = route;
    shownPlacements().insert(_id, route);
    build(true);
    // After the first frame, and only while the control is still on screen.
    QTimer::singleShot(0, this, [this] { openTooltip(); });
}

void FirstUseTip::openTooltip()
{
    if (!_control || !_control->isVisible())
        return;
    _tooltipOpened = true;
    openedTooltips().insert(_id);
    QToolTip::showText(_control->mapToGlobal(QPoint(0, _control->height() + 4)), _message, _control, QRect(), tooltipMs);
}

#include "widgets/message_bar.h"

#include "support/after_event.h"
#include "theme/ui/theme_follower.h"
#include "widgets/form_check.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/layout_now.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The gap between a message and the foot of its window.
constexpr int footGap = 16;

// The part of `widget` that shows in `window`, in window coordinates: its visible
// region, where the shown `bar` counts as hiding nothing (it keeps clear of what lies
// under it when it takes its place again).
QRect shownRect(const QWidget *widget, const QWidget *window, const QWidget *bar)
{
    QRegion shown = widget->visibleRegion();
    if (bar->isVisible()) {
        // What of the widget lies under the bar, inside every widget around it.
        QRect under(widget->mapFrom(window, bar->pos()), bar->size());
        under &= widget->rect();
        for (const QWidget *around = widget->parentWidget(); around && around != window;
             around = around->parentWidget())
            under &= QRect(widget->mapFrom(around, QPoint(0, 0)), around->size());
        shown += under;
    }
    return shown.boundingRect().translated(widget->mapTo(window, QPoint(0, 0)));
}

// A control the user works with (the standard ones, and every field of our own that
// the keys reach, such as a choice field), a row of a list that opens on a click, or a
// part of a form that shows a problem (a field with its message, the form's problem
// line), shown in `window` (not scrolled or clipped away). A scroll area takes the keys
// too, but is the page around the controls, not one of them.
bool isShownControl(const QWidget *widget, const QWidget *window, const QWidget *bar)
{
    const bool control = qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
                         || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
                         || widget->findChild<TapKeys *>(QString(), Qt::FindDirectChildrenOnly)
                         || ((widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QAbstractScrollArea *>(widget))
                         || FormCheck::isMarkedInvalid(widget);
    return control && widget->isVisible() && !shownRect(widget, window, bar).isEmpty();
}

// The top of the bar placed at the foot of `window` but above every control and list
// row it would cover there (a sheet's or a dialog's buttons, the last rows of a list),
// so it never hides one. None when no such place is left.
std::optional<int> freeBarTop(const QWidget *window, const QWidget *bar, int foot)
{
    QList<QRect> controls;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget == bar || bar->isAncestorOf(widget) || widget->window() != window
            || !isShownControl(widget, window, bar))
            continue;
        controls.append(shownRect(widget, window, bar));
    }
    QRect place(bar->x(), foot, bar->width(), bar->height());
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect &control : controls) {
            if (place.intersects(control)) {
                place.moveBottom(control.top() - 9);
                moved = true;
            }
        }
        if (place.top() < 0)
            return std::nullopt;
    }
    return place.top();
}

// The room a bar at the foot takes from the pages it lies over, when the window has no
// free place for it: each such page (a scroll area) ends above the bar, so that what
// lay under the bar scrolls into view above it instead. The room is given back when
// the bar goes (or is placed again).
class BarRoom final : public QObject
{
public:
    explicit BarRoom(QLabel *bar) : QObject(bar), _bar(bar) { setObjectName(QStringLiteral("messageBarRoom")); }
    ~BarRoom() override { giveBack(); }
    BarRoom(const BarRoom &) = delete;
    BarRoom &operator=(const BarRoom &) = delete;

    // The room of `bar`, when it has one.
    static BarRoom *of(const QLabel *bar)
    {
        return dynamic_cast<BarRoom *>(
            bar->findChild<QObject *>(QStringLiteral("messageBarRoom"), Qt::FindDirectChildrenOnly));
    }

    // Ends every outermost page that reaches under the bar `gap` above the bar's top.
    void take(int gap)
    {
        const QWidget *window = _bar->parentWidget();
        const QRect barRect = _bar->geometry();
        QList<QAbstractScrollArea *> under;
        for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>()) {
            if (_bar->isAncestorOf(area) || area->window() != window || !area->isVisible())
                continue;
            const QWidget *viewport = area->viewport();
            const QRect shown(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
            if (shown.intersects(barRect))
                under.append(area);
        }
        for (QAbstractScrollArea *area : under) {
            const auto around = [area](const QAbstractScrollArea *other) {
                return other != area && other->isAncestorOf(area);
            };
            if (std::any_of(under.cbegin(), under.cend(), around))
                continue;
            const QWidget *viewport = area->viewport();
            const int bottom = viewport->mapTo(window, QPoint(0, viewport->height())).y();
            const int room = bottom - (barRect.top() - gap);
            // A page that would keep nothing of its view keeps it all: the bar lies over it.
            if (room <= 0 || room >= viewport->height())
                continue;
            QMargins margins = viewportMargins(area);
            margins.setBottom(margins.bottom() + room);
            setViewportMargins(area, margins);
            _taken.append({area, room});
        }
    }

    // Gives the pages back the room taken from them.
    void giveBack()
    {
        for (const auto &[area, room] : std::as_const(_taken)) {
            if (!area)
                continue;
            QMargins margins = viewportMargins(area);
            margins.setBottom(std::max(0, margins.bottom() - room));
            setViewportMargins(area, margins);
        }
        _taken.clear();
    }

private:
    // The margins around a scroll area's view are set by the area itself; a bar that
    // takes room from any page reaches them through the class's own member.
    struct Access : QAbstractScrollArea
    {
        static constexpr QMargins (QAbstractScrollArea::*get)() const = &Access::viewportMargins;
        static constexpr void (QAbstractScrollArea::*set)(const QMargins &) = &Access::setViewportMargins;
    };
    static QMargins viewportMargins(const QAbstractScrollArea *area) { return (area->*Access::get)(); }
    static void setViewportMargins(QAbstractScrollArea *area, const QMargins &margins)
    {
        (area->*Access::set)(margins);
        // A scroll area fits its page and scroll range to its view on a layout request.
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(area, &relayout);
    }

    QLabel *_bar;
    QList<std::pair<QPointer<QAbstractScrollArea>, int>> _taken;
};

// Puts `bar` at the foot of its window, clear of the controls there when it can.
void placeBar(QLabel *bar)
{
    QWidget *window = bar->parentWidget();
    const int width = std::min(window->width() - 32, 640);
    bar->setFixedWidth(width);
    bar->adjustSize();
    bar->move((window->width() - width) / 2, 0);
    BarRoom *room = BarRoom::of(bar);
    if (!room)
        room = new BarRoom(bar);
    room->giveBack();
    const int foot = window->height() - bar->height() - footGap;
    const std::optional<int> top = freeBarTop(window, bar, foot);
    bar->move(bar->x(), top.value_or(foot));
    if (!top)
        room->take(footGap / 2);
    if (auto *button = bar->findChild<QPushButton *>(QStringLiteral("messageBarAction")))
        button->move(width - button->width() - 8, (bar->height() - button->height()) / 2);
}

} // namespace

int messageBarRoom(const QWidget *window)
{
    if (!window)
        return 0;
    for (const QLabel *bar : window->findChildren<QLabel *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly))
        if (bar->isVisible())
            return bar->height() + footGap;
    return 0;
}

QWidget *messageArea(QWidget *context)
{
    return context ? context->window() : nullptr;
}

void showMessageBar(QWidget *context, const QString &text, int durationMs, std::optional<MessageAction> action)
{
    QWidget *window = messageArea(context);
    if (!window)
        return;
    // One message at a time: a newer one replaces the shown one.
    for (QLabel *old : window->findChildren<QLabel *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly)) {
        // Its room is given back now, before the new bar takes its own.
        delete BarRoom::of(old);
        old->hide();
        old->deleteLater();
    }
    auto *bar = new QLabel(text, window);
    bar->setObjectName(QStringLiteral("messageBar"));
    bar->setWordWrap(true);
    bar->setMargin(14);
    bar->setAutoFillBackground(true);
    // The inverse colours of the theme shown, also after a switch while the bar shows.
    followSchemeColor(bar, QPalette::Window, &ColorScheme::inverseSurface);
    followSchemeColor(bar, QPalette::WindowText, &ColorScheme::onInverseSurface);
    QPushButton *button = nullptr;
    if (action) {
        button = new QPushButton(action->label, bar);
        button->setObjectName(QStringLiteral("messageBarAction"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->adjustSize();
        bar->setContentsMargins(0, 0, button->width() + 8, 0);
        // A click leaves the keys where they are; Tab still reaches the action.
        button->setFocusPolicy(Qt::TabFocus);
        auto keysBefore = std::make_shared<QPointer<QWidget>>();
        QObject::connect(qApp, &QApplication::focusChanged, bar, [button, keysBefore](QWidget *old, QWidget *now) {
            if (now == button && old != button)
                *keysBefore = old;
        });
        QPointer<QLabel> guard(bar);
        QObject::connect(button, &QPushButton::clicked, bar, [guard, button, keysBefore, run = action->run] {
            // The keys go back to where they came from: left on the button, the bar's
            // hiding would hand them to the next control of the window.
            if (button->hasFocus()) {
                QWidget *before = *keysBefore;
                if (before && before->isVisible() && before->isEnabled())
                    before->setFocus(Qt::OtherFocusReason);
                else
                    button->clearFocus();
            }
            if (guard) {
                delete BarRoom::of(guard);
                guard->hide();
                guard->deleteLater();
            }
            if (run)
                run();
        });
    }
    placeBar(bar);
    bar->show();
    bar->raise();
    // The place again once the work that showed the message is done: a refused Save
    // shows its fields' messages and scrolls to the first after it, which moves the
    // controls the bar keeps clear of.
    afterThisEvent(bar, [bar] {
        for (QScrollArea *area : bar->parentWidget()->findChildren<QScrollArea *>())
            layOutPageNow(area);
        placeBar(bar);
    });
    QTimer::singleShot(durationMs, bar, &QObject::deleteLater);
}

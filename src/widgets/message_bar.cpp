#include "widgets/message_bar.h"

#include "theme/ui/theme_follower.h"
#include "widgets/keyboard/tap_keys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// A control the user works with, or a row of a list that opens on a click, shown in
// `window` (not scrolled or clipped away).
bool isShownControl(const QWidget *widget)
{
    const bool control = qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
                         || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
                         || widget->findChild<TapKeys *>(QString(), Qt::FindDirectChildrenOnly);
    return control && widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// The part of `widget` that shows in `window`: its visible region, in window coordinates.
QRect shownRect(const QWidget *widget, const QWidget *window)
{
    return widget->visibleRegion().boundingRect().translated(widget->mapTo(window, QPoint(0, 0)));
}

// The top of the bar placed at the foot of `window` but above every control and list
// row it would cover there (a sheet's or a dialog's buttons, the last rows of a list),
// so it never hides one. When no such place is left the bar stays at the foot.
int messageBarTop(const QWidget *window, const QWidget *bar, int foot)
{
    QList<QRect> controls;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget == bar || bar->isAncestorOf(widget) || widget->window() != window || !isShownControl(widget))
            continue;
        controls.append(shownRect(widget, window));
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
            return foot;
    }
    return place.top();
}

} // namespace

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
                guard->hide();
                guard->deleteLater();
            }
            if (run)
                run();
        });
    }
    const int width = std::min(window->width() - 32, 640);
    bar->setFixedWidth(width);
    bar->adjustSize();
    bar->move((window->width() - width) / 2, 0);
    bar->move(bar->x(), messageBarTop(window, bar, window->height() - bar->height() - 16));
    if (button)
        button->move(width - button->width() - 8, (bar->height() - button->height()) / 2);
    bar->show();
    bar->raise();
    QTimer::singleShot(durationMs, bar, &QObject::deleteLater);
}

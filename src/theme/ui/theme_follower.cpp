/*
 * Watches a widget for palette and style events and queues a rebuild when the application's window
 * or text colour differs from the last one seen. Each follower is a child of its widget and ends
 * with it.
 */
#include "theme/ui/theme_follower.h"

#include "theme/ui/scheme_of.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

ThemeFollower::ThemeFollower(QWidget *widget, std::function<void()> rebuild)
    : QObject(widget), _rebuild(std::move(rebuild)),
      _window(QApplication::palette().color(QPalette::Window).rgba()),
      _text(QApplication::palette().color(QPalette::WindowText).rgba())
{
    widget->installEventFilter(this);
}

bool ThemeFollower::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == parent() && !_pending
        && (type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange || type == QEvent::StyleChange)) {
        const QPalette now = QApplication::palette();
        // Compares the application's palette, not the widget's: the PaletteChange that
        // followSchemeColor's own setPalette raises finds these colours unchanged, so a rebuild
        // does not trigger itself endlessly.
        if (now.color(QPalette::Window).rgba() != _window || now.color(QPalette::WindowText).rgba() != _text) {
            _window = now.color(QPalette::Window).rgba();
            _text = now.color(QPalette::WindowText).rgba();
            _pending = true;
            // With `this` as context, the call is dropped if the follower goes first. _pending
            // clears before the rebuild, so a theme change during it can queue another.
            QTimer::singleShot(0, this, [this] {
                _pending = false;
                _rebuild();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void rebuildOnThemeChange(QWidget *widget, std::function<void()> rebuild)
{
    new ThemeFollower(widget, std::move(rebuild));
}

void followSchemeColor(QWidget *widget, QPalette::ColorRole slot, SchemeRole role)
{
    const auto apply = [widget, slot, role] {
        QPalette palette = widget->palette();
        palette.setColor(slot, schemeColor(role));
        widget->setPalette(palette);
    };
    apply();
    rebuildOnThemeChange(widget, apply);
}

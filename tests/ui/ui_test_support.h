#pragma once
// Helpers of the widget suite.

#include "theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

// The program's own palette for light or dark.
// Runs the application's event loop until something ends it, as the program's own run
// does. Closing the program's last window posts a quit of its own besides the one that
// ended the loop; in a real run the process is gone by then, here it would end the next
// test's first dialog loop, so it is dropped.
inline int runApplicationLoop()
{
    const int code = QApplication::exec();
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    return code;
}

inline QPalette themePalette(bool dark)
{
    return (dark ? AppTheme::dark() : AppTheme::light()).palette();
}

// Sends a key press and release to `target` the way the event loop delivers them
// (application-wide hooks see them first).
inline void pressKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// Applies the program's whole theme (Fusion, palette and the application style
// sheet, as the running program has them) for the life of the object; apply()
// switches it live. The previous look comes back at the end.
class ScopedAppTheme
{
public:
    explicit ScopedAppTheme(bool dark) : _palette(QApplication::palette()), _sheet(qApp->styleSheet())
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        apply(dark);
    }
    ~ScopedAppTheme()
    {
        qApp->setStyleSheet(_sheet);
        QApplication::setPalette(_palette);
    }
    ScopedAppTheme(const ScopedAppTheme &) = delete;
    ScopedAppTheme &operator=(const ScopedAppTheme &) = delete;

    bool isDark() const { return _dark; }
    void apply(bool dark)
    {
        _dark = dark;
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        const QString sheet = theme.styleSheet();
        // A switch restyles every widget of the program: none when the theme is on.
        if (qApp->styleSheet() == sheet && QApplication::palette() == theme.palette())
            return;
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(sheet);
    }

private:
    QPalette _palette;
    QString _sheet;
    bool _dark = false;
};

// The contrast ratio of two colours (1 to 21).
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What `widget` shows: its background at `backgroundAt` (widget coordinates) and
// the colour of its text, taken as the pixel that differs most from it.
struct Probe
{
    QColor background;
    QColor ink;
    double contrast() const { return contrastRatio(background, ink); }
};

inline Probe probeWidget(QWidget *widget, QPoint backgroundAt = QPoint(6, -1), QRect inkArea = {})
{
    // Taken from the window, so that what shows through a transparent widget counts.
    QWidget *top = widget->window();
    const QImage shot = top->grab(QRect(widget->mapTo(top, QPoint(0, 0)), widget->size())).toImage();
    const qreal dpr = shot.devicePixelRatio();
    if (backgroundAt.y() < 0)
        backgroundAt.setY(widget->height() / 2);
    Probe probe;
    probe.background = shot.pixelColor((QPointF(backgroundAt) * dpr).toPoint());
    probe.ink = probe.background;
    double best = 1.0;
    const QRect area = inkArea.isNull() ? shot.rect()
                                        : QRect((QPointF(inkArea.topLeft()) * dpr).toPoint(),
                                                (QSizeF(inkArea.size()) * dpr).toSize()).intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const double ratio = contrastRatio(c, probe.background);
            if (ratio > best) {
                best = ratio;
                probe.ink = c;
            }
        }
    }
    return probe;
}

// Colours within a few steps of each other per channel (anti-aliasing, rounding).
inline bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The screenshot file name for `name`, marked with the scale factor when not 1
// (runs with QT_SCALE_FACTOR=1.5 keep their own files).
inline QString screenshotName(const QString &name, const QWidget *widget)
{
    const qreal dpr = widget->devicePixelRatioF();
    return qFuzzyCompare(dpr, 1.0) ? name + QStringLiteral(".png")
                                   : name + QStringLiteral("@%1x.png").arg(dpr);
}

#pragma once
// Helpers of the visual kit's widget tests: themed hosts, renders and screenshots.

#include "common/test_support.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

// A page in the light or dark theme. Style-sheet polishing resolves child palettes
// from the application's, so the application takes the theme's palette while the page
// lives, as it does in the program.
class KitHost : public QWidget
{
public:
    explicit KitHost(const QPalette &palette) : _saved(QApplication::palette()) { QApplication::setPalette(palette); }
    ~KitHost() override { QApplication::setPalette(_saved); }

private:
    QPalette _saved;
};

// A page in the light or dark theme, with `content` laid out in it.
inline std::unique_ptr<QWidget> kitHost(bool dark, QWidget *content, QSize size = {})
{
    const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
    auto host = std::make_unique<KitHost>(theme.palette());
    host->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    host->setPalette(theme.palette());
    host->setStyleSheet(theme.styleSheet());
    host->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(content);
    if (size.isValid())
        host->resize(size);
    else
        host->adjustSize();
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->show();
    QCoreApplication::processEvents();
    return host;
}

inline QString kitShotName(const QString &name, bool dark)
{
    return testArtifactDir() + QStringLiteral("/kit_") + name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"));
}

// Grabs `widget` and writes it as a screenshot; returns the image.
inline QImage kitShot(QWidget *widget, const QString &name, bool dark)
{
    QCoreApplication::processEvents();
    if (widget->layout())
        widget->layout()->activate();
    const QImage image = widget->grab().toImage();
    image.save(kitShotName(name, dark));
    return image;
}

// Paints `draw` onto a `size` canvas filled with `background` (device pixel ratio 1).
inline QImage kitRender(QSize size, const QColor &background, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
}

inline QColor pixel(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x), int(y));
}

// Whether two colours are within `tolerance` on every channel, alpha included.
inline bool nearArgb(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

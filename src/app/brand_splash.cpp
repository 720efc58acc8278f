/*
 * Covers a child widget with a themed brand image for a set time, then fades the cover out and
 * deletes it. The timer started in the constructor calls fadeOut, which animates the overlay's
 * opacity effect. Two flags mark the stages: _visible drops when the fade starts, _gone rises when
 * it ends, and in between the overlay still has to be sized and kept on top.
 */
#include "app/brand_splash.h"

#include "theme/ui/scheme_of.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTimer>

// Resources of a static library are pulled in by name, outside any namespace.
static void loadBrandResources()
{
    Q_INIT_RESOURCE(brand);
}

// The painted layer; the colour follows the theme while it is shown.
class BrandSplash::Overlay : public QWidget
{
public:
    explicit Overlay(QWidget *parent) : QWidget(parent)
    {
        // Clicks pass through to the child beneath, even during the fade.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QStringLiteral("Quivora"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = paletteIsDark(palette());
        QPainter p(this);
        p.fillRect(rect(), BrandSplash::background(dark));
        const QPixmap image(BrandSplash::imagePath(dark));
        if (image.isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // In a window smaller than imageSize the offsets turn negative, so the image stays centred
        // and is cropped equally on opposite sides.
        const QRect box((width() - imageSize) / 2, (height() - imageSize) / 2, imageSize, imageSize);
        p.drawPixmap(box, image);
    }
};

BrandSplash::BrandSplash(int visibleMs, QWidget *parent)
    : QWidget(parent), _overlay(new Overlay(this)), _opacity(new QGraphicsOpacityEffect(_overlay))
{
    loadBrandResources();
    _opacity->setOpacity(1.0);
    _overlay->setGraphicsEffect(_opacity);
    _overlay->raise();
    QTimer::singleShot(visibleMs, this, [this] {
        if (_visible)
            fadeOut();
    });
}

QColor BrandSplash::background(bool dark)
{
    return dark ? QColor(0xFF12201A) : QColor(0xFFF4F1EA);
}

QString BrandSplash::imagePath(bool dark)
{
    return dark ? QStringLiteral(":/assets/brand/splash_dark.png") : QStringLiteral(":/assets/brand/splash_light.png");
}

void BrandSplash::setChild(QWidget *child)
{
    if (_child) {
        _child->hide();
        _child->deleteLater();
    }
    _child = child;
    child->setParent(this);
    child->setGeometry(rect());
    // setParent hides a widget, so it must be shown again; it also lands on top of its siblings,
    // hence the raise below.
    child->show();
    if (!_gone)
        _overlay->raise();
}

void BrandSplash::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_child)
        _child->setGeometry(rect());
    // After the fade _overlay is null, so _gone must be checked before it is touched.
    if (!_gone)
        _overlay->setGeometry(rect());
}

void BrandSplash::fadeOut()
{
    _visible = false;
    auto *animation = new QPropertyAnimation(_opacity, "opacity", this);
    animation->setDuration(fadeMs);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        // Set together with clearing the pointer, so later resizes and setChild calls skip the
        // overlay.
        _gone = true;
        _overlay->hide();
        _overlay->deleteLater();
        _overlay = nullptr;
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

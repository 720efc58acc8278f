#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The brand splash over the home page for the first moments of the process: a
// solid colour with the brand image, shown for `visibleMs`, then faded out over
// 600 ms. It never takes pointer input, so the page under it already reacts.
// The splash never comes back, also when the home page is replaced.
class BrandSplash : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultVisibleMs = 3200;
    static constexpr int fadeMs = 600;
    static constexpr int imageSize = 260;

    explicit BrandSplash(int visibleMs = defaultVisibleMs, QWidget *parent = nullptr);

    // Replaces the page under the splash (the old one is deleted).
    void setChild(QWidget *child);
    QWidget *child() const { return _child; }

    bool isSplashVisible() const { return _visible; }
    bool isGone() const { return _gone; }

    // The splash colours and images for a light or dark theme.
    static QColor background(bool dark);
    static QString imagePath(bool dark);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Overlay;
    void fadeOut();

    QPointer<QWidget> _child;
    Overlay *_overlay;
    QGraphicsOpacityEffect *_opacity;
    bool _visible = true;
    bool _gone = false;
};

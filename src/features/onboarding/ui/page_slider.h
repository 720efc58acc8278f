#pragma once

#include <QEasingCurve>
#include <QList>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// Pages side by side, one filling the view: moved by dragging sideways (a drag
// past a fifth of the width turns the page) or by `slideTo`, which animates.
class PageSlider : public QWidget
{
    Q_OBJECT
public:
    PageSlider(QList<QWidget *> pages, int durationMs, QEasingCurve curve, QWidget *parent = nullptr);

    int current() const { return _current; }
    int count() const { return int(_pages.size()); }
    QWidget *page(int index) const { return _pages.value(index); }
    bool animating() const;
    // Animates to `index` (clamped), or jumps there when `animated` is false.
    void slideTo(int index, bool animated = true);

signals:
    // The page that is current now, as soon as a move to it starts.
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place();

    QList<QWidget *> _pages;
    QVariantAnimation *_animation;
    int _current = 0;
    double _offset = 0; // in pages, from page 0
    std::optional<double> _dragStart;
    double _dragOffset = 0;
};

// Left and Right turn the pages of `screen` (`turn` gets +1 or -1) wherever the
// keys are inside it; a field that moves its cursor by the arrows keeps them.
void turnPagesByArrows(QWidget *screen, const std::function<void(int step)> &turn);

// A centred row of page dots: the current one 22 wide in the primary colour, the
// others 8 wide in the outline-variant colour; a width change animates over 200 ms.
class PageDots : public QWidget
{
    Q_OBJECT
public:
    static constexpr int animationMs = 200;

    explicit PageDots(int count, QWidget *parent = nullptr);
    void setCurrent(int index);
    int current() const { return _current; }
    int count() const { return _count; }
    // The drawn widths, in order (for checks).
    QList<double> widths() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _count;
    int _current = 0;
    int _previous = 0;
    double _progress = 1;
    QVariantAnimation *_animation;
};

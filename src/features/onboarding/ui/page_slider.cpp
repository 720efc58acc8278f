/*
 * Lays pages out in a row and moves them by one number, _offset, counted in pages. Drags, the
 * animation and jumps all change that number and then call place(), which turns it into positions
 * and visibility. _current is the page being moved to and changes as soon as slideTo() is called,
 * while _offset catches up. The dots work in a similar way: setCurrent() restarts a progress from
 * 0 to 1, from which widths() derives the sizes to paint.
 */
#include "features/onboarding/ui/page_slider.h"

#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"

#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVariantAnimation>

#include <cmath>

PageSlider::PageSlider(QList<QWidget *> pages, int durationMs, QEasingCurve curve, QWidget *parent)
    : QWidget(parent), _pages(std::move(pages)), _animation(new QVariantAnimation(this))
{
    // The slider becomes the owner of the pages. setParent() also hides a widget, so they stay out
    // of sight until place() shows them.
    for (QWidget *page : std::as_const(_pages))
        page->setParent(this);
    _animation->setDuration(durationMs);
    _animation->setEasingCurve(curve);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _offset = value.toDouble();
        place();
    });
    // A frame around pages, no control: the keys stay on the controls of the pages
    // and of the screen around it, which turns the pages by the arrows.
    setFocusPolicy(Qt::NoFocus);
}

void turnPagesByArrows(QWidget *screen, const std::function<void(int step)> &turn)
{
    for (const int step : {1, -1}) {
        auto *arrow = new QShortcut(QKeySequence(step > 0 ? Qt::Key_Right : Qt::Key_Left), screen);
        arrow->setContext(Qt::WidgetWithChildrenShortcut);
        // Each shortcut keeps its own copy of `turn`, so the function passed in need not outlive
        // this call.
        QObject::connect(arrow, &QShortcut::activated, screen, [turn, step] { turn(step); });
    }
}

bool PageSlider::animating() const
{
    return _animation->state() == QAbstractAnimation::Running;
}

void PageSlider::slideTo(int index, bool animated)
{
    // Callers may pass one past either end, as a drag does on the first or last page. There has to
    // be at least one page, or the upper bound would fall below the lower one.
    index = std::clamp(index, 0, count() - 1);
    // Stopping leaves _offset where it is, so a new move starts from the position on screen
    // without a jump.
    _animation->stop();
    const bool changed = index != _current;
    _current = index;
    if (animated && isVisible()) {
        _animation->setStartValue(_offset);
        _animation->setEndValue(double(index));
        _animation->start();
        // The page moved to shows at once, for the keys handed into it.
        place();
    } else {
        _offset = index;
        place();
    }
    // Not sent when a short drag slides back to the page it came from.
    if (changed)
        emit currentChanged(index);
}

void PageSlider::resizeEvent(QResizeEvent *)
{
    place();
}

void PageSlider::place()
{
    const int w = width();
    for (int i = 0; i < count(); ++i) {
        QWidget *page = _pages.at(i);
        // At an offset of 0.25 and a width of 400, page 0 lies at -100, page 1 at 300 and page 2
        // at 700, which is out of view and hidden.
        const int x = int(std::lround((i - _offset) * w));
        page->setGeometry(x, 0, w, height());
        // The page a move goes to shows from its start, so that the keys can go
        // into it at once.
        page->setVisible((x > -w && x < w) || i == _current);
    }
}

void PageSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press catches the pages in the middle of a slide, and the drag goes on from there.
    _animation->stop();
    _dragStart = event->position().x();
    _dragOffset = _offset;
}

void PageSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragStart || width() <= 0)
        return QWidget::mouseMoveEvent(event);
    // Measured from the press, not from the last event, so rounding does not add up. At a width of
    // 400, 100 pixels to the left give -0.25, which moves the offset up by 0.25; the clamp stops
    // the drag at the first and last page.
    const double moved = (event->position().x() - *_dragStart) / width();
    _offset = std::clamp(_dragOffset - moved, 0.0, double(count() - 1));
    place();
}

void PageSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_dragStart || width() <= 0)
        return QWidget::mouseReleaseEvent(event);
    const double moved = (event->position().x() - *_dragStart) / width();
    _dragStart.reset();
    // Counted from _current, which is already the goal of a slide the press has stopped. At a
    // width of 400 a page turns from 80 pixels on.
    int target = _current;
    if (moved <= -0.2)
        target = _current + 1;
    else if (moved >= 0.2)
        target = _current - 1;
    // Called even when the target is unchanged, to bring a half-dragged page back into place.
    slideTo(target);
}

PageDots::PageDots(int count, QWidget *parent)
    : QWidget(parent), _count(count), _animation(new QVariantAnimation(this))
{
    _animation->setDuration(animationMs);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _progress = value.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize PageDots::sizeHint() const
{
    // One wide dot, the narrow ones and the gaps between them: 22 + 16 + 16 = 54 for three dots.
    return QSize(22 + (_count - 1) * 8 + (_count - 1) * 8, 16);
}

void PageDots::setCurrent(int index)
{
    if (index == _current)
        return;
    _previous = _current;
    _current = index;
    _animation->stop();
    _progress = 0;
    if (isVisible())
        _animation->start();
    else
        _progress = 1;
    update();
}

QList<double> PageDots::widths() const
{
    QList<double> out;
    for (int i = 0; i < _count; ++i) {
        // The new dot grows by as much as the old one shrinks: halfway both are 15 wide. The total
        // stays the same, so the centred row does not shift during the animation.
        const double target = i == _current ? 22 : 8;
        const double from = i == _previous ? 22 : 8;
        out << from + (target - from) * _progress;
    }
    return out;
}

void PageDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = schemeOf(this);
    const QList<double> w = widths();
    double total = (_count - 1) * 8;
    for (double v : w)
        total += v;
    double x = (width() - total) / 2;
    const double y = (height() - 8) / 2.0;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < _count; ++i) {
        p.setBrush(QColor::fromRgba(i == _current ? scheme.primary : scheme.outlineVariant));
        p.drawRoundedRect(QRectF(x, y, w.at(i), 8), 4, 4);
        x += w.at(i) + 8;
    }
}

#include "widgets/edge_scroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int minViewportHeight = 200;
constexpr int thumbWidth = 10;
constexpr int thumbInset = 2;
constexpr int minThumbHeight = 36;

// Inside `ancestor` and in its window: a pop-up (a combo box's list) is a child
// of its control but a window of its own, and never ours.
bool isInside(const QWidget *widget, const QWidget *ancestor)
{
    if (widget->window() != ancestor->window())
        return false;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// Only a scrollable whose viewport is high enough can take the thumb.
bool canTakeThumb(const QAbstractScrollArea *area)
{
    return area->viewport()->height() >= minViewportHeight;
}

} // namespace

// The strip at the right edge that paints and drags the thumb.
class EdgeScroll::Thumb : public QWidget
{
public:
    explicit Thumb(EdgeScroll *owner) : QWidget(owner), _owner(owner)
    {
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
    }

    QRect bar; // in the owner's coordinates
    bool hovered = false;
    bool dragged = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (bar.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor color = palette().color(QPalette::WindowText);
        color.setAlphaF(hovered || dragged ? 0.55f : 0.30f);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(bar.translated(-pos()), 5, 5);
    }
    void enterEvent(QEnterEvent *) override { hovered = true; update(); }
    void leaveEvent(QEvent *) override { hovered = false; update(); }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!bar.translated(-pos()).contains(event->position().toPoint()))
            return;
        dragged = true;
        _startY = event->position().y();
        _owner->startDrag();
        update();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!dragged)
            return;
        // Measured from the press, so slow drags add up instead of rounding away.
        _owner->dragBy(event->position().y() - _startY);
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        dragged = false;
        update();
    }

private:
    EdgeScroll *_owner;
    double _startY = 0;
};

EdgeScroll::EdgeScroll(QWidget *child, int maxContentWidth, QWidget *parent)
    : QWidget(parent), _child(child), _maxContentWidth(maxContentWidth), _thumb(new Thumb(this))
{
    _child->setParent(this);
    _thumb->raise();
    // Scrollables appear and go with the pages; watch for them while we live.
    qApp->installEventFilter(this);
    adoptAll();
}

EdgeScroll::~EdgeScroll()
{
    qApp->removeEventFilter(this);
}

void EdgeScroll::setActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    adoptAll();
    placeChild();
    updateThumb();
}

void EdgeScroll::adoptAll()
{
    for (QAbstractScrollArea *area : _child->findChildren<QAbstractScrollArea *>()) {
        if (isInside(area, _child))
            adopt(area);
    }
}

void EdgeScroll::adopt(QAbstractScrollArea *area)
{
    // Small scrollables (a text area, a short list) keep their own bars: the
    // thumb never shows for them, and without a bar their content would hide.
    area->setVerticalScrollBarPolicy(_active && canTakeThumb(area) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (area->property("quivoraEdgeScroll").value<QObject *>() == this)
        return;
    area->setProperty("quivoraEdgeScroll", QVariant::fromValue<QObject *>(this));
    QScrollBar *bar = area->verticalScrollBar();
    QPointer<QAbstractScrollArea> guarded(area);
    connect(bar, &QScrollBar::valueChanged, this, [this, guarded] { take(guarded); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, guarded] { take(guarded); });
    take(area);
}

void EdgeScroll::take(QAbstractScrollArea *area)
{
    if (!area || !_active || !canTakeThumb(area) || !area->isVisibleTo(this) || !isInside(area, _child))
        return;
    _area = area;
    // Repaint after the current frame, and only while we are still shown.
    QMetaObject::invokeMethod(this, &EdgeScroll::updateThumb, Qt::QueuedConnection);
}

bool EdgeScroll::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Resize) {
        auto *area = qobject_cast<QAbstractScrollArea *>(watched);
        if (area && isInside(area, _child))
            adopt(area);
    } else if (type == QEvent::Hide && _area && (watched == _area || (watched->isWidgetType()
                                                                      && static_cast<QWidget *>(watched)->isAncestorOf(_area)))) {
        // The tracked scrollable went (a page popped): hand the thumb to another.
        QMetaObject::invokeMethod(this, &EdgeScroll::fallBack, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void EdgeScroll::fallBack()
{
    if (_area && _area->isVisibleTo(this))
        return;
    _area = nullptr;
    // The highest shown scrollable of the column that can take the thumb.
    QAbstractScrollArea *best = nullptr;
    for (QAbstractScrollArea *area : _child->findChildren<QAbstractScrollArea *>()) {
        if (isInside(area, _child) && canTakeThumb(area) && area->isVisibleTo(this)
            && (!best || area->viewport()->height() > best->viewport()->height()))
            best = area;
    }
    if (best && _active)
        _area = best;
    updateThumb();
}

void EdgeScroll::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChild();
    updateThumb();
}

void EdgeScroll::placeChild()
{
    const int w = _active ? std::min(width(), _maxContentWidth) : width();
    _child->setGeometry((width() - w) / 2, 0, w, height());
    _thumb->setGeometry(width() - thumbWidth - thumbInset, 0, thumbWidth + thumbInset, height());
    _thumb->raise();
}

QRect EdgeScroll::thumbRect() const
{
    if (!_active || !_area || !_area->isVisibleTo(this))
        return {};
    const QScrollBar *bar = _area->verticalScrollBar();
    const double extent = bar->maximum() - bar->minimum();
    if (extent <= 0.5)
        return {};
    const int h = height();
    const double viewport = _area->viewport()->height();
    const double thumbHeight = std::min<double>(h, std::max<double>(minThumbHeight, viewport * h / (viewport + extent)));
    const double fraction = std::clamp((bar->value() - bar->minimum()) / extent, 0.0, 1.0);
    const int top = int(fraction * (h - thumbHeight));
    return QRect(width() - thumbWidth - thumbInset, top, thumbWidth, int(thumbHeight));
}

void EdgeScroll::updateThumb()
{
    _thumb->bar = thumbRect();
    _thumb->setVisible(!_thumb->bar.isEmpty());
    _thumb->update();
}

void EdgeScroll::startDrag()
{
    _dragStartValue = _area ? _area->verticalScrollBar()->value() : 0;
}

void EdgeScroll::dragBy(double dy)
{
    const QRect bar = thumbRect();
    if (bar.isEmpty() || height() <= bar.height())
        return;
    QScrollBar *scroll = _area->verticalScrollBar();
    const double extent = scroll->maximum() - scroll->minimum();
    // setValue clamps to the scroll range.
    scroll->setValue(_dragStartValue + qRound(dy * extent / (height() - bar.height())));
}

void EdgeScroll::wheelEvent(QWheelEvent *event)
{
    // Wheel events over the column stay with the content; only those beside it arrive here.
    const double x = event->position().x();
    const double left = (width() - _maxContentWidth) / 2.0;
    if (!_active || !_area || (x >= left && x <= left + _maxContentWidth)) {
        event->ignore();
        return;
    }
    // The same distance the content's own wheel scrolling covers: pixels when the
    // device reports them, else the usual lines per notch.
    QScrollBar *scroll = _area->verticalScrollBar();
    const QPoint pixels = event->pixelDelta();
    const double delta = !pixels.isNull()
                             ? pixels.y()
                             : event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * scroll->singleStep();
    scroll->setValue(scroll->value() - qRound(delta));
    event->accept();
}

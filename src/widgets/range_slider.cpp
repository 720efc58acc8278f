/*
 * Turns mouse and key input into moves of one of two integer handles and paints the result. Both
 * kinds of input work out a target value and pass it to moveHandle, which keeps the handles in
 * order, and on to setValues, which stores it and emits valuesChanged. xOf and valueAt are the two
 * directions of the mapping between values and pixels. _focused names the handle that drags and
 * keys move, while _dragging and _moved carry a drag from press to release.
 */
#include "widgets/range_slider.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int handleRadius = 9;
constexpr int trackHeight = 4;
} // namespace

RangeSlider::RangeSlider(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void RangeSlider::setRange(int minimum, int maximum)
{
    _min = std::min(minimum, maximum);
    _max = std::max(minimum, maximum);
    // Passing the current values through setValues again pulls them into the new range: 0 and 100
    // become 20 and 50 for a range of 20 to 50.
    setValues(_lower, _upper);
}

void RangeSlider::setValues(int lower, int upper)
{
    if (lower > upper)
        std::swap(lower, upper);
    lower = std::clamp(lower, _min, _max);
    upper = std::clamp(upper, _min, _max);
    // Unchanged values emit nothing, so a handler that sets the same values again does not start a
    // loop.
    if (lower == _lower && upper == _upper)
        return;
    _lower = lower;
    _upper = upper;
    update();
    emit valuesChanged(_lower, _upper);
}

void RangeSlider::setFocusedHandle(Handle h)
{
    _focused = h;
    update();
}

QSize RangeSlider::sizeHint() const
{
    return {200, 2 * handleRadius + 8};
}

QSize RangeSlider::minimumSizeHint() const
{
    return {4 * handleRadius + 20, 2 * handleRadius + 8};
}

// The track is inset by the handle radius plus one pixel at each end, so a handle at a limit is
// drawn whole. At width 200 in the range 0 to 100, value 50 lies at 10 + 180 * 50 / 100 = 100. The
// lower bounds of 1 avoid a division by zero when the range is a single value or the widget is
// very narrow.
double RangeSlider::xOf(int value) const
{
    const double span = std::max(1, _max - _min);
    const double usable = std::max(1, width() - 2 * handleRadius - 2);
    return handleRadius + 1 + usable * (value - _min) / span;
}

// The inverse of xOf, rounded to the nearest value: at width 200 in the range 0 to 100, x = 100
// gives t = 0.5 and so 50. A position past either end gives that end's limit, which lets a drag
// run outside the widget.
int RangeSlider::valueAt(double x) const
{
    const double usable = std::max(1, width() - 2 * handleRadius - 2);
    const double t = std::clamp((x - handleRadius - 1) / usable, 0.0, 1.0);
    return _min + int(std::lround(t * (_max - _min)));
}

// With lower at 30 and upper at 60, sending the lower handle to 80 leaves it at 60. The clamps
// rely on the values lying inside the range, which setRange and setValues keep true.
void RangeSlider::moveHandle(Handle h, int value)
{
    // A handle stops at the other one; the two never cross.
    if (h == Handle::lower)
        setValues(std::clamp(value, _min, _upper), _upper);
    else
        setValues(_lower, std::clamp(value, _lower, _max));
}

void RangeSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QColor accent = isEnabled() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Disabled, QPalette::WindowText);
    QColor groove = pal.color(QPalette::WindowText);
    groove.setAlphaF(0.2);
    const double cy = height() / 2.0;
    const double x0 = xOf(_min), x1 = xOf(_max), lo = xOf(_lower), hi = xOf(_upper);
    p.setPen(Qt::NoPen);
    p.setBrush(groove);
    p.drawRoundedRect(QRectF(x0, cy - trackHeight / 2.0, x1 - x0, trackHeight), 2, 2);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(lo, cy - trackHeight / 2.0, hi - lo, trackHeight), 2, 2);
    // The upper handle is drawn last, so it lies on top where the two overlap.
    for (Handle h : {Handle::lower, Handle::upper}) {
        const double x = h == Handle::lower ? lo : hi;
        if (hasFocus() && h == _focused) {
            QColor ring = accent;
            ring.setAlphaF(0.3);
            p.setBrush(ring);
            p.drawEllipse(QPointF(x, cy), handleRadius + 3.0, handleRadius + 3.0);
        }
        p.setBrush(accent);
        p.drawEllipse(QPointF(x, cy), double(handleRadius), double(handleRadius));
    }
}

void RangeSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const double x = event->position().x();
    // The distances also tie for a click exactly midway between two separate handles; the upper
    // one is then taken.
    const double dl = std::abs(x - xOf(_lower)), du = std::abs(x - xOf(_upper));
    // With the handles on top of each other, pick by the side clicked.
    if (dl == du)
        _focused = x < xOf(_lower) ? Handle::lower : Handle::upper;
    else
        _focused = dl < du ? Handle::lower : Handle::upper;
    _dragging = true;
    const int l = _lower, u = _upper;
    moveHandle(_focused, valueAt(x));
    // Set afresh on each press, so a click that changes no value leads to no commit on release.
    _moved = l != _lower || u != _upper;
    update();
}

void RangeSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragging)
        return QWidget::mouseMoveEvent(event);
    const int l = _lower, u = _upper;
    moveHandle(_focused, valueAt(event->position().x()));
    // Once set it stays set for the drag, so dragging a handle away and back to its start still
    // commits.
    _moved = _moved || l != _lower || u != _upper;
}

void RangeSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    _dragging = false;
    if (_moved)
        emit valuesCommitted(_lower, _upper);
    _moved = false;
}

void RangeSlider::keyPressEvent(QKeyEvent *event)
{
    // A page is a tenth of the range but at least 1: 10 for 0 to 100, and 1 for 0 to 5, where the
    // integer division gives 0.
    const int step = 1, page = std::max(1, (_max - _min) / 10);
    const int current = _focused == Handle::lower ? _lower : _upper;
    int target = current;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        target = current - step;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        target = current + step;
        break;
    case Qt::Key_PageDown:
        target = current - page;
        break;
    case Qt::Key_PageUp:
        target = current + page;
        break;
    case Qt::Key_Home:
        target = _min;
        break;
    case Qt::Key_End:
        target = _max;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    const int l = _lower, u = _upper;
    // The target may lie outside the range or past the other handle; moveHandle limits it.
    moveHandle(_focused, target);
    if (l != _lower || u != _upper)
        emit valuesCommitted(_lower, _upper);
    // Accepted even when the handle was already at its limit, so the key does not travel on to a
    // parent such as a scroll area.
    event->accept();
}

void RangeSlider::focusInEvent(QFocusEvent *event)
{
    // Focus enters at the end the user comes from, so tabbing in either direction visits both
    // handles. Other reasons, such as a click or the window becoming active, keep the current
    // handle.
    if (event->reason() == Qt::TabFocusReason)
        _focused = Handle::lower;
    else if (event->reason() == Qt::BacktabFocusReason)
        _focused = Handle::upper;
    QWidget::focusInEvent(event);
}

bool RangeSlider::focusNextPrevChild(bool next)
{
    // Tab walks from the lower handle to the upper one (Backtab back) before
    // focus leaves the widget.
    if (next && _focused == Handle::lower) {
        setFocusedHandle(Handle::upper);
        // Returning true tells Qt the step is handled, so focus stays in this widget.
        return true;
    }
    if (!next && _focused == Handle::upper) {
        setFocusedHandle(Handle::lower);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

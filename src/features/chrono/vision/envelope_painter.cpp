/*
 * Paints a level curve as a filled area over the full given size, then lays the trim shading, the
 * threshold line and the two time markers on top. The curve has one point per whole pixel column,
 * each taken from columnPeak() and turned into a height by y(). The threshold goes through the
 * same y(), so line and curve share one scale. Times become x positions as a share of the total
 * length, which is the number of levels times stepSec.
 */
#include "features/chrono/vision/envelope_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

double EnvelopePainter::y(double level, double height)
{
    // The square root lifts quiet levels: at height 100, level 0.25 lands at 50 and not at 75.
    // Levels outside 0 to 1 are clamped, and y grows downwards.
    return height - std::sqrt(std::clamp(level, 0.0, 1.0)) * height;
}

double EnvelopePainter::columnPeak(const std::vector<float> &levels, long long i, long long columns)
{
    const auto n = static_cast<long long>(levels.size());
    // Integer division splits the levels without gaps: 10 levels in 4 columns give 0-1, 2-4, 5-6
    // and 7-9.
    const long long a = n * i / columns, b = n * (i + 1) / columns;
    double p = 0.0;
    // With fewer levels than columns a and b can be equal, so the end is at least a + 1 and the
    // column repeats a level.
    for (long long k = std::max<long long>(a, 0); k < std::min(std::max(b, a + 1), n); ++k)
        p = std::max(p, double(levels[static_cast<size_t>(k)]));
    return p;
}

namespace {
QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}
} // namespace

void EnvelopePainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (!envelope || envelope->levels.empty())
        return;
    const double w = size.width(), h = size.height();
    const auto n = static_cast<long long>(envelope->levels.size());
    const auto columns = static_cast<long long>(std::floor(w));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath path(QPointF(0, h));
    // A width below 1 gives no columns, so columnPeak() never divides by zero here.
    for (long long i = 0; i < columns; ++i)
        path.lineTo(double(i), y(columnPeak(envelope->levels, i, columns), h));
    path.lineTo(w, h);
    path.closeSubpath();
    painter.fillPath(path, withOpacity(fillColor, 0.5));

    const double total = double(n) * envelope->stepSec;
    if ((trimStart || trimEnd) && total > 0.0) {
        const QColor shade = withOpacity(shadeColor, 0.35);
        const double left = trimStart.value_or(0.0) / total * w;
        if (left > 0.0)
            painter.fillRect(QRectF(0, 0, left, h), shade);
        const double right = trimEnd.value_or(total) / total * w;
        if (right < w)
            painter.fillRect(QRectF(right, 0, w - right, h), shade);
    }
    if (reading && total > 0.0) {
        const double ty = y(reading->threshold, h);
        painter.setPen(QPen(withOpacity(thresholdColor, 0.7), 1.0));
        painter.drawLine(QPointF(0, ty), QPointF(w, ty));
        for (const auto &[t, colour] : {std::pair{reading->releaseSec, releaseColor},
                                        std::pair{reading->impactSec, impactColor}}) {
            const double x = t / total * w;
            painter.setPen(QPen(colour, 2.0));
            painter.drawLine(QPointF(x, 0), QPointF(x, h));
        }
    }
    painter.restore();
}

bool EnvelopePainter::shouldRepaint(const EnvelopePainter &previous) const
{
    // Envelope and reading are compared as pointers, not by content, so changed data must arrive
    // in a new object to count.
    return !(previous.envelope == envelope && previous.reading == reading && previous.trimStart == trimStart &&
             previous.trimEnd == trimEnd);
}

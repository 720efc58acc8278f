/*
 * Draws a polyline as one stroked path or as separate segments with a disc on every point, chosen
 * by the colour's alpha; the painter's pen and brush end as they began.
 */
#include "features/practice/ui/art/round_strokes.h"

#include <QPainter>
#include <QPainterPath>

void strokeRound(QPainter &p, std::span<const QPointF> points, const QColor &color, double width)
{
    if (points.empty())
        return;
    if (color.alpha() != 255) {
        QPainterPath path;
        path.moveTo(points.front());
        for (const QPointF &point : points.subspan(1))
            path.lineTo(point);
        p.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        return;
    }
    const QPen oldPen = p.pen();
    const QBrush oldBrush = p.brush();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    for (std::size_t i = 1; i < points.size(); ++i)
        p.drawLine(points[i - 1], points[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // A width of 6 gives discs of radius 3; a single point becomes one dot.
    const double r = width / 2;
    for (const QPointF &point : points)
        p.drawEllipse(point, r, r);
    p.setPen(oldPen);
    p.setBrush(oldBrush);
}

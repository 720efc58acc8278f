/*
 * Draws sight tape ticks with the caller's QPainter, in whatever units the caller's TickSizes and
 * edges use. The span says how far a tick reaches in from the left edge X and the right edge R,
 * and a side of zero or less draws nothing.
 */
#include "features/sight_tape/tick_painter.h"

#include <QPainter>
#include <QPainterPath>

void fillTriangle(QPainter &p, QPointF a, QPointF b, QPointF c, const QColor &colour)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.fillPath(path, colour);
}

void paintTick(QPainter &p, TickStyle shape, const TickSpan &span, double X, double R, double y, const QColor &colour,
               const TickSizes &sizes)
{
    switch (shape) {
    case TickStyle::line:
        // The flat cap ends the stroke exactly at the column edge; a square or round cap would
        // stick out by half the line width.
        p.setPen(QPen(colour, sizes.lineWidth, Qt::SolidLine, Qt::FlatCap));
        if (span.full) {
            p.drawLine(QPointF(X, y), QPointF(R, y));
        } else {
            if (span.left > 0)
                p.drawLine(QPointF(X, y), QPointF(X + span.left, y));
            if (span.right > 0)
                p.drawLine(QPointF(R - span.right, y), QPointF(R, y));
        }
        break;
    case TickStyle::dot:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        if (span.left > 0)
            p.drawEllipse(QPointF(X + sizes.dotInset, y), sizes.dotRadius, sizes.dotRadius);
        if (span.right > 0)
            p.drawEllipse(QPointF(R - sizes.dotInset, y), sizes.dotRadius, sizes.dotRadius);
        // Clears the brush so that shapes drawn later with this painter are not filled; the pen
        // stays at Qt::NoPen.
        p.setBrush(Qt::NoBrush);
        break;
    case TickStyle::wedge: {
        const double h = sizes.wedgeHalfHeight;
        if (span.left > 0)
            fillTriangle(p, {X, y - h}, {X + span.left, y}, {X, y + h}, colour);
        if (span.right > 0)
            fillTriangle(p, {R, y - h}, {R - span.right, y}, {R, y + h}, colour);
        break;
    }
    }
}

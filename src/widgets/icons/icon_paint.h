#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <initializer_list>

class QPainter;

// The drawing helpers of the stock icon set. The painter comes scaled to the 24 grid,
// pen (2 wide, round) and brush in the icon colour.
namespace stockpaint {

using Drawing = std::function<void(QPainter &, bool filled)>;

// A path filled (without its outline) or outlined (without fill).
void shape(QPainter &p, const QPainterPath &path, bool filled);
void line(QPainter &p, QPointF a, QPointF b);
// A path drawn as a line only.
void stroke(QPainter &p, const QPainterPath &path);
void disc(QPainter &p, QPointF c, double r);
void ring(QPainter &p, QPointF c, double r);
QPainterPath polygon(std::initializer_list<QPointF> points);
// The points joined by lines, left open.
QPainterPath polyline(std::initializer_list<QPointF> points);
QPainterPath roundedRect(QRectF rect, double radius);

} // namespace stockpaint

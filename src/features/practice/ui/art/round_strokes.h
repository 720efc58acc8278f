#pragma once

#include <QColor>
#include <QPointF>

#include <initializer_list>
#include <span>

class QPainter;

// Round-capped, round-joined strokes through `points` (already in canvas pixels).
// The raster engine fills a round-capped line through its general outline filler,
// which costs about ten times what a flat-capped line and two discs cost on a slanted
// line, so opaque strokes are drawn that way. A translucent colour would darken where
// the pieces overlap, so it keeps the plain round pen.
void strokeRound(QPainter &painter, std::span<const QPointF> points, const QColor &color, double width);
inline void strokeRound(QPainter &painter, std::initializer_list<QPointF> points, const QColor &color, double width)
{
    strokeRound(painter, std::span<const QPointF>(points.begin(), points.size()), color, width);
}

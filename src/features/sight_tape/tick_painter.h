#pragma once

#include "ballistics/tape_style.h"
#include "features/sight_tape/tape_layout.h"

#include <QColor>
#include <QPointF>

class QPainter;

// The sizes one renderer draws a tick with, in its own units.
struct TickSizes
{
    double lineWidth;
    double dotRadius;
    double dotInset;
    double wedgeHalfHeight;
};

// Draws one tick across the column from `left` to `right` at height y: a stroked
// line, dots or wedges from the edges the span reaches.
void paintTick(QPainter &painter, TickStyle shape, const TickSpan &span, double left, double right, double y,
               const QColor &colour, const TickSizes &sizes);
void fillTriangle(QPainter &painter, QPointF a, QPointF b, QPointF c, const QColor &colour);

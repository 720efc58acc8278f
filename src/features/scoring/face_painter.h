#pragma once

#include "features/scoring/round_format.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRgb>

class QPainter;

// The printed colour of a ring of `format` scoring `value`, as ARGB. The scoring
// face and the printable target sheets colour their faces with it.
QRgb faceRingColor(const RoundFormat &format, int value);

// WCAG relative luminance of a colour (its alpha ignored), 0 for black to 1 for white.
double relativeLuminance(const QColor &colour);

// Draws a ring face in printed-target colours with its ring values and numbered
// marks (face-radius units) onto any painter: a widget, an image or a document.
class FacePainter
{
public:
    FacePainter(const RoundFormat &format, QList<QPointF> marks, QPointF centre, double radius,
                QColor lineColor)
        : _format(format), _marks(std::move(marks)), _centre(centre), _radius(radius), _lineColor(lineColor) {}

    void paint(QPainter &painter) const;

private:
    RoundFormat _format;
    QList<QPointF> _marks;
    QPointF _centre;
    double _radius;
    QColor _lineColor;
};

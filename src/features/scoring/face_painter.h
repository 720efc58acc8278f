#pragma once

#include "features/scoring/round_format.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <vector>

class QPainter;

// The printed colour of a ring of `format` scoring `value`, as ARGB. The scoring
// face and the printable target sheets colour their faces with it.
QRgb faceRingColor(const RoundFormat &format, int value);

// WCAG relative luminance of a colour (its alpha ignored), 0 for black to 1 for white.
double relativeLuminance(const QColor &colour);

// A ring value as the face shows it: its text and the box it takes, in pixels.
struct FaceValueLabel
{
    int value = 0;
    QString text;
    QRectF box;
};

// Draws a ring face in printed-target colours with its ring values and numbered
// marks (face-radius units) onto any painter: a widget, an image or a document.
class FacePainter
{
public:
    FacePainter(const RoundFormat &format, QList<QPointF> marks, QPointF centre, double radius,
                QColor lineColor)
        : _format(format), _marks(std::move(marks)), _centre(centre), _radius(radius), _lineColor(lineColor) {}

    void paint(QPainter &painter) const;
    // The ring values drawn, from the centre outwards; a value that would touch the
    // one inside it is left out where the rings are too narrow for both.
    std::vector<FaceValueLabel> valueLabels() const;

private:
    RoundFormat _format;
    QList<QPointF> _marks;
    QPointF _centre;
    double _radius;
    QColor _lineColor;
};

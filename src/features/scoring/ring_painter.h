#pragma once

#include "features/scoring/round_format.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>

class QPainter;

// Draws a ring face in the plain five-colour scheme with the ring values written
// on the rings and numbered marks (face-radius units) onto any painter.
class RingPainter
{
public:
    RingPainter(RoundFormat format, QPointF centre, double radius, QList<QPointF> marks, QColor markColor,
                QFont labelFont)
        : _format(std::move(format)), _centre(centre), _radius(radius), _marks(std::move(marks)),
          _markColor(markColor), _labelFont(std::move(labelFont)) {}

    void paint(QPainter &painter) const;

    // Fill and label colour of a ring by its value.
    static QRgb fillColor(int value);
    static QRgb labelColor(int value);

private:
    RoundFormat _format;
    QPointF _centre;
    double _radius;
    QList<QPointF> _marks;
    QColor _markColor;
    QFont _labelFont;
};

#include "features/scoring/target_paint.h"

#include <QPainter>

void drawCentredText(QPainter &painter, const QPointF &centre, const QString &text, const QFont &font,
                     const QColor &colour)
{
    // A box far larger than any label, centred on the point, lets Qt centre the text.
    constexpr double half = 200.0;
    painter.save();
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half),
                     Qt::AlignCenter | Qt::TextDontClip, text);
    painter.restore();
}

void strokeCircle(QPainter &painter, const QPointF &centre, double radius, const QColor &colour, double width)
{
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
}

void fillCircle(QPainter &painter, const QPointF &centre, double radius, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
}

void drawMark(QPainter &painter, const QPointF &centre, double outerRadius, double innerRadius, const QColor &fill)
{
    fillCircle(painter, centre, outerRadius, Qt::white);
    fillCircle(painter, centre, innerRadius, fill);
}

void drawNumberedMark(QPainter &painter, const QPointF &centre, int number, double outerRadius, double innerRadius,
                      const QColor &fill, int numberPixels)
{
    drawMark(painter, centre, outerRadius, innerRadius, fill);
    drawCentredText(painter, centre, QString::number(number), pixelFont(QFont(), numberPixels, QFont::Bold), Qt::white);
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(colour.alphaF() * float(opacity));
    return colour;
}

QFont pixelFont(QFont base, int pixelSize, QFont::Weight weight)
{
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}

/*
 * Paints circles, marks and centred labels, and derives the colours and fonts they use.
 * drawNumberedMark() combines the pieces: drawMark() lays down filled discs, then
 * drawCentredText() writes the number in the colour markNumberColor() picks. The circle helpers
 * leave their pen and brush set on the painter, while drawCentredText() restores what it changes.
 */
#include "features/scoring/target_paint.h"

#include <QPainter>

#include <cmath>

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
    // The stroke is centred on the radius: radius 10 with width 4 paints from 8 to 12.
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
    // A dark hairline round the white halo: the mark stays visible on white and
    // gold rings as well as on the dark ones.
    fillCircle(painter, centre, outerRadius + 1.0, QColor(0, 0, 0, 180));
    // The discs go from largest to smallest, as each covers the one before. With outerRadius 10
    // the whole mark reaches 11 pixels.
    fillCircle(painter, centre, outerRadius, Qt::white);
    fillCircle(painter, centre, innerRadius, fill);
}

QColor markNumberColor(const QColor &fill)
{
    // Whichever of white and near-black reads better on the fill.
    const auto luminance = [](const QColor &c) {
        // Undoes the sRGB curve, because the luminance weights below apply to linear light.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        const QColor rgb = c.toRgb();
        return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
    };
    const QColor dark = QColor::fromRgba(0xFF1A1A1A);
    const double l = luminance(fill);
    // Contrast ratios as in WCAG: (lighter + 0.05) / (darker + 0.05). A white fill has l = 1,
    // which gives 1 for white text and about 17 for dark, so dark wins; a black fill gives 21
    // against about 0.8, so white wins. The fill's alpha plays no part.
    const double onWhite = 1.05 / (l + 0.05);
    const double onDark = (l + 0.05) / (luminance(dark) + 0.05);
    return onDark > onWhite ? dark : QColor(Qt::white);
}

void drawNumberedMark(QPainter &painter, const QPointF &centre, int number, double outerRadius, double innerRadius,
                      const QColor &fill, int numberPixels)
{
    drawMark(painter, centre, outerRadius, innerRadius, fill);
    drawCentredText(painter, centre, QString::number(number), pixelFont(QFont(), numberPixels, QFont::Bold),
                    markNumberColor(fill));
}

QColor withOpacity(QColor colour, double opacity)
{
    // Scales the alpha already there: a colour at 0.5 with opacity 0.5 ends at 0.25.
    colour.setAlphaF(colour.alphaF() * float(opacity));
    return colour;
}

QFont pixelFont(QFont base, int pixelSize, QFont::Weight weight)
{
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}

#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

// Small drawing steps shared by the face, ring and zone painters.

inline constexpr QRgb kFaceWhite = 0xFFFFFFFF;

// Writes `text` centred on `centre`, left to right, in the given font and colour.
void drawCentredText(QPainter &painter, const QPointF &centre, const QString &text, const QFont &font,
                     const QColor &colour);

// A circle of `radius` pixels outlined with a stroke of `width` pixels.
void strokeCircle(QPainter &painter, const QPointF &centre, double radius, const QColor &colour, double width);

// A filled circle of `radius` pixels, no outline.
void fillCircle(QPainter &painter, const QPointF &centre, double radius, const QColor &colour);

// A mark: a white disc of `outerRadius` pixels with a disc of `innerRadius` in `fill` on it.
void drawMark(QPainter &painter, const QPointF &centre, double outerRadius, double innerRadius, const QColor &fill);

// The colour of a mark's number on `fill`: near-black on light fills, white on dark ones.
QColor markNumberColor(const QColor &fill);

// A mark carrying its 1-based number, bold, `numberPixels` high, in markNumberColor.
void drawNumberedMark(QPainter &painter, const QPointF &centre, int number, double outerRadius, double innerRadius,
                      const QColor &fill, int numberPixels);

// `colour` with its opacity multiplied by `opacity` (0..1).
QColor withOpacity(QColor colour, double opacity);

// `base` at `pixelSize` pixels (unaffected by the system's text scaling) and `weight`.
QFont pixelFont(QFont base, int pixelSize, QFont::Weight weight = QFont::Normal);

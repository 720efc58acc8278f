#pragma once

#include <QPointF>
#include <QSizeF>

#include <algorithm>

// Fits the drawing of a 3D animal (a field 3.9 vitals radii wide and 2.6 high)
// into a box: `unit` pixels per vitals radius, the vitals centre a quarter unit
// left of the box's middle so that the body, which reaches further right, is centred.
struct ZoneFit
{
    double unit = 0.0;
    QPointF centre;

    static ZoneFit forBox(const QSizeF &box)
    {
        const double unit = std::min(box.width() / 3.9, box.height() / 2.6);
        return {unit, QPointF(box.width() / 2.0 - 0.25 * unit, box.height() / 2.0)};
    }

    QPointF toScreen(double x, double y) const { return {centre.x() + x * unit, centre.y() - y * unit}; }
    QPointF toScreen(const QPointF &p) const { return toScreen(p.x(), p.y()); }
    // A screen point in vitals-radius units; a box with no room maps every point to the centre.
    QPointF toRing(const QPointF &p) const
    {
        if (unit <= 0.0)
            return {};
        return {(p.x() - centre.x()) / unit, (centre.y() - p.y()) / unit};
    }
};

// The drawn animal body: an ellipse around (0.25, 0) with half-axes 1.65 and 1.1
// in vitals-radius units. Every animal has this shape.
struct AnimalBody
{
    static constexpr double centreX = 0.25;
    static constexpr double halfWidth = 1.65;
    static constexpr double halfHeight = 1.1;

    static bool contains(double x, double y)
    {
        const double u = (x - centreX) / halfWidth;
        const double v = y / halfHeight;
        return u * u + v * v <= 1.0;
    }
};

#pragma once

#include <QPointF>
#include <QSizeF>

#include <algorithm>

// Places a ring face in a box: the face centre in the box's middle and `radius`
// pixels per face radius, `fill` (such as 0.94) of half the box's shorter side.
// Face-radius units have y upwards, screen pixels y downwards.
struct FaceFit
{
    QPointF centre;
    double radius = 0.0;

    static FaceFit forBox(const QSizeF &box, double fill)
    {
        const double side = std::min(box.width(), box.height());
        return {QPointF(box.width() / 2.0, box.height() / 2.0), side / 2.0 * fill};
    }

    QPointF toScreen(double x, double y) const { return {centre.x() + x * radius, centre.y() - y * radius}; }
    QPointF toScreen(const QPointF &p) const { return toScreen(p.x(), p.y()); }
    // A screen point in face-radius units; a box with no room maps every point to the centre.
    QPointF toFace(const QPointF &p) const
    {
        if (radius <= 0.0)
            return {};
        return {(p.x() - centre.x()) / radius, (centre.y() - p.y()) / radius};
    }
};

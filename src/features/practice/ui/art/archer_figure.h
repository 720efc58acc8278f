#pragma once

#include "features/practice/scenes/archer_pose.h"

#include <QColor>
#include <QPointF>

class QPainter;

// The two colour sets of the stick-figure archer.
struct ArcherPalette
{
    QColor line;
    QColor limb;
    QColor accent;
    QColor halo;
    QColor background;

    static ArcherPalette dark();
    static ArcherPalette light();
};

struct ArcherFigureOptions
{
    double flightSpan = 1.9;
    BodyRegion highlight = BodyRegion::none;
    double pulse = 0;
};

// Draws the stick-figure archer of a pose. Figure units: one unit is `size` pixels,
// x grows towards the target, y upwards from the ground point.
class ArcherFigure
{
public:
    using Options = ArcherFigureOptions;

    explicit ArcherFigure(ArcherPalette palette) : _palette(palette) {}

    void paint(QPainter &painter, QPointF origin, const ArcherPose &pose, double size, const Options &options);
    void paint(QPainter &painter, QPointF origin, const ArcherPose &pose, double size)
    {
        paint(painter, origin, pose, size, Options{});
    }

    const ArcherPalette &palette() const { return _palette; }
    // Where the string hand was drawn by the last paint.
    QPointF lastStringHand() const { return _lastStringHand; }
    // The basic stroke width for a figure of `size` pixels.
    static double strokeWidth(double size) { return std::max(3.0, 0.019 * size); }

private:
    ArcherPalette _palette;
    QPointF _lastStringHand;
};

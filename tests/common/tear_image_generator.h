#pragma once
// Seeded paper-tear photos for the tear reader's tests and benchmark: grey paper with
// noise, a dark backdrop band along the bottom edge, a round point hole, an optional
// tapered tear at a known angle and length, and 0, 3 or 4 vane slits.

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

struct TearImageSpec
{
    int width = 480;
    int height = 360;
    double holeRadius = 8;              // pixels
    std::optional<double> tearAngleDeg; // none: a clean hole; counter-clockwise, up = 90
    double tearReach = 3.2;             // tip distance from the centre, in hole radii
    int vanes = 0;                      // 0, 3 or 4 slits
    double vanePhaseDeg = 0;
    double vaneReach = 1.9; // in hole radii
    int noise = 10;         // grey levels either way
    double centreX = 240;
    double centreY = 170;
    bool backdrop = true; // the dark band along the bottom edge
};

// The description of a random image (its tear label chosen by the caller through `label`,
// one of the tear labels other than "Diagonal", or "Bullet hole").
TearImageSpec randomTearSpec(std::uint32_t seed, const QString &label, int vanes, double minReach, double maxReach);

QImage generateTearImage(const TearImageSpec &spec, std::uint32_t seed);

// The JPEG bytes of `image` stored turned a quarter turn counter-clockwise, with an EXIF
// orientation tag (6) that stands it upright again.
QByteArray jpegWithOrientationTag(const QImage &image);

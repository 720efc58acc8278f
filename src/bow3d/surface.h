#pragma once

#include "bow3d/bow_types.h"

#include <functional>

// Painting of riser and limb triangles with a bow's finish. Pure functions of
// position, so a rebuilt mesh gets the very same colours.
class Surface
{
public:
    using ColorFunction = std::function<Argb(const Vec3 &point, Part part)>;

    // Riser and limb triangles get a colour per corner; the rest are carried over.
    static TriList paint(const TriList &tris, const ColorFunction &colorOf);
    // Midpoint subdivision: four uncoloured triangles for each one.
    static TriList subdivide(const TriList &tris);
    // A pattern whose scale is not a positive finite number is painted solid.
    static Argb finishColor(const BowFinish &finish, const Vec3 &p);
    // Red, green and blue times f (rounded, clamped); alpha becomes opaque.
    static Argb scale(Argb color, double f);
    static double cellValue(qint64 i, qint64 j, qint64 l);
    static double noise(double x, double y, double z);
    static double fbm(double x, double y, double z);
};

// The finishes (or the bow model's photo look) painted onto a finished build.
TriList applyFinish(TriList tris, const BowSpec &spec);

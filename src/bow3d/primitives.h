#pragma once

#include "bow3d/bow_types.h"

#include <optional>
#include <vector>

// The shapes a bow is assembled from. Each appends triangles to `tris`; every
// triangle is smooth and uncoloured unless said otherwise.
namespace bow3d {

constexpr Vec3 axisX{1, 0, 0};
constexpr Vec3 axisY{0, 1, 0};
constexpr Vec3 axisZ{0, 0, 1};

using Ring = std::vector<Vec3>;

// Quads between consecutive rings; closeEnds closes four-point end rings.
void loft(TriList &tris, const std::vector<Ring> &rings, Part part, bool closeEnds = false);
// A box centred on c: length along axis1, depth along axis2, width always along x.
void box(TriList &tris, const Vec3 &c, const Vec3 &axis1, const Vec3 &axis2, double length, Part part,
         double width, double depth);
// A capped cylinder along x.
void cylinder(TriList &tris, const Vec3 &c, Part part, double radius, double length, int segments = 28);
// A capped cylinder along z, always an accessory.
void cylinderZ(TriList &tris, const Vec3 &c, double radius, double length);
// A flat ring facing z.
void ringZ(TriList &tris, const Vec3 &c, Part part, double outer, double inner, double depth);
// A lobed ring in the y-z plane, widest toward `phase`; always a cam.
void lobedRing(TriList &tris, const Vec3 &c, double outer, double inner, double width, double phase);
void octahedron(TriList &tris, const Vec3 &c, Part part, double radius);
void camWheel(TriList &tris, const Vec3 &c, int spokes, bool top, double radius, double width, double rim = 0.32);
// A plate 0.55 thick extruded from a cam silhouette, placed at axle c and scaled by s.
void buildCamPlate(TriList &tris, const std::vector<ProfileRow> &rows, const Vec3 &c, double s);

struct LimbShape
{
    double thick = 0.2;
    double sag = 0.15;
};
// Half thickness and centre-line bulge of a limb from traced samples (z, y1, y2).
LimbShape limbShape(const std::vector<std::array<double, 3>> &samples, const Vec3 &root, const Vec3 &dir,
                    const Vec3 &bend, double s, double length);

// Where a straight string leg from the nock n leaves a cam (d = +1 top, -1 bottom).
std::optional<Vec3> stringLeavesCam(const TriList *camTris, const Vec3 &nock, double d);

} // namespace bow3d

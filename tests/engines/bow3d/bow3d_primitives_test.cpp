/*
 * Pins the geometry helpers that append triangles to a caller's list, mostly by counting what they
 * emit. Counts reveal missing caps or sides, and the position checks cover placement, scaling and
 * flat boxes. The remaining tests cover two measuring functions, one that derives a limb's sag and
 * thickness from traced samples and one that finds where the string leaves a cam. Both have to
 * give a defined result when the input offers nothing usable.
 */
#include "bow3d/primitives.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bow3d;

namespace {

// Each primitive gets a fresh list, so the size is what that one call appended.
size_t count(const std::function<void(TriList &)> &make)
{
    TriList tris;
    make(tris);
    return tris.size();
}

ProfileRow row(double y, std::vector<std::pair<double, double>> spans)
{
    return ProfileRow{y, std::move(spans)};
}

} // namespace

TEST(Bow3dPrimitives, TriangleCounts)
{
    const Vec3 c{0, 0, 0};
    const Ring square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Three rings leave two gaps, each with four sides of two triangles, which makes 16. Capping
    // adds two triangles per square end, and a single capped ring has no sides, only its 4 cap
    // triangles.
    EXPECT_EQ(count([&](TriList &t) { loft(t, {square, square, square}, Part::limb); }), 2u * 4 * 2);
    EXPECT_EQ(count([&](TriList &t) { loft(t, {square, square}, Part::limb, true); }), 2u * 4 + 4);
    EXPECT_EQ(count([&](TriList &t) { loft(t, {square}, Part::limb, true); }), 4u);
    EXPECT_EQ(count([&](TriList &t) { box(t, c, axisY, axisZ, 1, Part::riser, 1, 1); }), 12u);
    // Each segment costs four triangles, so the default here is 28 segments and the explicit 10
    // gives 40.
    EXPECT_EQ(count([&](TriList &t) { cylinder(t, c, Part::cam, 1, 1); }), 4u * 28);
    EXPECT_EQ(count([&](TriList &t) { cylinder(t, c, Part::cam, 1, 1, 10); }), 40u);
    EXPECT_EQ(count([&](TriList &t) { cylinderZ(t, c, 1, 1); }), 64u);
    EXPECT_EQ(count([&](TriList &t) { ringZ(t, c, Part::accessory, 1, 0.8, 0.4); }), 224u);
    EXPECT_EQ(count([&](TriList &t) { lobedRing(t, c, 1, 0.8, 0.4, 1.0); }), 384u);
    EXPECT_EQ(count([&](TriList &t) { octahedron(t, c, Part::peep, 0.2); }), 8u);
    // Every spoke adds 12 triangles, as many as one box, to a fixed 920.
    for (int spokes : {4, 5, 6, 7})
        EXPECT_EQ(count([&](TriList &t) { camWheel(t, c, spokes, true, 1.66, 0.5); }), 920u + 12 * spokes);

    TriList wheel;
    camWheel(wheel, c, 6, false, 1.66, 0.5);
    EXPECT_EQ(std::count_if(wheel.begin(), wheel.end(), [](const Tri &t) { return t.part == Part::accent; }), 16);
    EXPECT_EQ(std::count_if(wheel.begin(), wheel.end(), [](const Tri &t) { return t.part == Part::limb; }), 32);
}

TEST(Bow3dPrimitives, BoxAlongXIsFlat)
{
    // One of the two given axes is X in both cases, which leaves the box no extent along the
    // remaining direction.
    for (const auto &[a1, a2] : {std::pair{axisX, axisY}, std::pair{axisZ, axisX}}) {
        TriList tris;
        box(tris, {1, 2, 3}, a1, a2, 2, Part::riser, 0.5, 0.7);
        ASSERT_EQ(tris.size(), 12u);
        // All corners in one plane: every face normal is parallel to one axis (or zero).
        const Vec3 axis = a1 == axisX ? a2 : a1;
        const Vec3 normal = axisX.cross(axis).normalized();
        for (const Tri &t : tris) {
            for (const Vec3 &p : {t.a, t.b, t.c})
                EXPECT_NEAR((p - Vec3{1, 2, 3}).dot(normal), 0, 1e-12);
        }
        // The flattened box still has its 12 triangles, some of them without area. Their cross
        // product is zero, so a normal cannot be derived from it.
        const bool degenerate = std::any_of(tris.begin(), tris.end(), [](const Tri &t) {
            return (t.b - t.a).cross(t.c - t.a).length() < 1e-12;
        });
        EXPECT_TRUE(degenerate);
    }
}

TEST(Bow3dPrimitives, CamPlateSlabsAndCaps)
{
    const Vec3 axle{0, 10, 4};
    TriList one;
    buildCamPlate(one, {row(0, {{-1, 1}}), row(0.5, {{-0.8, 1.1}}), row(1, {{-0.5, 0.9}})}, axle, 1);
    // Three rows make two slabs of 8 triangles, plus a bottom and a top cap of two each. Half of
    // each slab, 4 triangles, is flagged smooth.
    EXPECT_EQ(one.size(), 2u * 8 + 2 * 2);
    for (const Tri &t : one)
        EXPECT_EQ(t.part, Part::cam);
    EXPECT_EQ(std::count_if(one.begin(), one.end(), [](const Tri &t) { return t.smooth; }), 2 * 4);
    // Placed at the axle and scaled.
    TriList scaled;
    // With scale 2 and the axle at y 10, z 4, the top row lands at 10 + 1 × 2 = 12 and the lowest
    // z at 4 − 1 × 2 = 2.
    buildCamPlate(scaled, {row(0, {{-1, 1}}), row(1, {{-1, 1}})}, axle, 2);
    double maxY = -1e9, minZ = 1e9;
    for (const Tri &t : scaled) {
        for (const Vec3 &p : {t.a, t.b, t.c}) {
            maxY = std::max(maxY, p.y);
            minZ = std::min(minZ, p.z);
            EXPECT_NEAR(std::abs(p.x), 0.275, 1e-12);
        }
    }
    EXPECT_DOUBLE_EQ(maxY, 12);
    EXPECT_DOUBLE_EQ(minZ, 2);

    // A span that splits: the larger overlap continues, the other starts with a downward cap.
    TriList split;
    // The lower span 0 to 3 overlaps the upper ones by 1 and 1.5, so the span from 1.5 to 3
    // continues it and 0 to 1 counts as new.
    buildCamPlate(split, {row(0, {{0, 3}}), row(1, {{0, 1}, {1.5, 3}})}, {0, 0, 0}, 1);
    EXPECT_EQ(split.size(), 2u * 8 + 2 + 2 + 2 + 2); // two slabs, one inner cap, bottom cap, two top caps
    // A cap triangle has all three corners at one height. Exact comparison holds because these
    // plates sit at the origin with scale 1.
    auto capsAt = [](const TriList &tris, double y) {
        return std::count_if(tris.begin(), tris.end(), [y](const Tri &t) {
            return t.a.y == y && t.b.y == y && t.c.y == y;
        });
    };
    EXPECT_EQ(capsAt(split, 0), 2 * 2); // the bottom cap and the new span's downward cap
    EXPECT_EQ(capsAt(split, 1), 2 * 2);
    // Two spans that merge: the weaker one ends with an upward cap at the upper row.
    TriList merged;
    buildCamPlate(merged, {row(0, {{0, 1}, {1.5, 3}}), row(1, {{0, 3}})}, {0, 0, 0}, 1);
    EXPECT_EQ(capsAt(merged, 1), 2 * 2);
    EXPECT_EQ(capsAt(merged, 0), 2 * 2);
    // One row encloses no height, so neither slabs nor caps are produced.
    TriList single;
    buildCamPlate(single, {row(0, {{0, 1}})}, {0, 0, 0}, 1);
    EXPECT_TRUE(single.empty());
}

TEST(Bow3dPrimitives, LimbShapeFromSamples)
{
    const Vec3 root{0, 10, -2};
    const Vec3 dir{0, 1, 0};
    const Vec3 bend{0, 0, 1};
    const double length = 8;
    // Each sample is a centre depth followed by the lower and upper y. The depth follows a sine
    // arch that is zero at both ends of the limb and reaches sag in the middle.
    auto samples = [&](double sag, double halfThickness, std::initializer_list<double> us) {
        std::vector<std::array<double, 3>> out;
        for (double u : us) {
            const double y = root.y + u * length;
            out.push_back({root.z + sag * std::sin(M_PI * u), y - halfThickness, y + halfThickness});
        }
        return out;
    };
    // Samples only near the limb's ends are not measured: thickness 0.2 and sag 0.15 are
    // fallbacks, not the 0.17 and 0.3 that measuring would give.
    const LimbShape ends = limbShape(samples(0.3, 0.2, {0.1, 0.2, 0.8, 0.9}), root, dir, bend, 1, length);
    EXPECT_DOUBLE_EQ(ends.thick, 0.2);
    EXPECT_DOUBLE_EQ(ends.sag, 0.15);
    const LimbShape measured = limbShape(samples(0.3, 0.2, {0.3, 0.5, 0.7}), root, dir, bend, 1, length);
    EXPECT_NEAR(measured.sag, 0.3, 1e-9);
    EXPECT_NEAR(measured.thick, 0.2 * 0.85, 1e-9);
    // Extreme measurements are clamped: sag to between −0.1 and 0.4, and thickness to at most
    // 0.28, where 0.5 × 0.85 would be 0.425.
    EXPECT_DOUBLE_EQ(limbShape(samples(2.0, 0.5, {0.3, 0.5, 0.7}), root, dir, bend, 1, length).sag, 0.4);
    EXPECT_DOUBLE_EQ(limbShape(samples(-1.0, 0.05, {0.3, 0.5, 0.7}), root, dir, bend, 1, length).sag, -0.1);
    EXPECT_DOUBLE_EQ(limbShape(samples(0, 0.5, {0.3, 0.5, 0.7}), root, dir, bend, 1, length).thick, 0.28);
}

TEST(Bow3dPrimitives, StringLeavesCamAtTheSteepestCorner)
{
    const Vec3 nock{0, 0.9, 6.5};
    EXPECT_EQ(stringLeavesCam(nullptr, nock, 1), std::nullopt);
    const TriList cam{
        Tri{{1, 1.3, 20}, {1, 1.39, 30}, {1, 0, 0}, Part::cam, std::nullopt, true}, // under 0.5 in beyond: skipped
        Tri{{1, 15, 5}, {1, 16, 4}, {2, 15, 5.5}, Part::cam, std::nullopt, true},
    };
    // The slopes in z per y from the nock are −1.5/14.1, −2.5/15.1 and −1/14.1. The last is the
    // greatest, so that corner wins, and its x is set to 0.
    const auto top = stringLeavesCam(&cam, nock, 1);
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, Vec3(0, 15, 5.5));
    EXPECT_EQ(stringLeavesCam(&cam, nock, -1), Vec3(0, 0, 0)); // the only corner 0.5 in below
    // Offsets from the nock of 0.4, −0.4 and 0.1 all fall short of 0.5, so neither direction finds
    // a corner.
    const TriList near{Tri{{1, 1.3, 20}, {1, 0.5, 30}, {1, 1.0, 0}, Part::cam, std::nullopt, true}};
    EXPECT_EQ(stringLeavesCam(&near, nock, 1), std::nullopt);
    EXPECT_EQ(stringLeavesCam(&near, nock, -1), std::nullopt);
}

/*
 * Builds the drawable shape of a bow, as triangles and thick line segments, from its specification
 * and keeps each result for reuse. An Assembly adds the parts one after another to shared lists.
 * The order matters: the riser leaves the spine path that later parts are placed against, and the
 * cams leave the triangles from which the string's departure points are found. Where a traced
 * riser exists, its outline replaces the generic sweep; the finish is applied to the triangles at
 * the very end.
 */
#include "bow3d/bow_mesh_builder.h"

#include "bow3d/primitives.h"
#include "bow3d/riser/riser_design.h"
#include "bow3d/riser/traced_riser.h"
#include "bow3d/surface.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

std::shared_ptr<const BowMesh> buildBowMesh(const BowSpec &spec)
{
    // Never evicted: a screen may hold any mesh returned before.
    static std::unordered_map<BowSpec, std::shared_ptr<const BowMesh>> cache;
    // The spec is the whole key, so anything that changes the mesh must take part in its equality
    // and hash, or a bow would be given another bow's mesh.
    const auto it = cache.find(spec);
    if (it != cache.end())
        return it->second;
    auto mesh = std::make_shared<const BowMesh>(bow3d::buildBow(spec));
    cache.emplace(spec, mesh);
    return mesh;
}

namespace bow3d {

namespace {

struct CamSpec
{
    int spokes;
    double radius;
    double width;
    double rim;
};

// Gives the wheel dimensions for cams without a traced profile, scaled from the radius r. Only the
// hybrid style tells top from bottom: its top wheel is 0.82 of the size and has one spoke less.
CamSpec camSpecFor(CamStyle style, bool top, double r)
{
    switch (style) {
    case CamStyle::twin:
        return {6, r, 0.5, 0.32};
    case CamStyle::hybrid:
        return top ? CamSpec{5, 0.82 * r, 0.55, 0.32} : CamSpec{6, r, 0.55, 0.32};
    case CamStyle::crosscentric:
        return {7, 1.1 * r, 0.5, 0.55};
    case CamStyle::binaryFlat:
        return {4, r, 0.45, 0.4};
    }
    // Reached only by a value outside the listed styles, which is drawn like a twin cam.
    return {6, r, 0.5, 0.32};
}

// Drops depth and width and keeps the centre line, the form in which zAt looks up z for a height
// y.
std::vector<PathPoint> pathOf(const std::vector<Section> &sections)
{
    std::vector<PathPoint> path;
    path.reserve(sections.size());
    for (const Section &s : sections)
        path.push_back({s.y, s.z});
    return path;
}

class Assembly
{
public:
    explicit Assembly(const BowSpec &spec)
        : spec(spec), A(spec.ataIn), B(spec.braceIn), R(spec.camRadius()), H(spec.axleZ()), m(0.35 * A),
          Yz(0.1 * A), D(spec.design()), W(D.width), T(D.depth), tr(spec.traced()), s(tr ? A / tr->tracedAta : 1),
          N(0, 0.9, B)
    {
    }

    // riser() must run before anything that asks front() or back(), both cam() calls before the
    // string, and guard() before the cables that pass through its point.
    BowMesh build()
    {
        riser();
        limbs(1);
        limbs(-1);
        cam(1);
        cam(-1);
        const Vec3 g = guard();
        cables(g);
        stringAndServings();
        stringStop();
        cylinder(tris, {0, -1.3, front(-1.3) - 0.2}, Part::cam, 0.35, 0.5, 12);
        for (const AccessorySpec &a : spec.accessories)
            accessory(a);
        markers();
        // The finish needs the complete triangle list, so it comes after the last part. Segments
        // do not pass through it.
        TriList finished = applyFinish(std::move(tris), spec);
        return BowMesh{std::make_shared<const TriList>(std::move(finished)),
                       std::make_shared<const SegmentList>(std::move(segments)), spec};
    }

private:
    // The z of the riser's front face at height y: the traced outline where there is one,
    // otherwise half a depth before the spine. Without a tracing it needs spinePath, which riser()
    // fills.
    double front(double y) const { return tr ? tracedEdge(*tr, false, s, y) : zAt(spinePath, y) - T / 2; }
    double back(double y) const { return tr ? tracedEdge(*tr, true, s, y) : zAt(spinePath, y) + T / 2; }

    void segment(const Vec3 &from, const Vec3 &to, Part part, double radius)
    {
        segments.push_back(Segment{from, to, part, radius});
    }

    void riser()
    {
        if (tr)
            buildTracedRiser(tris, *tr, s, W);
        std::vector<Section> sections;
        for (const RPt &p : D.spine) {
            Section sec{p.depthFactor * T, D.spineWidth * W, p.yFactor * m, p.zFactor * Yz};
            // The middle of the riser becomes the grip: deeper, slightly narrower and moved
            // towards the string. For A = 32, m is 11.2, and the sections within about 1.34 in of
            // the centre are changed.
            if (std::abs(sec.y) < 0.12 * m)
                sec = {sec.d * 1.25, sec.w * 0.95, sec.y, sec.z + (D.deepGrip ? 0.35 : 0.15)};
            sections.push_back(sec);
        }
        // Filled for traced risers as well, although only the generic ones are swept from these
        // sections.
        spinePath = pathOf(sections);
        if (!tr) {
            sweep(tris, sections, Part::riser, D.round);
            for (const Bar &bar : D.bars)
                riserBar(bar);
        }
        if (D.inlays) {
            for (double y : {1.6, 2.6, 3.6, 4.6})
                box(tris, {0, y, front(y) - 0.15}, axisY, axisZ, 0.7, Part::cam, 0.7 * W, 0.3);
        }
        if (D.badge && !tr) {
            const double y = 0.3 * m;
            box(tris, {-0.3 * W, y, zAt(spinePath, y) + 0.1}, axisY, axisZ, 2.4, Part::accent, 0.5, 1.0);
        }
        // The grip follows the spine on a generic riser, which also gets a shelf block beside it;
        // on a traced one it sits on the outline's back edge.
        if (!tr) {
            box(tris, {0, -1, zAt(spinePath, -1) + 0.55 * T + 0.35}, axisY, axisZ, 3.6, Part::limb, 1.15, 0.8);
            box(tris, {0.55 * W, 0.55, zAt(spinePath, 0.9) - 0.1}, axisY, axisZ, 0.35, Part::riser, 1.2, 1.3);
        } else {
            box(tris, {0, -0.9, back(-0.9) + 0.12}, axisY, axisZ, 3.2, Part::limb, 0.95, 0.4);
        }
    }

    // Sweeps one extra bar of the riser and ties it to the spine with struts. It reads spinePath,
    // so the spine must come first.
    void riserBar(const Bar &bar)
    {
        std::vector<Section> sections;
        for (const RPt &p : bar.points)
            sections.push_back({bar.barDepth, bar.widthFactor * W, p.yFactor * m, p.zFactor * Yz});
        sweep(tris, sections, bar.accented ? Part::accent : Part::riser, D.round, bar.xFactor * W);
        if (bar.struts <= 0)
            return;
        const std::vector<PathPoint> barPath = pathOf(sections);
        const double y0 = sections.front().y, y1 = sections.back().y;
        const double ws = 0.7 * bar.widthFactor * W;
        const int n = bar.struts;
        for (int k = 0; k < n; ++k) {
            // Strut k covers one of n equal steps along the bar. From -6 to 6 with three struts,
            // the first starts at -6 on the spine and meets the bar at -2, or at -6 again when the
            // struts are level.
            const double ya = y0 + (y1 - y0) * k / n;
            const double yb = bar.level ? ya : y0 + (y1 - y0) * (k + 1) / n;
            sweep(tris, {{0.35, ws, ya, zAt(spinePath, ya)}, {0.35, ws, yb, zAt(barPath, yb)}}, Part::riser, D.round);
            // The second strut swaps spine and bar, which makes an X with the first.
            if (bar.crossed)
                sweep(tris, {{0.35, ws, ya, zAt(barPath, ya)}, {0.35, ws, yb, zAt(spinePath, yb)}}, Part::riser,
                      D.round);
        }
    }

    // The point where a limb leaves the riser; sigma is 1 for the top and -1 for the bottom. A
    // generic riser uses the same z for both ends, that of the last spine point.
    Vec3 limbRoot(double sigma) const
    {
        if (!tr)
            return {0, sigma * m, D.spine.back().zFactor * Yz};
        // Looks for the outermost row on the requested side, ignoring rows without material.
        const ProfileRow *end = nullptr;
        for (const ProfileRow &row : tr->rows) {
            if (row.spans.empty())
                continue;
            if (!end || (sigma > 0 ? row.y > end->y : row.y < end->y))
                end = &row;
        }
        if (!end)
            return {0, sigma * m, 0};
        // A row can consist of several pieces, so the middle is taken between its outermost edges:
        // spans 2 to 4 and 7 to 10 give 6, before scaling by s.
        double lo = end->spans.front().first, hi = end->spans.front().second;
        for (const auto &[a, b] : end->spans) {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
        return {0, end->y * s, (lo + hi) / 2 * s};
    }

    void limbs(double sigma)
    {
        const Vec3 P = limbRoot(sigma);
        const Vec3 Q{0, sigma * A / 2, H};
        const Vec3 dir = (Q - P).normalized();
        const double L = (Q - P).length();
        // Perpendicular to the limb within the y-z plane; pockets and limb thickness are laid out
        // along it.
        const Vec3 n = Vec3{0, -dir.z, dir.y}.normalized();
        const double spread = D.limbSpread;
        if (tr) {
            box(tris, P + dir * 0.15 - n * 0.45, dir, n, 0.6, Part::cam, W, 0.45);
            for (double xo : {spread, -spread}) {
                for (double dx : {0.42, -0.42})
                    box(tris, P + dir * 0.55 + Vec3{xo + dx, 0, 0}, dir, n, 1.1, Part::riser, 0.14, 0.55);
            }
        } else {
            switch (D.pocket) {
            case PocketStyle::block:
                box(tris, P + dir * 0.6, dir, n, 1.5, Part::riser, 1.7 * W, 0.9);
                box(tris, P + dir * 0.2 - n * 0.45, dir, n, 0.6, Part::cam, W, 0.45);
                break;
            case PocketStyle::tall:
                box(tris, P + dir * 0.9, dir, n, 2.2, Part::riser, 1.7 * W, 1.1);
                box(tris, P + dir * 0.2 - n * 0.5, dir, n, 0.8, Part::cam, 1.2 * W, 0.5);
                break;
            case PocketStyle::rocker:
                for (double xo : {spread, -spread})
                    box(tris, P + dir * 0.7 + Vec3{xo, 0, 0}, dir, n, 1.8, Part::riser, 0.8, 1.0);
                box(tris, P + dir * 0.2 - n * 0.4, dir, n, 0.6, Part::cam, 1.3 * W, 0.5);
                break;
            }
        }
        // n points towards the string on the top limb and away from it on the bottom one. The sign
        // turns both bends to the front, so the limbs bow the same way.
        const Vec3 bend = n * -sigma;
        LimbShape shape;
        // The bend and thickness come from the tracing only when it has at least three samples;
        // otherwise the default shape stays.
        if (tr) {
            const auto &samples = sigma > 0 ? tr->topLimb : tr->bottomLimb;
            if (samples.size() >= 3)
                shape = limbShape(samples, P, dir, bend, s, L);
        }
        for (double xo : {spread, -spread}) {
            std::vector<Ring> rings;
            for (int k = 0; k <= 8; ++k) {
                // u runs from 0 at the root to 1 at the axle. The sine makes the sag vanish at
                // both ends and peak in the middle, so the limb still meets pocket and axle, while
                // thickness tapers to 65 percent and width to 75.
                const double u = k / 8.0;
                const Vec3 c = P + dir * (L * u) + bend * (shape.sag * std::sin(std::numbers::pi * u)) + Vec3{xo, 0, 0};
                const Vec3 e = n * (shape.thick * (1 - 0.35 * u));
                const Vec3 f = axisX * (0.3 * (1 - 0.25 * u));
                rings.push_back({c + e + f, c + e - f, c - e - f, c - e + f});
            }
            loft(tris, rings, Part::limb, true);
            cylinder(tris, {xo, sigma * A / 2, H}, Part::limb, 0.45, 0.35, 14);
        }
    }

    void cam(double sigma)
    {
        const Vec3 Q{0, sigma * A / 2, H};
        // Marks where this cam's triangles begin, so that only they are copied to topCam or
        // bottomCam. The string search would otherwise see riser and limbs too.
        const size_t first = tris.size();
        const CamProfile *profile = tr ? camProfileFor(tr->camKey) : nullptr;
        // A traced riser can still lack a cam profile; the generic wheel is drawn then.
        if (profile) {
            buildCamPlate(tris, sigma > 0 ? profile->top : profile->bottom, Q, s);
            cylinder(tris, Q, Part::cam, 0.2, 1.9, 10);
        } else {
            const CamSpec c = camSpecFor(D.cam, sigma > 0, R);
            camWheel(tris, Q, c.spokes, sigma > 0, c.radius, c.width, c.rim);
        }
        (sigma > 0 ? topCam : bottomCam).assign(tris.begin() + qsizetype(first), tris.end());
    }

    // Draws the cable guard and returns the point the cables are led through. That point lies to
    // one side, which holds the cables out of the arrow's plane at x = 0.
    Vec3 guard()
    {
        const double a = back(1.8);
        switch (D.guard) {
        case GuardStyle::riserMount: {
            box(tris, {0.45 * W, 2.2, a + 0.8}, axisZ, axisY, 1.8, Part::riser, 0.4, 0.5);
            return {0.9 * W, 2.2, a + 1.6};
        }
        case GuardStyle::roller: {
            const Vec3 g{0.95 * W, 1.8, H - 0.9};
            segment({0.3 * W, 1.8, a}, g, Part::cam, 0.26);
            cylinder(tris, g, Part::riser, 0.42, 0.5);
            return g;
        }
        // The rod is drawn after the switch, so a style value outside the list gets one too.
        case GuardStyle::rod:
            break;
        }
        const Vec3 g{0.95 * W, 1.8, H - 0.6};
        segment({0.3 * W, 1.8, a}, g, Part::cam, 0.22);
        box(tris, g, axisZ, axisY, 0.7, Part::riser, 0.45, 0.6);
        return g;
    }

    void cables(const Vec3 &g)
    {
        // The two cables pass the guard slightly apart, so they do not merge into one line there.
        const Vec3 gp = g + Vec3{0.05, 0.15, 0}, gm = g + Vec3{-0.05, -0.15, 0};
        segment({0.55, A / 2, H}, gp, Part::cable, 0.06);
        segment(gp, {0.35, -A / 2 + 0.2, H - 0.2}, Part::cable, 0.06);
        segment({0.35, A / 2 - 0.2, H - 0.2}, gm, Part::cable, 0.06);
        segment(gm, {0.55, -A / 2, H}, Part::cable, 0.06);
    }

    // Point of the string at height y, on the straight line from N to where the string leaves the
    // top or bottom cam. At y = 0.9 it is exactly B. With B = 6.5 and a cam point at y 16.9 and z
    // 6.1, height 8.9 is halfway and gives 6.3. ct and cb must be set before the first call.
    Vec3 stringAt(double y) const
    {
        const Vec3 &p = y >= 0.9 ? ct : cb;
        return {0, y, B + (p.z - B) * (y - 0.9) / (p.y - 0.9)};
    }

    void stringRun(double y1, double y2)
    {
        if (spec.stringColors.size() >= 2) {
            // Two string colours are shown as a twist of alternating pieces no longer than 0.45:
            // from 10 down to 3.5 there are 15. The second colour is drawn as Part::cable, which
            // bowColors fills with the second string colour unless the cable has its own.
            const int n = int(std::ceil(std::abs(y1 - y2) / 0.45));
            for (int i = 0; i < n; ++i) {
                segment(stringAt(y1 + (y2 - y1) * i / n), stringAt(y1 + (y2 - y1) * (i + 1) / n),
                        i % 2 == 0 ? Part::string : Part::cable, 0.06);
            }
        } else if (y1 != y2) {
            segment(stringAt(y1), stringAt(y2), Part::string, 0.06);
        }
    }

    void stringAndServings()
    {
        // Both departure points come first, because stringAt reads them. If none is found on a
        // cam, a point just inside the axle height in the string plane is used.
        ct = stringLeavesCam(&topCam, N, 1).value_or(Vec3{0, A / 2 - 0.15, B});
        cb = stringLeavesCam(&bottomCam, N, -1).value_or(Vec3{0, -A / 2 + 0.15, B});
        // End servings grow with the cam but stop at 2.2: R = 1.8 gives 1.62.
        const double e = std::min(0.9 * R, 2.2);
        const double yt = ct.y - e, yb = cb.y + e;
        stringRun(yt, 3.5);
        segment(stringAt(3.5), N, Part::serving, 0.1);
        segment(N, stringAt(-1.3), Part::serving, 0.1);
        stringRun(-1.3, yb);
        segment(stringAt(yt), ct, Part::servingTop, 0.13);
        segment(stringAt(yb), cb, Part::servingBottom, 0.13);
        // Three segments form the loop behind the string, from 1.35 to 0.45 and so centred on the
        // nocking point at 0.9.
        segment({0, 1.35, B}, {0, 1.15, B + 0.6}, Part::serving, 0.08);
        segment({0, 1.15, B + 0.6}, {0, 0.65, B + 0.6}, Part::serving, 0.08);
        segment({0, 0.65, B + 0.6}, {0, 0.45, B}, Part::serving, 0.08);
    }

    void stringStop()
    {
        const double ys = -0.42 * m;
        // The rod starts at the riser's back face and ends 0.45 before the string plane; the
        // cylinder in front of the string covers its tip.
        segment({0, ys, back(ys)}, {0, ys, B - 0.45}, Part::cam, 0.2);
        cylinder(tris, {0, ys, B - 0.3}, Part::limb, 0.32, 0.5);
    }

    void accessory(const AccessorySpec &a)
    {
        const double T2 = T / 2;
        switch (a.kind) {
        case AccessoryKind::sight:
        case AccessoryKind::scope: {
            const double e = front(3.3) - 0.3;
            box(tris, {0, 3.3, e}, axisY, axisZ, 2.6, Part::accessory, 0.8 * W, 0.7);
            const double zb = e - 5.5;
            box(tris, {-0.55, 3.3, (e + zb) / 2}, axisZ, axisY, 5.5, Part::accessory, 0.35, 0.9);
            const double ph = spec.peepHeightIn.value_or(4.5);
            // The sight housing rises with the peep height so the two stay in line: 4.5, also the
            // default, puts it at 3.675.
            const Vec3 hc{0.7, 2.1 + 0.35 * ph, zb};
            const double ro = a.kind == AccessoryKind::sight ? 1.05 : 0.85;
            const double ri = ro - 0.18;
            ringZ(tris, hc, Part::accessory, ro, ri, 0.45);
            if (a.kind == AccessoryKind::sight) {
                // Five pins 0.16 apart, from 0.35 below the housing's centre to 0.29 above it.
                for (int j = 0; j < 5; ++j) {
                    const double yj = hc.y - 0.35 + 0.16 * j;
                    segment({ri + 0.7, yj, zb}, {0.75, yj, zb}, Part::pin, 0.05);
                }
            } else {
                // An inner radius of only 0.05 turns this ring into a thin disc across the scope.
                ringZ(tris, hc, Part::pin, ri, 0.05, 0.05);
            }
            break;
        }
        case AccessoryKind::rest: {
            const double zr = front(0.9) + 0.55 * T + 0.2;
            box(tris, {0.75 * W, 1.2, zr}, axisY, axisZ, 1.4, Part::accessory, 0.5, 1.0);
            box(tris, {0.55 * W, 0.75, zr + 0.2}, axisX, axisY, 0.9, Part::accessory, 0.35, 0.12);
            break;
        }
        case AccessoryKind::frontStabilizer: {
            // The rod extends forward, towards negative z, by this length; the two cylinders mark
            // its end weight and its base.
            const double len = a.sizeIn.value_or(10);
            const double zf = front(-1.3) - 0.3;
            segment({0, -1.3, zf}, {0, -1.3, zf - len}, Part::accessory, 0.45);
            cylinderZ(tris, {0, -1.3, zf - len - 0.35}, 0.65, 0.7);
            cylinderZ(tris, {0, -1.3, zf - 0.4}, 0.5, 0.8);
            break;
        }
        case AccessoryKind::rearStabilizer: {
            const double len = a.sizeIn.value_or(8);
            const double c = front(-1.3) - 0.3;
            const Vec3 o{0.5 * W, -1.5, c + 0.6};
            box(tris, {0, -1.5, c + 0.3}, axisX, axisY, 1.4 * W, Part::accessory, 0.6, 0.5);
            // Backwards, outwards and slightly down. The three factors form a vector of length
            // about 0.995, so the rod comes out close to len: 8 gives 4.4, -0.96 and 6.56.
            const Vec3 tip = o + Vec3{0.55 * len, -0.12 * len, 0.82 * len};
            segment(o, tip, Part::accessory, 0.45);
            cylinder(tris, tip, Part::accessory, 0.65, 0.7, 14);
            break;
        }
        case AccessoryKind::quiver: {
            const double xq = 1.3 * W + 0.6;
            for (const auto &[y, len] : {std::pair{6.5, 1.6}, std::pair{-3.0, 0.9}}) {
                const double zq = front(y) + T2;
                box(tris, {0.65 * W, y, zq}, axisX, axisY, 1.3 * W, Part::accessory, 0.35, 0.3);
                box(tris, {xq, y, zq}, axisY, axisZ, len, Part::accessory, 1.4, 1.1);
            }
            // Three shafts side by side in z, at -0.35, 0 and 0.35 from the quiver's centre.
            for (int j = 0; j < 3; ++j) {
                const double zj = front(2) + T2 + (j - 1) * 0.35;
                segment({xq, 7.2, zj}, {xq, -12.5, zj}, Part::cable, 0.12);
            }
            break;
        }
        }
    }

    void markers()
    {
        // The markers depend on one another: no peep height means nothing is drawn, and without a
        // sight radius only the peep appears, since the pin is placed from it.
        if (!spec.showMeasurements || !spec.peepHeightIn || *spec.peepHeightIn <= 0)
            return;
        const Vec3 pp{0, 0.9 + *spec.peepHeightIn, B};
        octahedron(tris, pp, Part::peep, 0.22);
        if (!spec.sightRadiusIn || *spec.sightRadiusIn <= 0)
            return;
        // The pin sits at peep height, one sight radius in front of the string plane, so the
        // dimension line between them shows that radius.
        const Vec3 pn{0, pp.y, B - *spec.sightRadiusIn};
        octahedron(tris, pn, Part::pin, 0.2);
        segment(pp, pn, Part::dimension, 0.05);
        segment(pn, {0, pp.y - 1.6, pn.z}, Part::pin, 0.08);
    }

    // Held by reference, so the spec has to outlive the assembly.
    const BowSpec &spec;
    // Members are initialised in the order declared here: A must precede m, Yz and s, D must
    // precede W and T, and tr must precede s.
    const double A, B, R, H, m, Yz;
    const RiserDesign D;
    const double W, T;
    const TracedRiser *const tr;
    // Scale from tracing units to inches, chosen so that the traced axle distance becomes A; 1
    // without a tracing.
    const double s;
    const Vec3 N;
    std::vector<PathPoint> spinePath;
    TriList tris;
    SegmentList segments;
    TriList topCam, bottomCam;
    Vec3 ct, cb;
};

} // namespace

BowMesh buildBow(const BowSpec &spec)
{
    return Assembly(spec).build();
}

} // namespace bow3d

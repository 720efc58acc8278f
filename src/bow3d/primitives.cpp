/*
 * Appends the triangles of simple solids and cams to a caller's list, and reads two kinds of
 * measurement back from traced samples and finished cam triangles. Most solids are rings of points
 * that loft joins into walls; camWheel assembles a generic cam from them, while buildCamPlate
 * makes one from silhouette rows. The builders only append and share no state, so pieces may be
 * added in any order. stringLeavesCam needs the cam's triangles to exist already.
 */
#include "bow3d/primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bow3d {

namespace {

constexpr double pi = std::numbers::pi;

void tri(TriList &tris, const Vec3 &p, const Vec3 &q, const Vec3 &r, Part part, bool smooth = true)
{
    tris.push_back(Tri{p, q, r, part, std::nullopt, smooth});
}

double theta(int i, int n)
{
    return 2 * pi * i / n;
}

} // namespace

// Joins each ring to the next with two triangles per edge, wrapping from the last point to the
// first, so a ring must not repeat its first point. All rings need the same point count, as the
// first of each pair sets the index range. closeEnds covers only points 0 to 3, so it suits
// four-cornered rings.
void loft(TriList &tris, const std::vector<Ring> &rings, Part part, bool closeEnds)
{
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        const Ring &ra = rings[r];
        const Ring &rb = rings[r + 1];
        const size_t n = ra.size();
        for (size_t j = 0; j < n; ++j) {
            const size_t k = (j + 1) % n;
            tri(tris, ra[j], rb[j], rb[k], part);
            tri(tris, ra[j], rb[k], ra[k], part);
        }
    }
    if (closeEnds && !rings.empty()) {
        const Ring &f = rings.front();
        const Ring &l = rings.back();
        tri(tris, f[0], f[2], f[1], part);
        tri(tris, f[0], f[3], f[2], part);
        tri(tris, l[0], l[1], l[2], part);
        tri(tris, l[0], l[2], l[3], part);
    }
}

// The axes are scaled by half the length and depth, so they must be unit vectors for true sizes.
// Width is always laid along axisX.
void box(TriList &tris, const Vec3 &c, const Vec3 &axis1, const Vec3 &axis2, double length, Part part,
         double width, double depth)
{
    const Vec3 h1 = axis1 * (length / 2);
    const Vec3 h2 = axis2 * (depth / 2);
    const Vec3 h3 = axisX * (width / 2);
    const Ring bottom{c - h1 + h2 + h3, c - h1 + h2 - h3, c - h1 - h2 - h3, c - h1 - h2 + h3};
    const Ring top{c + h1 + h2 + h3, c + h1 + h2 - h3, c + h1 - h2 - h3, c + h1 - h2 + h3};
    loft(tris, {bottom, top}, part, true);
}

void cylinder(TriList &tris, const Vec3 &c, Part part, double r, double len, int n)
{
    Ring lo, hi;
    lo.reserve(n);
    hi.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = theta(i, n);
        lo.emplace_back(c.x - len / 2, c.y + r * std::cos(t), c.z + r * std::sin(t));
        hi.emplace_back(c.x + len / 2, c.y + r * std::cos(t), c.z + r * std::sin(t));
    }
    loft(tris, {lo, hi}, part);
    const Vec3 half{len / 2, 0, 0};
    // The ends are fans around the centre, because loft's own end caps handle just four points.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        tri(tris, c - half, lo[j], lo[i], part);
        tri(tris, c + half, hi[i], hi[j], part);
    }
}

void cylinderZ(TriList &tris, const Vec3 &c, double r, double len)
{
    auto circle = [&](double dz) {
        Ring ring;
        for (int i = 0; i < 16; ++i)
            ring.emplace_back(c.x + r * std::cos(theta(i, 16)), c.y + r * std::sin(theta(i, 16)), c.z + dz);
        return ring;
    };
    const Ring lo = circle(-len / 2);
    const Ring hi = circle(len / 2);
    loft(tris, {hi, lo}, Part::accessory);
    for (int i = 0; i < 16; ++i) {
        const int j = (i + 1) % 16;
        tri(tris, {c.x, c.y, c.z - len / 2}, lo[i], lo[j], Part::accessory);
        tri(tris, {c.x, c.y, c.z + len / 2}, hi[j], hi[i], Part::accessory);
    }
}

void ringZ(TriList &tris, const Vec3 &c, Part part, double ro, double ri, double depth)
{
    auto circle = [&](double rho, double dz) {
        Ring ring;
        for (int i = 0; i < 28; ++i)
            ring.emplace_back(c.x + rho * std::cos(theta(i, 28)), c.y + rho * std::sin(theta(i, 28)), c.z + dz);
        return ring;
    };
    const Ring ol = circle(ro, -depth / 2), oh = circle(ro, depth / 2);
    const Ring il = circle(ri, -depth / 2), ih = circle(ri, depth / 2);
    // Outer wall, inner wall, then the two flat faces. The ring order within each pair sets which
    // way that surface faces.
    loft(tris, {oh, ol}, part);
    loft(tris, {il, ih}, part);
    loft(tris, {ol, il}, part);
    loft(tris, {ih, oh}, part);
}

void lobedRing(TriList &tris, const Vec3 &c, double ro, double ri, double w, double phase)
{
    // The radius peaks at the phase angle with 1 + 0.2 + 0.07 = 1.27 times rho and is 1 - 0.2 +
    // 0.07 = 0.87 times rho opposite it.
    auto lobe = [phase](double rho, double t) {
        return rho * (1 + 0.2 * std::cos(t - phase) + 0.07 * std::cos(2 * (t - phase)));
    };
    auto circle = [&](double rho, double dx) {
        Ring ring;
        for (int i = 0; i < 48; ++i) {
            const double t = theta(i, 48);
            ring.emplace_back(c.x + dx, c.y + std::cos(t) * lobe(rho, t), c.z + std::sin(t) * lobe(rho, t));
        }
        return ring;
    };
    const Ring ol = circle(ro, -w / 2), oh = circle(ro, w / 2);
    const Ring il = circle(ri, -w / 2), ih = circle(ri, w / 2);
    loft(tris, {ol, oh}, Part::cam);
    loft(tris, {ih, il}, Part::cam);
    loft(tris, {il, ol}, Part::cam);
    loft(tris, {oh, ih}, Part::cam);
}

void octahedron(TriList &tris, const Vec3 &c, Part part, double r)
{
    const Vec3 px = c + Vec3{r, 0, 0}, nx = c - Vec3{r, 0, 0};
    const Vec3 pz = c + Vec3{0, 0, r}, nz = c - Vec3{0, 0, r};
    const Vec3 top = c + Vec3{0, r, 0}, bottom = c - Vec3{0, r, 0};
    // Walks once round the equator; the bottom triangles swap f and g so that both halves face the
    // same way.
    const std::pair<Vec3, Vec3> equator[] = {{px, pz}, {pz, nx}, {nx, nz}, {nz, px}};
    for (const auto &[f, g] : equator) {
        tri(tris, top, f, g, part);
        tri(tris, bottom, g, f, part);
    }
}

void camWheel(TriList &tris, const Vec3 &c, int n, bool top, double r, double w, double rim)
{
    // Angles run from +y toward +z, so pi - 1 makes the bottom cam's lobe the mirror image of the
    // top one in y.
    const double phi = top ? 1.0 : pi - 1;
    const double ro = 0.92 * r;
    // Must stay the same formula as in lobedRing, or the peg, spokes and accent would no longer
    // follow the rim's outline.
    auto lobe = [phi](double t) { return 1 + 0.2 * std::cos(t - phi) + 0.07 * std::cos(2 * (t - phi)); };
    lobedRing(tris, c, ro, ro - rim, w, phi);
    lobedRing(tris, c + Vec3{-w / 2 - 0.16, 0, 0}, 0.72 * ro, 0.72 * ro - 0.25, 0.28, phi);
    cylinder(tris, c, Part::cam, 0.3 * r, w + 0.08, 16);
    cylinder(tris, c, Part::cam, 0.2, 1.9, 10);
    const double tp = phi + 1.4;
    cylinder(tris,
             c + Vec3{w / 2 + 0.2, 0.62 * ro * lobe(tp) * std::cos(tp), 0.62 * ro * lobe(tp) * std::sin(tp)},
             Part::limb, 0.16, 0.5, 8);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * pi * i / n + 0.4;
        const double rho = ro * lobe(t) - rim;
        // Each spoke starts at the hub's radius and ends one rim width inside the lobed outline,
        // hence the midpoint and length below.
        const double h = 0.3 * r;
        const Vec3 radial{0, std::cos(t), std::sin(t)};
        box(tris, c + radial * ((rho + h) / 2), radial, axisX, rho - h, Part::cam, 0.8 * w, 0.16);
    }
    // Lifted 0.03 off the rim's side face so the two do not share a plane. Each accent triangle is
    // added in both windings to face both ways.
    const Vec3 a0 = c + Vec3{w / 2 + 0.03, 0, 0};
    auto pt = [&](double t) { return a0 + Vec3{0, std::cos(t), std::sin(t)} * (0.8 * ro * lobe(t)); };
    for (int i = 0; i < 8; ++i) {
        const double ta = phi - 0.9 + 1.8 * i / 8;
        const double tb = phi - 0.9 + 1.8 * (i + 1) / 8;
        tri(tris, a0, pt(tb), pt(ta), Part::accent);
        tri(tris, a0, pt(ta), pt(tb), Part::accent);
    }
}

// Scales the silhouette by s and moves it to c in y and z; c.x is not used, so the plate is
// centred on x = 0. Fewer than two rows add nothing.
void buildCamPlate(TriList &tris, const std::vector<ProfileRow> &source, const Vec3 &c, double s)
{
    using Span = std::pair<double, double>;
    struct Row
    {
        double y;
        std::vector<Span> spans;
    };
    std::vector<Row> rows;
    rows.reserve(source.size());
    for (const ProfileRow &r : source) {
        Row row{r.y * s + c.y, {}};
        for (const auto &[lo, hi] : r.spans)
            row.spans.emplace_back(lo * s + c.z, hi * s + c.z);
        rows.push_back(std::move(row));
    }
    // The slabs and caps below take the first row of a pair as the lower one, whatever order the
    // source has.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.y < b.y; });
    if (rows.size() < 2)
        return;
    const double t = 0.275;
    auto quad = [&](const Vec3 &p1, const Vec3 &p2, const Vec3 &p3, const Vec3 &p4, bool smooth = false) {
        tri(tris, p1, p2, p3, Part::cam, smooth);
        tri(tris, p1, p3, p4, Part::cam, smooth);
    };
    auto slab = [&](double y1, const Span &a, double y2, const Span &b) {
        quad({t, y1, a.first}, {t, y1, a.second}, {t, y2, b.second}, {t, y2, b.first});
        quad({-t, y1, a.second}, {-t, y1, a.first}, {-t, y2, b.first}, {-t, y2, b.second});
        quad({-t, y1, a.first}, {t, y1, a.first}, {t, y2, b.first}, {-t, y2, b.first}, true);
        quad({t, y1, a.second}, {-t, y1, a.second}, {-t, y2, b.second}, {t, y2, b.second}, true);
    };
    auto cap = [&](double y, const Span &span, bool up) {
        const Vec3 k1{-t, y, span.first}, k2{t, y, span.first}, k3{t, y, span.second}, k4{-t, y, span.second};
        if (up)
            quad(k1, k4, k3, k2);
        else
            quad(k1, k2, k3, k4);
    };
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        const Row &a = rows[r];
        const Row &b = rows[r + 1];
        struct Candidate
        {
            size_t i, j;
            double overlap;
        };
        std::vector<Candidate> candidates;
        for (size_t i = 0; i < a.spans.size(); ++i) {
            for (size_t j = 0; j < b.spans.size(); ++j) {
                const double overlap = std::min(a.spans[i].second, b.spans[j].second)
                    - std::max(a.spans[i].first, b.spans[j].first);
                if (overlap > 0)
                    candidates.push_back({i, j, overlap});
            }
        }
        // Pairs spans one to one, largest overlap first. With [0, 4] below [0, 1] and [1.5, 4],
        // the overlaps are 1 and 2.5, so the second span joins the lower one and the first is left
        // over. Spans that merely touch are never paired.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate &x, const Candidate &y) { return x.overlap > y.overlap; });
        std::vector<bool> usedA(a.spans.size()), usedB(b.spans.size());
        for (const Candidate &cand : candidates) {
            if (usedA[cand.i] || usedB[cand.j])
                continue;
            usedA[cand.i] = usedB[cand.j] = true;
            slab(a.y, a.spans[cand.i], b.y, b.spans[cand.j]);
        }
        for (size_t i = 0; i < a.spans.size(); ++i) {
            // A span with no partner above goes straight up to the next row and is closed there.
            if (!usedA[i]) {
                slab(a.y, a.spans[i], b.y, a.spans[i]);
                cap(b.y, a.spans[i], true);
            }
        }
        for (size_t j = 0; j < b.spans.size(); ++j) {
            // A span with no partner below starts at the lower row with its own width, closed
            // underneath.
            if (!usedB[j]) {
                slab(a.y, b.spans[j], b.y, b.spans[j]);
                cap(a.y, b.spans[j], false);
            }
        }
    }
    for (const Span &span : rows.front().spans)
        cap(rows.front().y, span, false);
    for (const Span &span : rows.back().spans)
        cap(rows.back().y, span, true);
}

// Fits a half-sine bow to the limb running from p along dir. Each sample's midpoint is split into
// a distance along dir and an offset along bend; dividing the offset by sin(pi * u) gives the sag
// at mid-length. An offset of 0.2 at u = 0.25 means 0.2 / 0.707 = 0.28. dir must be a unit vector
// and length non-zero.
LimbShape limbShape(const std::vector<std::array<double, 3>> &samples, const Vec3 &p, const Vec3 &dir,
                    const Vec3 &bend, double s, double length)
{
    std::vector<double> sags, thicks;
    for (const auto &[z, y1, y2] : samples) {
        const double py = (y1 + y2) / 2 * s - p.y;
        const double pz = z * s - p.z;
        const double px = -p.x;
        const double w = px * dir.x + py * dir.y + pz * dir.z;
        const double u = w / length;
        // Near the ends the sine approaches zero and would magnify small tracing errors, so just
        // the middle half counts.
        if (u < 0.25 || u > 0.75)
            continue;
        sags.push_back(((px - w * dir.x) * bend.x + (py - w * dir.y) * bend.y + (pz - w * dir.z) * bend.z)
                       / std::sin(pi * u));
        thicks.push_back((y2 - y1) / 2 * s * 0.85);
    }
    if (sags.size() < 3)
        return {};
    // Medians keep a few stray samples from shifting the result. The lists are sorted separately,
    // so the two values may come from different samples.
    std::sort(sags.begin(), sags.end());
    std::sort(thicks.begin(), thicks.end());
    return {std::clamp(thicks[thicks.size() / 2], 0.12, 0.28), std::clamp(sags[sags.size() / 2], -0.1, 0.4)};
}

// Finds where a straight string from n touches the cam: the corner with the greatest z gain per
// inch of y, so no other considered corner lies beyond the line on the string side. A d of 1
// searches above n, -1 below. The result is moved to x = 0.
std::optional<Vec3> stringLeavesCam(const TriList *camTris, const Vec3 &n, double d)
{
    if (!camTris)
        return std::nullopt;
    std::optional<Vec3> best;
    double bestSlope = 0;
    for (const Tri &t : *camTris) {
        for (const Vec3 *corner : {&t.a, &t.b, &t.c}) {
            const double dy = (corner->y - n.y) * d;
            // Skips corners behind n or nearly level with it, where dividing by dy would give a
            // meaningless slope.
            if (dy < 0.5)
                continue;
            const double slope = (corner->z - n.z) / dy;
            if (!best || slope > bestSlope) {
                best = *corner;
                bestSlope = slope;
            }
        }
    }
    if (!best)
        return std::nullopt;
    return Vec3{0, best->y, best->z};
}

} // namespace bow3d

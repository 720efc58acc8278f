/*
 * Turns a list of 3D triangles into a shaded picture in software, and finds which part lies under
 * a screen point. Painting projects the corners, colours them from smoothed normals and two
 * lights, sorts the triangles far to near and fills them into an image in that order, so nearer
 * ones cover farther ones without a depth buffer. Picking repeats the same projection and
 * near-depth test, so it must be given the view values of the painted frame. The smoothed normals
 * sit in one static cache without a lock, so painting and normal lookups must stay on one thread
 * at a time.
 */
#include "bow3d/render/mesh_renderer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Both lights are fixed relative to the viewer, not the model, because normals are rotated into
// view space before they are compared with them. This one comes from the upper left in front, the
// other from the right and behind.
const Vec3 keyLight = Vec3{-0.4, 0.8, 0.9}.normalized();
const Vec3 fillLight = Vec3{0.6, 0.2, -0.7}.normalized();
constexpr Argb selectionTint = 0xFFFFC94D;

// Geometry at or behind this depth (times the model size) is not drawn.
constexpr double nearPlane = 0.05;

// Zero, negative and NaN scales all fail the comparison and become 1, which keeps the eye at a
// positive distance from the origin.
double usableScale(double scale)
{
    return scale > 0 ? scale : 1;
}

// Integer coordinates make equality exact, so corners that differ by rounding noise can share one
// map entry.
struct GridKey
{
    qint64 x, y, z;
    bool operator==(const GridKey &) const = default;
};

// A different factor per axis keeps points with swapped coordinates, such as (1, 2, 3) and (3, 2,
// 1), from cancelling to the same hash. A collision costs time but not correctness, since equality
// is still checked.
struct GridKeyHash
{
    size_t operator()(const GridKey &k) const
    {
        return size_t(k.x * 73856093) ^ size_t(k.y * 19349663) ^ size_t(k.z * 83492791);
    }
};

// Rounds to hundredths, so 1.234 becomes 123. Cells have hard borders: 0.0049 falls in cell 0 and
// 0.0051 in cell 1, although the two are almost equal.
GridKey gridKey(const Vec3 &v)
{
    return {std::llround(v.x * 100), std::llround(v.y * 100), std::llround(v.z * 100)};
}

// The corner order decides which way the normal points: it faces the side from which a, b, c run
// counter-clockwise. Reversed winding would light a face from the wrong side.
Vec3 faceNormal(const Tri &t)
{
    return (t.b - t.a).cross(t.c - t.a).normalized();
}

// Mixes the four channels separately, alpha included. Keep f within 0 to 1, because a result
// outside a byte would spill into the neighbouring channel. For example, 136 moved toward 255 with
// f = 0.65 gives 213.
Argb blend(Argb from, Argb to, double f)
{
    auto channel = [&](int shift) {
        const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        return Argb(std::lround(a + (b - a) * f)) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

} // namespace

ViewRotation::ViewRotation(double pitch, double yaw)
    : _cosYaw(std::cos(yaw)), _sinYaw(std::sin(yaw)), _cosPitch(std::cos(pitch)), _sinPitch(std::sin(pitch))
{
}

// Yaw has to come first, since pitch then tilts about the viewer's horizontal axis; t is the depth
// after yaw alone. With a yaw of 90 degrees and no pitch, (1, 0, 0) ends at z = -1, away from the
// eye.
Vec3 ViewRotation::operator()(const Vec3 &v) const
{
    const double x = v.x * _cosYaw + v.z * _sinYaw;
    const double t = -v.x * _sinYaw + v.z * _cosYaw;
    return {x, v.y * _cosPitch - t * _sinPitch, v.y * _sinPitch + t * _cosPitch};
}

Vec3 rotateForView(const Vec3 &v, double pitch, double yaw)
{
    return ViewRotation(pitch, yaw)(v);
}

// Perspective division by the distance from the eye, sized by the shorter canvas side. With scale
// 30, zoom 1 and a 400 x 400 canvas, s is 620, and an unturned point (0, 15, 0) has depth 60 and
// lands at y = 200 - 155 = 45. A depth of zero or less gives no usable point, hence the near-depth
// tests in drawing and picking.
ProjectedPoint projectPoint(const Vec3 &p, const QSizeF &size, double scale, const ViewRotation &view, double zoom)
{
    const double s = std::min(size.width(), size.height()) * 1.55 * zoom;
    const Vec3 r = view(p);
    const double depth = 2 * scale - r.z;
    return {depth, QPointF(size.width() / 2 + r.x * s / depth, size.height() / 2 - r.y * s / depth)};
}

// Works out the sines and cosines on each call, so loops over many points should build one
// ViewRotation and use the other overload.
ProjectedPoint projectPoint(const Vec3 &p, const QSizeF &size, double scale, double pitch, double yaw, double zoom)
{
    return projectPoint(p, size, scale, ViewRotation(pitch, yaw), zoom);
}

// Works in two passes: the first adds up face normals per grid cell, the second reads the sums
// back for each corner. A null list gives an empty result that is not cached.
std::shared_ptr<const CornerNormals> smoothNormals(const std::shared_ptr<const TriList> &tris)
{
    struct Entry
    {
        // Weak, so that the cache does not keep a mesh alive after its last owner lets go.
        std::weak_ptr<const TriList> list;
        std::shared_ptr<const CornerNormals> normals;
    };
    static std::unordered_map<const TriList *, Entry> cache;
    if (!tris)
        return std::make_shared<const CornerNormals>();
    const auto found = cache.find(tris.get());
    // The address alone is not proof of identity: a new list may be allocated where a freed one
    // stood. Locking the weak pointer and comparing tells them apart.
    if (found != cache.end() && found->second.list.lock() == tris)
        return found->second.normals;

    std::unordered_map<GridKey, Vec3, GridKeyHash> sums;
    sums.reserve(tris->size() * 2);
    std::vector<Vec3> faces;
    faces.reserve(tris->size());
    for (const Tri &t : *tris) {
        const Vec3 n = faceNormal(t);
        faces.push_back(n);
        // Flat triangles add nothing to the sums, so they do not bend the shading of smooth
        // neighbours. Unit normals are added, so a small face weighs as much as a large one.
        if (t.smooth) {
            for (const Vec3 *corner : {&t.a, &t.b, &t.c}) {
                Vec3 &sum = sums[gridKey(*corner)];
                sum = sum + n;
            }
        }
    }
    auto normals = std::make_shared<CornerNormals>();
    normals->reserve(tris->size());
    for (size_t i = 0; i < tris->size(); ++i) {
        const Tri &t = (*tris)[i];
        const Vec3 n = faces[i];
        if (!t.smooth) {
            normals->push_back({n, n, n});
            continue;
        }
        std::array<Vec3, 3> corners;
        const Vec3 *points[] = {&t.a, &t.b, &t.c};
        for (int j = 0; j < 3; ++j) {
            const auto it = sums.find(gridKey(*points[j]));
            const Vec3 m = (it == sums.end() ? n : it->second).normalized();
            // The limit compares the face with the averaged normal, not with its neighbour. Two
            // single faces at a right angle are each 45 degrees from their average, a dot product
            // of 0.71, and so are still smoothed.
            corners[j] = m.dot(n) > 0.57 ? m : n;
        }
        normals->push_back(corners);
    }
    // Dead entries are swept on a miss, when a new list has just been processed, so a hit costs no
    // more than a lookup.
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.list.expired())
            it = cache.erase(it);
        else
            ++it;
    }
    cache[tris.get()] = Entry{tris, normals};
    return normals;
}

// Writes opaque pixels straight over what is there, so the caller's order decides what stays
// visible. The image must have 32 bits per pixel, because its rows are addressed as quint32.
void rasterizeTriangles(QImage &image, const std::vector<ScreenTri> &triangles, double pixelScale)
{
    const int width = image.width(), height = image.height();
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    for (const ScreenTri &t : triangles) {
        const double ax = t.a.x() * pixelScale, ay = t.a.y() * pixelScale;
        const double bx = t.b.x() * pixelScale, by = t.b.y() * pixelScale;
        const double cx = t.c.x() * pixelScale, cy = t.c.y() * pixelScale;
        // Twice the signed area; the sign follows the winding. Dividing the edge functions by it
        // later makes the weights positive inside for either winding.
        const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        // Phrased as a negation so that a NaN area is skipped too, along with slivers that would
        // make the division below blow up.
        if (!(std::abs(area) > 1e-9) || !std::isfinite(area))
            continue;
        // Clamped in floating point first: a corner far off the canvas must not overflow an int.
        auto pixel = [](double v, int limit) { return int(std::clamp(v, -1.0, double(limit))); };
        // The box is cut to the image. A triangle wholly to the left ends with x1 = -1 and one
        // wholly to the right starts at x0 = width, so both come out empty and are skipped.
        const int x0 = std::max(0, pixel(std::floor(std::min({ax, bx, cx})), width));
        const int x1 = std::min(width - 1, pixel(std::ceil(std::max({ax, bx, cx})), width));
        const int y0 = std::max(0, pixel(std::floor(std::min({ay, by, cy})), height));
        const int y1 = std::min(height - 1, pixel(std::ceil(std::max({ay, by, cy})), height));
        if (x0 > x1 || y0 > y1)
            continue;
        // Edge functions normalised by the area: each is a corner's weight.
        const double inv = 1.0 / area;
        // w0 weighs corner a (edge b-c), w1 corner b (edge c-a), w2 corner c (edge a-b).
        const double w0dx = -(cy - by) * inv, w0dy = (cx - bx) * inv;
        const double w1dx = -(ay - cy) * inv, w1dy = (ax - cx) * inv;
        const double w2dx = -(by - ay) * inv, w2dy = (bx - ax) * inv;
        // Weights are computed once at the centre of the box's first pixel and then stepped by
        // addition. For corners (0,0), (4,0), (0,4), w1 starts at 0.125 and grows by 0.25 per
        // pixel to the right.
        const double px = x0 + 0.5, py = y0 + 0.5;
        double r0 = ((cx - bx) * (py - by) - (cy - by) * (px - bx)) * inv;
        double r1 = ((ax - cx) * (py - cy) - (ay - cy) * (px - cx)) * inv;
        double r2 = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) * inv;
        float ch[3][3];
        for (int k = 0; k < 3; ++k) {
            ch[k][0] = float((t.colors[k] >> 16) & 0xFF);
            ch[k][1] = float((t.colors[k] >> 8) & 0xFF);
            ch[k][2] = float(t.colors[k] & 0xFF);
        }
        // Slightly below zero, so rounding in the repeated additions does not open gaps along an
        // edge shared by two triangles. A pixel on that edge may be written twice, which is
        // harmless with opaque colour.
        constexpr double eps = -1e-9;
        for (int y = y0; y <= y1; ++y) {
            double w0 = r0, w1 = r1, w2 = r2;
            quint32 *line = bits + y * stride;
            for (int x = x0; x <= x1; ++x) {
                if (w0 >= eps && w1 >= eps && w2 >= eps) {
                    const float f0 = float(w0), f1 = float(w1), f2 = float(w2);
                    auto mix = [&](int c) {
                        // The added half turns the truncating cast into rounding; the clamp
                        // catches weights just outside 0 to 1.
                        const float v = f0 * ch[0][c] + f1 * ch[1][c] + f2 * ch[2][c] + 0.5f;
                        return quint32(std::clamp(v, 0.0f, 255.0f));
                    };
                    line[x] = 0xFF000000u | mix(0) << 16 | mix(1) << 8 | mix(2);
                }
                w0 += w0dx;
                w1 += w1dx;
                w2 += w2dx;
            }
            r0 += w0dy;
            r1 += w1dy;
            r2 += w2dy;
        }
    }
}

// Shares the mesh's lists but copies the colours into a new object. Two painters from separate
// calls therefore hold different colour pointers, and shouldRepaint reports a change even for
// equal colours.
MeshPainter MeshPainter::forBow(const BowMesh &mesh, const PartColors &colors, double yaw, double pitch)
{
    MeshPainter p;
    p.tris = mesh.tris;
    p.segments = mesh.segments;
    p.colors = std::make_shared<const PartColors>(colors);
    p.scale = mesh.spec.ataIn;
    p.yaw = yaw;
    p.pitch = pitch;
    return p;
}

// Drops the incoming alpha and returns an opaque colour. Channels are rounded and clamped, so k =
// 0.32 turns 136 into 44, and a k above 1 saturates at 255.
Argb MeshPainter::shade(Argb color, double k)
{
    auto channel = [k](Argb v) { return Argb(std::clamp<double>(std::round(double(v) * k), 0, 255)); };
    return 0xFF000000u | channel((color >> 16) & 0xFF) << 16 | channel((color >> 8) & 0xFF) << 8
        | channel(color & 0xFF);
}

std::vector<ScreenTri> MeshPainter::screenTriangles(const QSizeF &size) const
{
    const double sc = usableScale(scale);
    const double near = nearPlane * sc;
    const double s = std::min(size.width(), size.height()) * 1.55 * zoom;
    const ViewRotation view(pitch, yaw);
    std::vector<ScreenTri> out;
    // A part without an entry in the colour table, or a painter without a table, falls back to the
    // given colour.
    auto colourOf = [this](Part part, Argb fallback) {
        if (!colors)
            return fallback;
        return (*colors)[size_t(part)].value_or(fallback);
    };
    if (tris) {
        const std::shared_ptr<const CornerNormals> normals = smoothNormals(tris);
        out.reserve(tris->size() + (segments ? segments->size() * 2 : 0));
        for (size_t i = 0; i < tris->size(); ++i) {
            const Tri &t = (*tris)[i];
            const ProjectedPoint pa = projectPoint(t.a, size, sc, view, zoom);
            const ProjectedPoint pb = projectPoint(t.b, size, sc, view, zoom);
            const ProjectedPoint pc = projectPoint(t.c, size, sc, view, zoom);
            // A triangle with even one corner too near is dropped whole rather than clipped, since
            // that corner has no usable projection.
            if (pa.depth <= near || pb.depth <= near || pc.depth <= near)
                continue;
            const Argb base = colourOf(t.part, 0xFF888888);
            ScreenTri st{pa.point, pb.point, pc.point, (pa.depth + pb.depth + pc.depth) / 3, {}};
            for (int j = 0; j < 3; ++j) {
                // Colours stored on the triangle win over the part colour; the selection tint is
                // then mixed over either.
                Argb c = t.colors ? (*t.colors)[j] : base;
                if (selectedPart && t.part == *selectedPart)
                    c = blend(c, selectionTint, 0.65);
                const Vec3 m = view((*normals)[i][j]);
                // The 0.32 is ambient light, so faces turned away from both lights stay visible. A
                // face straight toward the key light gets 0.90, as the fill light lies more than
                // 90 degrees from it and adds nothing.
                const double k = 0.32 + 0.58 * std::max(0.0, m.dot(keyLight)) + 0.18 * std::max(0.0, m.dot(fillLight));
                st.colors[j] = shade(c, k);
            }
            out.push_back(st);
        }
    }
    if (segments) {
        for (const Segment &seg : *segments) {
            const ProjectedPoint pa = projectPoint(seg.from, size, sc, view, zoom);
            const ProjectedPoint pb = projectPoint(seg.to, size, sc, view, zoom);
            if (pa.depth <= near || pb.depth <= near)
                continue;
            const QPointF d = pb.point - pa.point;
            const double len = std::hypot(d.x(), d.y());
            // A segment seen end-on shrinks to a point and has no direction to build a ribbon
            // from; dividing by its length would give NaN.
            if (len == 0)
                continue;
            // The width shrinks with distance but stops at 1.2 pixels, so thin strings do not
            // vanish when the bow is small.
            const double w = std::max(1.2, s * seg.radius / ((pa.depth + pb.depth) / 2));
            const QPointF o = QPointF(-d.y() / len, d.x() / len) * (w / 2);
            const Argb c = colourOf(seg.part, 0xFFDDDDDD) | 0xFF000000u;
            // Moved slightly toward the eye, so a ribbon lying on a surface is sorted after it and
            // drawn on top.
            const double depth = (pa.depth + pb.depth) / 2 - 0.05;
            const QPointF q1 = pa.point + o, q2 = pb.point + o, q3 = pb.point - o, q4 = pa.point - o;
            out.push_back({q1, q2, q3, depth, {c, c, c}});
            out.push_back({q1, q3, q4, depth, {c, c, c}});
        }
    }
    // Sorted by mean depth, largest first, as rasterizeTriangles relies on the order. Triangles of
    // equal depth may come out in either order.
    std::sort(out.begin(), out.end(), [](const ScreenTri &a, const ScreenTri &b) { return a.depth > b.depth; });
    return out;
}

void MeshPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const std::vector<ScreenTri> triangles = screenTriangles(size);
    if (!triangles.empty()) {
        const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // Sized in device pixels for sharp edges: a 300 x 200 canvas at ratio 1.5 gets a 450 x 300
        // image. An empty size yields a null image, which is skipped.
        QImage image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                     QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull()) {
            // A new QImage holds undefined pixels, so it is cleared before filling; what no
            // triangle covers then lets the background through.
            image.fill(Qt::transparent);
            rasterizeTriangles(image, triangles, dpr);
            // Tells the painter that the image is already in device pixels; without it the picture
            // would be drawn too large on a scaled display.
            image.setDevicePixelRatio(dpr);
            painter.drawImage(QPointF(0, 0), image);
        }
    }
    // Runs last so it lies over the mesh, and runs even when there are no triangles. Its project
    // function uses this frame's view, so its marks line up with the model.
    if (overlay) {
        const double sc = usableScale(scale);
        const ViewRotation view(pitch, yaw);
        const auto project = [&](const Vec3 &p) { return projectPoint(p, size, sc, view, zoom).point; };
        overlay(painter, size, project);
    }
}

// Lists and colours are compared by pointer, so changing a list in place goes unnoticed; hand over
// a new object instead.
bool MeshPainter::shouldRepaint(const MeshPainter &old) const
{
    auto differs = [](double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; };
    return tris != old.tris || segments != old.segments || differs(yaw, old.yaw) || differs(pitch, old.pitch)
        || differs(zoom, old.zoom) || colors != old.colors || selectedPart != old.selectedPart;
}

// Each value tells on which side of one edge the point lies, and mixed signs mean outside. For
// (0,0), (4,0), (0,4), the point (1,1) gives 4, 8, 4 and is inside, while (5,1) gives a second
// value of -8 and is outside.
bool pointInTriangle(const QPointF &p, const QPointF &a, const QPointF &b, const QPointF &c)
{
    const double e1 = (p.x() - b.x()) * (a.y() - b.y()) - (a.x() - b.x()) * (p.y() - b.y());
    const double e2 = (p.x() - c.x()) * (b.y() - c.y()) - (b.x() - c.x()) * (p.y() - c.y());
    const double e3 = (p.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (p.y() - a.y());
    const bool negative = e1 < 0 || e2 < 0 || e3 < 0;
    const bool positive = e1 > 0 || e2 > 0 || e3 > 0;
    return !(negative && positive);
}

std::optional<Part> pickPart(const QSizeF &size, const QPointF &point, const TriList &tris, double scale,
                             double pitch, double yaw, double zoom)
{
    const double sc = usableScale(scale);
    const double near = nearPlane * sc;
    const ViewRotation view(pitch, yaw);
    std::optional<Part> answer;
    double best = 0;
    for (const Tri &t : tris) {
        const ProjectedPoint pa = projectPoint(t.a, size, sc, view, zoom);
        const ProjectedPoint pb = projectPoint(t.b, size, sc, view, zoom);
        const ProjectedPoint pc = projectPoint(t.c, size, sc, view, zoom);
        if (pa.depth <= near || pb.depth <= near || pc.depth <= near)
            continue;
        if (!pointInTriangle(point, pa.point, pb.point, pc.point))
            continue;
        const double d = (pa.depth + pb.depth + pc.depth) / 3;
        // Uses the mean depth that screenTriangles sorts by, so the picked part matches the one
        // painted on top. On a tie the earlier triangle in the list stays.
        if (!answer || d < best) {
            answer = t.part;
            best = d;
        }
    }
    return answer;
}

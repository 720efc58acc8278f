#pragma once

#include "bow3d/bow_colors.h"
#include "bow3d/bow_types.h"

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPainter;

// The view turns the model by yaw about y, then tilts it by pitch about x; +z
// then points at the eye, which sits 2 x scale from the origin.
class ViewRotation
{
public:
    ViewRotation(double pitch, double yaw);
    Vec3 operator()(const Vec3 &v) const;

private:
    double _cosYaw, _sinYaw, _cosPitch, _sinPitch; // worked out once for all the points of a frame
};
Vec3 rotateForView(const Vec3 &v, double pitch, double yaw);

struct ProjectedPoint
{
    double depth = 0; // distance from the eye along the view axis
    QPointF point;    // canvas pixels, y down
};
ProjectedPoint projectPoint(const Vec3 &p, const QSizeF &size, double scale, const ViewRotation &view, double zoom);
ProjectedPoint projectPoint(const Vec3 &p, const QSizeF &size, double scale, double pitch, double yaw, double zoom);

// Per triangle, its three corner normals: smooth triangles average the unit face
// normals meeting at a corner (on a 0.01 in grid) unless the edge is sharper than
// about 55 degrees. Cached for as long as the triangle list lives.
using CornerNormals = std::vector<std::array<Vec3, 3>>;
std::shared_ptr<const CornerNormals> smoothNormals(const std::shared_ptr<const TriList> &tris);

// One triangle ready to fill: screen corners, depth and a colour per corner.
struct ScreenTri
{
    QPointF a, b, c;
    double depth = 0;
    std::array<Argb, 3> colors{};
};

// Fills the triangles in the given order into `image`, colours interpolated across
// each triangle from its corners (pixel centres at +0.5). Points are multiplied by
// `pixelScale` first.
void rasterizeTriangles(QImage &image, const std::vector<ScreenTri> &triangles, double pixelScale = 1.0);

using MeshOverlay = std::function<void(QPainter &painter, const QSizeF &size,
                                       const std::function<QPointF(const Vec3 &)> &project)>;

// Draws one frame of a mesh: shaded triangles and flat segment ribbons, far to near.
class MeshPainter
{
public:
    std::shared_ptr<const TriList> tris;
    std::shared_ptr<const SegmentList> segments;
    std::shared_ptr<const PartColors> colors;
    double scale = 1;
    double yaw = 0;
    double pitch = 0;
    double zoom = 1;
    MeshOverlay overlay;
    std::optional<Part> selectedPart;

    // A painter of a built bow in the given part colours, sized by its axle-to-axle length.
    static MeshPainter forBow(const BowMesh &mesh, const PartColors &colors, double yaw, double pitch);

    void paint(QPainter &painter, const QSizeF &size) const;
    // Everything paint fills, sorted far to near.
    std::vector<ScreenTri> screenTriangles(const QSizeF &size) const;
    bool shouldRepaint(const MeshPainter &old) const;
    static Argb shade(Argb color, double k);
};

// The part of the nearest triangle under a screen point, or none. Segments are not picked.
std::optional<Part> pickPart(const QSizeF &size, const QPointF &point, const TriList &tris, double scale,
                             double pitch, double yaw, double zoom);
// Inside or on an edge; either winding.
bool pointInTriangle(const QPointF &p, const QPointF &a, const QPointF &b, const QPointF &c);

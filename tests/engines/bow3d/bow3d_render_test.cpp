#include "bow3d/bow_colors.h"
#include "bow3d/bow_mesh_builder.h"
#include "bow3d/render/mesh_renderer.h"
#include "common/test_support.h"
#include "theme/app_theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr double yaw0 = 0.75;
constexpr double pitch0 = 0.18;

MeshPainter painterFor(const BowSpec &spec, std::optional<Part> selected = std::nullopt, double yaw = yaw0,
                       double pitch = pitch0)
{
    MeshPainter p = MeshPainter::forBow(*buildBowMesh(spec), bowColors(AppTheme::light().scheme(), spec), yaw, pitch);
    p.selectedPart = selected;
    return p;
}

QImage render(const MeshPainter &p, QSize size = {480, 640})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    p.paint(painter, QSizeF(size));
    painter.end();
    return image;
}

void save(const QImage &image, const QString &name)
{
    image.save(testArtifactDir() + QStringLiteral("/bow3d_") + name + QStringLiteral(".png"));
}

[[maybe_unused]] int channelGap(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

TEST(Bow3dRender, DefaultBowHasWhiteCornersAndAShadedRiserAtTheGrip)
{
    const BowSpec spec;
    const MeshPainter p = painterFor(spec);
    const QImage image = render(p);
    save(image, QStringLiteral("default_bow"));
    for (QPoint corner : {QPoint(0, 0), QPoint(479, 0), QPoint(0, 639), QPoint(479, 639)})
        EXPECT_EQ(image.pixel(corner), qRgb(255, 255, 255));
    // The riser's target-side face just above the grip.
    const QPointF grip = projectPoint({0, 1.5, -0.7}, QSizeF(480, 640), spec.ataIn, pitch0, yaw0, 1).point;
    const QRgb pixel = image.pixel(grip.toPoint());
    const Argb riser = 0xFF3A3D42;
    // Shaded between 0.32 and 0.90 of the riser colour.
    EXPECT_GE(qRed(pixel), int(qRed(riser) * 0.32) - 1);
    EXPECT_LE(qRed(pixel), int(std::ceil(qRed(riser) * 0.90)) + 1);
    EXPECT_LT(qRed(pixel), 80);
}

TEST(Bow3dRender, ProjectionOfKnownPoints)
{
    const QSizeF size(400, 300);
    // S = 300 x 1.55 = 465; the eye sits at 2 x scale.
    const ProjectedPoint origin = projectPoint({0, 0, 0}, size, 10, 0, 0, 1);
    EXPECT_DOUBLE_EQ(origin.depth, 20);
    EXPECT_EQ(origin.point, QPointF(200, 150));
    const ProjectedPoint up = projectPoint({0, 4, 0}, size, 10, 0, 0, 2);
    EXPECT_DOUBLE_EQ(up.point.y(), 150 - 4 * 930.0 / 20);
    const ProjectedPoint near = projectPoint({0, 0, 5}, size, 10, 0, 0, 1);
    EXPECT_LT(near.depth, origin.depth);
    // A quarter turn of yaw brings +x to the eye's axis.
    const Vec3 r = rotateForView({1, 0, 0}, 0, std::numbers::pi / 2);
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.z, -1, 1e-12);
    const Vec3 tilted = rotateForView({0, 0, 1}, std::numbers::pi / 2, 0);
    EXPECT_NEAR(tilted.y, -1, 1e-12);
    // Nearer things are drawn later.
    MeshPainter p;
    p.scale = 10;
    p.tris = std::make_shared<const TriList>(TriList{
        Tri{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, Part::riser, std::nullopt, true},
        Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Part::limb, std::nullopt, true},
    });
    const auto order = p.screenTriangles(size);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_GT(order[0].depth, order[1].depth);
}

TEST(Bow3dRender, SmoothingKeepsSharpEdges)
{
    auto cornerNormal = [](double angleDegrees) {
        // Two triangles sharing the edge along x at the origin, faces tilted apart.
        const double a = angleDegrees * std::numbers::pi / 180 / 2;
        const Vec3 n1{0, std::sin(a), std::cos(a)}, n2{0, -std::sin(a), std::cos(a)};
        const Vec3 d1 = Vec3{1, 0, 0}.cross(n1), d2 = n2.cross(Vec3{1, 0, 0});
        auto tris = std::make_shared<const TriList>(TriList{
            Tri{{0, 0, 0}, {1, 0, 0}, d1 * -1, Part::riser, std::nullopt, true},
            Tri{{0, 0, 0}, d2 * -1, {1, 0, 0}, Part::riser, std::nullopt, true},
        });
        const auto normals = smoothNormals(tris);
        const Vec3 face = ((*tris)[0].b - (*tris)[0].a).cross((*tris)[0].c - (*tris)[0].a).normalized();
        return (*normals)[0][0].dot(face);
    };
    EXPECT_NEAR(cornerNormal(90), std::cos(std::numbers::pi / 4), 1e-9); // averaged
    EXPECT_NEAR(cornerNormal(120), 1.0, 1e-9);                          // kept sharp

    auto list = std::make_shared<const TriList>(
        TriList{Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Part::riser, std::nullopt, false}});
    const auto first = smoothNormals(list);
    EXPECT_EQ(smoothNormals(list).get(), first.get());
    auto copy = std::make_shared<const TriList>(*list);
    EXPECT_NE(smoothNormals(copy).get(), first.get()); // by identity, not content
    EXPECT_EQ((*first)[0][1], Vec3(0, 0, 1));
}

TEST(Bow3dRender, GouraudTriangleInterpolatesItsCorners)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QPointF a(4.5, 4.5), b(58.5, 10.5), c(16.5, 58.5);
    const std::array<Argb, 3> colours{0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    rasterizeTriangles(image, {ScreenTri{a, b, c, 1, colours}});
    for (int k = 0; k < 3; ++k) {
        const QPointF corner = k == 0 ? a : k == 1 ? b : c;
        EXPECT_EQ(image.pixel(int(corner.x()), int(corner.y())), colours[k]) << k;
    }
    const QPointF centroid = (a + b + c) / 3;
    const QRgb mid = image.pixel(int(centroid.x()), int(centroid.y()));
    // The centroid pixel's centre lies close to the centroid: the mean colour, 85 each.
    EXPECT_LE(channelGap(mid, qRgb(85, 85, 85)), 2 + 2);
    EXPECT_EQ(image.pixel(60, 60), qRgb(255, 255, 255));

    // Corners far off the canvas or not numbers: clipped or skipped, never a crash.
    QImage small(8, 8, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::white);
    rasterizeTriangles(small, {ScreenTri{{-1e300, -1e300}, {1e300, 0}, {0, 1e300}, 1, colours},
                               ScreenTri{{std::nan(""), 0}, {4, 4}, {0, 4}, 1, colours}});
    EXPECT_EQ(small.pixel(4, 4), qRgb(255, 255, 255));
    rasterizeTriangles(small, {ScreenTri{{-1e9, -1e9}, {1e9, 0}, {0, 1e9}, 1, colours}});
    EXPECT_NE(small.pixel(4, 4), qRgb(255, 255, 255));
}

TEST(Bow3dRender, SelectionTintAndSegments)
{
    MeshPainter p;
    p.scale = 10;
    p.colors = std::make_shared<const PartColors>(PartColors{});
    p.tris = std::make_shared<const TriList>(TriList{
        Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Part::cam, std::array<Argb, 3>{0xFF000000, 0xFF000000, 0xFF000000}, false},
    });
    const QSizeF size(200, 200);
    const Argb plain = p.screenTriangles(size)[0].colors[0];
    p.selectedPart = Part::cam;
    const Argb tinted = p.screenTriangles(size)[0].colors[0];
    // 65% of the way to the amber, then shaded by the face's light.
    EXPECT_EQ(plain, 0xFF000000u);
    EXPECT_GT(qRed(tinted), 100);
    EXPECT_NEAR(double(qGreen(tinted)) / qRed(tinted), double(0xC9) / 0xFF, 0.02);

    // Segments: end-on ones are skipped, far thin ones are 1.2 px wide, never tinted.
    p.tris = std::make_shared<const TriList>();
    p.selectedPart = Part::string;
    p.segments = std::make_shared<const SegmentList>(SegmentList{
        Segment{{0, 0, -5}, {0, 0, 5}, Part::string, 0.5},     // along the view axis
        Segment{{-3, 0, -15}, {3, 0, -15}, Part::string, 0.001},
    });
    const auto ribbons = p.screenTriangles(size);
    ASSERT_EQ(ribbons.size(), 2u);
    EXPECT_NEAR(std::abs(ribbons[0].a.y() - ribbons[0].c.y()), 1.2, 1e-9);
    EXPECT_EQ(ribbons[0].colors[0], 0xFFDDDDDDu);
}

TEST(Bow3dRender, GeometryAtTheEyeIsSkipped)
{
    MeshPainter p;
    p.scale = 0; // counts as 1: the eye at z = 2
    p.tris = std::make_shared<const TriList>(TriList{
        Tri{{0, 0, 1.96}, {1, 0, 1.96}, {0, 1, 1.96}, Part::riser, std::nullopt, true},
        Tri{{0, 0, 1.9}, {1, 0, 1.9}, {0, 1, 1.9}, Part::limb, std::nullopt, true},
        Tri{{0, 0, 3}, {1, 0, 0}, {0, 1, 0}, Part::cam, std::nullopt, true},
    });
    p.segments = std::make_shared<const SegmentList>(SegmentList{Segment{{0, 0, 0}, {0.5, 0, 2.5}, Part::string, 0.1}});
    const auto drawn = p.screenTriangles(QSizeF(100, 100));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(pickPart(QSizeF(100, 100), QPointF(55, 45), *p.tris, 0, 0, 0, 1), Part::limb);

    // A long stabilizer turned toward the eye renders without a mirrored smear.
    BowSpec spec;
    spec.accessories = {{AccessoryKind::frontStabilizer, 90.0}};
    const QImage image = render(painterFor(spec, std::nullopt, std::numbers::pi, 0));
    save(image, QStringLiteral("stabilizer_at_eye"));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(Bow3dRender, PickingTakesTheNearestTriangle)
{
    const TriList tris{
        Tri{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, Part::riser, std::nullopt, true},
        Tri{{-1, -1, 1}, {0, 1, 1}, {1, -1, 1}, Part::cam, std::nullopt, true}, // nearer, facing away
    };
    const QSizeF size(100, 100);
    EXPECT_EQ(pickPart(size, {50, 50}, tris, 10, 0, 0, 1), Part::cam);
    EXPECT_EQ(pickPart(size, {1, 1}, tris, 10, 0, 0, 1), std::nullopt);
    EXPECT_TRUE(pointInTriangle({0, 0}, {0, 0}, {1, 0}, {0, 1}));      // a corner
    EXPECT_TRUE(pointInTriangle({0.5, 0}, {0, 0}, {0, 1}, {1, 0}));    // an edge, other winding
    EXPECT_FALSE(pointInTriangle({1, 1}, {0, 0}, {1, 0}, {0, 1}));
}

TEST(Bow3dRender, RendersOfTheBowsVariants)
{
    BowSpec traced;
    traced.make = QStringLiteral("PSE");
    traced.model = QStringLiteral("Nock On Carbon Levitate");
    save(render(painterFor(traced)), QStringLiteral("traced_riser"));

    BowSpec camo;
    camo.make = QStringLiteral("Bear");
    camo.finish = BowFinish{QStringLiteral("Camo"), {0xFF4B5320, 0xFF8B7D5B, 0xFF2F2A1E, 0xFF6B8E23}, 1.2,
                            FinishPattern::blotch};
    save(render(painterFor(camo, std::nullopt, 0.3, 0.1)), QStringLiteral("patterned_finish"));

    BowSpec striped;
    striped.stringColors = {0xFFD32F2F, 0xFF1B1B1D};
    striped.accessories = {{AccessoryKind::sight, std::nullopt}, {AccessoryKind::rest, std::nullopt},
                           {AccessoryKind::quiver, std::nullopt}, {AccessoryKind::rearStabilizer, 10.0}};
    save(render(painterFor(striped, std::nullopt, 1.2)), QStringLiteral("two_colour_string"));

    // The selected cams: a cam pixel takes the amber tint.
    const BowSpec plain;
    const QImage selected = render(painterFor(plain, Part::cam));
    save(selected, QStringLiteral("selected_cam"));
    const QImage unselected = render(painterFor(plain));
    const auto mesh = buildBowMesh(plain);
    const QPointF axle = projectPoint(mesh->topAxle() + Vec3{0.25, 0.9, 0}, QSizeF(480, 640), plain.ataIn, pitch0,
                                      yaw0, 1).point;
    const QRgb before = unselected.pixel(axle.toPoint()), after = selected.pixel(axle.toPoint());
    EXPECT_NEAR(qRed(before), qGreen(before), 12);       // grey cam
    EXPECT_GT(qRed(after) - qBlue(after), 40);            // amber
}

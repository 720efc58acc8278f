/*
 * Renders a default bow off screen and checks a few pixels. The spec is built into a mesh, handed
 * to MeshPainter with the light theme's part colours, and painted onto a white image. The test
 * then projects a known riser point with the same view settings and reads the pixel found there.
 */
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
    const auto mesh = buildBowMesh(spec);
    MeshPainter p;
    p.tris = mesh->tris;
    p.segments = mesh->segments;
    p.colors = std::make_shared<const PartColors>(bowColors(AppTheme::light().scheme(), spec));
    p.scale = spec.ataIn;
    p.yaw = yaw;
    p.pitch = pitch;
    p.selectedPart = selected;
    return p;
}

QImage render(const MeshPainter &p, QSize size = {480, 640})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The white fill is what the corner checks see, so they prove the bow leaves the image corners
    // unpainted.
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
    // Saved before the checks, so the picture is there to look at when one fails.
    save(image, QStringLiteral("default_bow"));
    for (QPoint corner : {QPoint(0, 0), QPoint(479, 0), QPoint(0, 639), QPoint(479, 639)})
        EXPECT_EQ(image.pixel(corner), qRgb(255, 255, 255));
    // The riser's target-side face just above the grip.
    const QPointF grip = projectPoint({0, 1.5, -0.7}, QSizeF(480, 640), spec.ataIn, pitch0, yaw0, 1).point;
    const QRgb pixel = image.pixel(grip.toPoint());
    // Red is 58, so the accepted range runs from 17 to 54, including one level of rounding slack.
    const Argb riser = 0xFF3A3D42;
    // Shaded between 0.32 and 0.90 of the riser colour.
    EXPECT_GE(qRed(pixel), int(qRed(riser) * 0.32) - 1);
    EXPECT_LE(qRed(pixel), int(std::ceil(qRed(riser) * 0.90)) + 1);
    EXPECT_LT(qRed(pixel), 80);
}

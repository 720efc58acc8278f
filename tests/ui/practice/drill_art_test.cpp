/*
 * Draws the archer figure and the guided scenes into images in memory and judges them by their
 * pixels, by the string hand the figure remembers and by the painter's repaint answer. drawPose()
 * gives the figure tests one canvas, foot point and default size, so two images differ just where
 * their poses do. The last test walks through the scene kinds in both themes and saves a picture
 * of each under the name from kindName().
 */
#include "common/test_support.h"
#include "features/practice/ui/art/archer_figure.h"
#include "features/practice/ui/art/guided_scene_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Pose points are fractions of size, measured from the anchor at (200, 380) with y upwards: (-0.3,
// 0.6) at size 300 lands on (110, 200). keep gets a copy after painting, so the caller can ask for
// lastStringHand(); null skips the copy.
QImage drawPose(const ArcherPose &pose, ArcherFigure *keep = nullptr, double size = 300)
{
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    ArcherFigure figure(ArcherPalette::light());
    figure.paint(p, QPointF(200, 380), pose, size);
    if (keep)
        *keep = figure;
    return image;
}

// The names follow the order of SceneKind, and the index is not checked: a new kind needs its name
// at the same place here.
const char *kindName(int i)
{
    static const char *names[] = {"stand", "shakeOut", "visualize", "drawCycle", "hold", "aim", "release",
                                  "followThrough", "letDown", "breathe", "scan", "clock", "target", "distance",
                                  "wind", "slope", "done", "think", "sequence", "armSwing", "armCircle", "neckRoll",
                                  "neckTilt", "wristRoll", "rotatorCuff", "bladeSqueeze", "crossBody", "upperBack",
                                  "reachBend", "wallDrill", "bandSet", "braceStance", "shrugDrop"};
    return names[i];
}

} // namespace

TEST(DrillFigure, ArrowKneelArmsAndWidths)
{
    ArcherPose pose;
    pose.raise = 0.3;
    pose.arrow = true;
    ArcherPose noArrow = pose;
    noArrow.arrow = false;
    EXPECT_EQ(drawPose(pose), drawPose(noArrow)); // at 0.3 no arrow
    pose.raise = noArrow.raise = 0.31;
    EXPECT_NE(drawPose(pose), drawPose(noArrow));

    ArcherFigure figure(ArcherPalette::light());
    ArcherPose half;
    half.kneel = 0.5;
    const QImage standing = drawPose(half, &figure);
    // Taken before the next drawPose() overwrites figure. Image y grows downwards, so the lower
    // hand has the larger y, by 0.11 * 300 = 33 pixels.
    const QPointF handAtHalf = figure.lastStringHand();
    drawPose(ArcherPose{}, &figure);
    EXPECT_NEAR(handAtHalf.y() - figure.lastStringHand().y(), 0.11 * 300, 0.5); // hips 0.11 lower
    // Standing legs: nothing where a kneeling back foot would rest.
    EXPECT_EQ(standing.pixelColor(200 - int(0.3 * 300), 378), QColor(Qt::white));
    ArcherPose kneeling;
    kneeling.kneel = 1;
    EXPECT_NE(drawPose(kneeling).pixelColor(200 - int(0.3 * 300), 380 - 1), QColor(Qt::white));

    ArcherPose overridden;
    overridden.arms = ArmPoints{{-0.1, 0.5}, {-0.3, 0.6}, {0.1, 0.5}, {0.3, 0.6}};
    drawPose(overridden, &figure);
    EXPECT_EQ(figure.lastStringHand(), QPointF(200 - 0.3 * 300, 380 - 0.6 * 300));

    EXPECT_DOUBLE_EQ(ArcherFigure::strokeWidth(20), 3.0);
    EXPECT_DOUBLE_EQ(ArcherFigure::strokeWidth(1000), 19.0);
}

TEST(DrillFigure, RepaintTestIgnoresThePosture)
{
    SceneSpec spec;
    spec.kind = SceneKind::sequence;
    ArcherPose a;
    ArcherPose b;
    b.raise = 1;
    const GuidedScenePainter first(false, spec, 1.0, {.posture = a});
    // The two postures differ in raise, yet that alone must not ask for a repaint; time, theme and
    // breath phase each must.
    EXPECT_FALSE(GuidedScenePainter(false, spec, 1.0, {.posture = b}).shouldRepaint(first));
    EXPECT_TRUE(GuidedScenePainter(false, spec, 1.5, {.posture = a}).shouldRepaint(first));
    EXPECT_TRUE(GuidedScenePainter(true, spec, 1.0, {.posture = a}).shouldRepaint(first));
    EXPECT_TRUE(GuidedScenePainter(false, spec, 1.0, {.breathPhase = 1}).shouldRepaint(first));
}

TEST(DrillSceneShots, EveryKindInBothThemes)
{
    for (const bool dark : {false, true}) {
        for (int i = 0; i < sceneKindCount; ++i) {
            SceneSpec spec;
            spec.kind = SceneKind(i);
            spec.inner = SceneKind::drawCycle;
            spec.region = SceneKind(i) == SceneKind::scan ? BodyRegion::feet : BodyRegion::none;
            // This compares enum positions, so moving a kind across armSwing changes whether its
            // scene gets a bow.
            spec.bow = i < int(SceneKind::armSwing) || SceneKind(i) == SceneKind::bandSet || SceneKind(i) == SceneKind::braceStance;
            spec.withArcher = SceneKind(i) == SceneKind::clock;
            spec.band = SceneKind(i) == SceneKind::bandSet;
            // The image starts with undefined pixels, so the painter itself has to cover the
            // background before the count below means anything.
            QImage image(800, 500, QImage::Format_ARGB32);
            QPainter p(&image);
            GuidedScenePainter painter(dark, spec, 2.5, {.breathPhase = SceneKind(i) == SceneKind::breathe ? std::optional<int>(0) : std::nullopt, .breathProgress = 0.6});
            painter.paint(p, QSizeF(800, 500));
            p.end();
            ASSERT_TRUE(image.save(testArtifactDir() + QStringLiteral("/drill_scene_") + QLatin1String(kindName(i))
                                   + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"))));
            // Something besides the background was drawn.
            const QColor background = (dark ? ArcherPalette::dark() : ArcherPalette::light()).background;
            int drawn = 0;
            for (int y = 0; y < 500; y += 10)
                for (int x = 0; x < 800; x += 10)
                    drawn += image.pixelColor(x, y) != background;
            // The grid has 50 * 80 = 4000 samples, so more than 5 % must differ from the
            // background.
            EXPECT_GT(drawn, 200) << kindName(i);
        }
    }
}

// Skeleton overlays burnt into pictures, the saved skeleton copy and the overlay video.

#include "features/form/pose/pose_overlay_compositor.h"
#include "features/form/video/pose_overlay_export.h"
#include "features/form/video/video_tool.h"
#include "support/future_result.h"

#include "common/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// qRgb sets full alpha, and so does reading a pixel of an RGB32 image, so these compare exactly
// with image.pixel().
const QRgb kOutline = qRgb(18, 18, 18);
const QRgb kRing = qRgb(255, 255, 255);
const QRgb kCentre = qRgb(255, 74, 28);
const QRgb kBoneColour = qRgb(255, 212, 0);

// Joint positions for a picture 300 wide and 200 high; scale stretches them for larger ones.
// Shoulders and left arm lie level at y = 60, so the tests can probe the middle of a bone at round
// coordinates.
Landmarks standingArcher(double scale)
{
    const auto at = [scale](double x, double y) { return QPointF(x * scale, y * scale); };
    return {{Joint::nose, at(150, 30)},         {Joint::leftShoulder, at(120, 60)}, {Joint::rightShoulder, at(180, 60)},
            {Joint::leftElbow, at(80, 60)},     {Joint::leftWrist, at(40, 60)},     {Joint::rightElbow, at(220, 70)},
            {Joint::rightWrist, at(170, 55)},   {Joint::leftHip, at(130, 120)},     {Joint::rightHip, at(170, 120)},
            {Joint::leftKnee, at(128, 160)},    {Joint::rightKnee, at(172, 160)},   {Joint::leftAnkle, at(125, 195)},
            {Joint::rightAnkle, at(175, 195)}};
}

} // namespace

TEST(FormEngineOverlay, DiscRadiiScaleWithThePicture)
{
    const struct
    {
        int width, height;
        int outline, ring, centre;
    } cases[] = {{1080, 1920, 16, 13, 9}, {300, 200, 9, 7, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const SkeletonSizes sizes = SkeletonSizes::forImage(c.width, c.height);
        EXPECT_EQ(sizes.outlineRadius, c.outline);
        EXPECT_EQ(sizes.ringRadius, c.ring);
        EXPECT_EQ(sizes.centreRadius, c.centre);

        // A lone face joint: centre, ring and outline rings around it, background beyond.
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        // The middle of the picture keeps the whole disc, and the probe beyond it, clear of the
        // edges.
        const QPoint nose(c.width / 2, c.height / 2);
        // With a single joint no bone can be drawn, so the pixels probed below belong to the disc
        // alone.
        compositeSkeleton(image, {{Joint::nose, nose}});
        EXPECT_EQ(image.pixel(nose), kCentre);
        // Each probe sits one pixel inside a radius, clear of the blended rim, and the last one
        // two pixels outside. For the 300x200 picture the offsets are 4, 6, 8 and 11.
        EXPECT_EQ(image.pixel(nose + QPoint(c.centre - 1, 0)), kCentre);
        EXPECT_EQ(image.pixel(nose + QPoint(c.ring - 1, 0)), kRing);
        EXPECT_EQ(image.pixel(nose + QPoint(c.outline - 1, 0)), kOutline);
        EXPECT_EQ(image.pixel(nose + QPoint(c.outline + 2, 0)), QColor(Qt::darkBlue).rgb());
    }
}

TEST(FormEngineOverlay, BonesNeedBothJoints)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    Landmarks archer = standingArcher(1);
    // Leaves the shoulder at x = 120 and the wrist at x = 40 with nothing between them.
    archer.erase(Joint::leftElbow);
    compositeSkeleton(image, archer);
    // No upper arm or forearm on the left; the wrist still gets its dot.
    EXPECT_EQ(image.pixel(100, 60), qRgb(0, 0, 0));
    // The middle of the missing forearm, and also a point on a straight line from shoulder to
    // wrist, so this shows too that the gap is not bridged. It is 20 pixels from the wrist, beyond
    // the reach of its 9 pixel disc.
    EXPECT_EQ(image.pixel(60, 60), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(40, 60), kCentre);
    // The shoulder line is drawn in the bone colour.
    EXPECT_EQ(image.pixel(150, 60), kBoneColour);
    image.save(QDir(testArtifactDir()).filePath(QStringLiteral("form_overlay_no_left_elbow.png")));

    // The dark and light pictures are for looking at by eye; nothing is asserted about them.
    QImage dark(300, 200, QImage::Format_RGB32);
    dark.fill(QColor(24, 24, 28));
    compositeSkeleton(dark, standingArcher(1));
    dark.save(QDir(testArtifactDir()).filePath(QStringLiteral("form_overlay_dark.png")));
    QImage light(300, 200, QImage::Format_RGB32);
    light.fill(QColor(240, 240, 236));
    compositeSkeleton(light, standingArcher(1));
    light.save(QDir(testArtifactDir()).filePath(QStringLiteral("form_overlay_light.png")));
}

TEST(FormEngineOverlay, SavedCopyIsShrunkWithItsSkeleton)
{
    const TempDataDir dir;
    // The large photo is shrunk to a width of 1080, a factor of 0.27, so 3000 rows become 810. The
    // small one is under that limit and must keep its size, not be enlarged.
    const struct
    {
        int width, height;
        QSize saved;
    } cases[] = {{4000, 3000, {1080, 810}}, {1000, 800, {1000, 800}}};
    for (const auto &c : cases) {
        const QString photo = dir.file(QStringLiteral("photo_%1.jpg").arg(c.width));
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(QColor(90, 110, 90));
        ASSERT_TRUE(image.save(photo, "JPG", 90));
        // standingArcher is laid out for a width of 300, so this makes the landmarks fit the photo
        // at its original size. At 4000 wide the factor is 13.33, and the ankles at y = 195 land
        // at 2600, still inside 3000 rows.
        const double scale = c.width / 300.0;
        const std::optional<QString> saved =
            takeResult(saveOverlayImage(dir.path(), QStringLiteral("form_photos"), standingArcher(scale),
                                        QStringLiteral("overlay"), photo));
        ASSERT_TRUE(saved);
        EXPECT_TRUE(QFileInfo(*saved).fileName().startsWith(QStringLiteral("overlay_")));
        EXPECT_EQ(QFileInfo(*saved).dir().dirName(), QStringLiteral("form_photos"));
        const QImage copy(*saved);
        EXPECT_EQ(copy.size(), c.saved);
        // The left wrist's centre lands where the scaled landmark says.
        const double s = double(c.saved.width()) / c.width;
        // For the large photo the wrist is at 40 x 13.33 x 0.27 = 144 across and 216 down.
        // Landmarks that were not shrunk with the picture would miss this spot.
        const QColor centre = copy.pixelColor(int(std::round(40 * scale * s)), int(std::round(60 * scale * s)));
        // Bounds instead of an exact colour leave room for resampling and compression. The disc
        // colour is 255, 74, 28, and the plain background of 90, 110, 90 fails both checks.
        EXPECT_GT(centre.red(), 200);
        EXPECT_LT(centre.blue(), 80);
        if (c.width == 4000)
            QFile::copy(*saved, QDir(testArtifactDir()).filePath(QStringLiteral("form_overlay_saved_copy.jpg")));
    }
    // Without landmarks or a photo the future still succeeds and holds no path; the caller gets no
    // exception.
    EXPECT_FALSE(takeResult(saveOverlayImage(dir.path(), "form_photos", {}, "overlay", dir.file("none.jpg"))));
}

TEST(FormEngineOverlay, OverlayVideoLeavesNoTemporaryFolder)
{
    const TempDataDir dir;
    QStringList frames;
    QList<Landmarks> landmarks;
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.file(QStringLiteral("frame_%1.jpg").arg(i));
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(60 + 40 * i, 80, 90));
        ASSERT_TRUE(image.save(path, "JPG"));
        frames << path;
    }
    // Two landmark sets for three frames: the last frame has none, and the video must be made all
    // the same.
    landmarks << standingArcher(1) << standingArcher(1);
    const auto overlayFolders = [] { return videoWorkFolder().entryList({"pose_overlay_*"}, QDir::Dirs).size(); };
    // The work folder is shared with other runs, so the test compares with the count at the start
    // instead of expecting zero.
    const qsizetype before = overlayFolders();

    const EncodeResult made = takeResult(exportPoseOverlayVideo(100ms, frames, landmarks, dir.path()));
    ASSERT_TRUE(made.path);
    EXPECT_TRUE(QFileInfo(*made.path).fileName().startsWith(QStringLiteral("draw_cycle_overlay_")));
    EXPECT_EQ(QFileInfo(*made.path).dir().dirName(), QStringLiteral("pose_overlay_exports"));
    EXPECT_EQ(overlayFolders(), before);

    // No frames at all is an ordinary empty result, while a frame that cannot be read, on the next
    // line, fails the future.
    EXPECT_FALSE(takeResult(exportPoseOverlayVideo(100ms, {}, {}, dir.path())).path);
    EXPECT_THROW(takeResult(exportPoseOverlayVideo(100ms, {dir.file("gone.jpg")}, {{}}, dir.path())),
                 std::runtime_error);
    // Counted again after the failures, because a clean-up that runs just on success would leave a
    // folder behind here.
    EXPECT_EQ(overlayFolders(), before);
}

TEST(FormEngineVideo, StaleTemporaryFoldersGoAtStartUp)
{
    const TempDataDir cache;
    // Must come before videoWorkFolder() is asked for. It moves the cache into the temporary
    // folder, so the removal below cannot reach a user's real work files.
    const ScopedVariable cacheHome("XDG_CACHE_HOME", cache.path().toUtf8());
    const QDir work = videoWorkFolder();
    const QString old = work.filePath(QStringLiteral("form_frames/1000"));
    const QString fresh = work.filePath(QStringLiteral("form_frames/2000"));
    ASSERT_TRUE(QDir().mkpath(old));
    ASSERT_TRUE(QDir().mkpath(fresh));
    // Two days on, both are stale; an hour on, neither.
    removeStaleVideoTemporaries(QDateTime::currentDateTime().addSecs(3600));
    EXPECT_TRUE(QFileInfo::exists(old));
    removeStaleVideoTemporaries(QDateTime::currentDateTime().addDays(2));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

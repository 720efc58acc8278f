// Pictures keep their aspect ratio wherever they are shown: a landscape photo on the
// form check, before its size is measured, and the helpers that place pictures.

#include "engines/form/form_screens_test_support.h"
#include "features/form/ui/form_analysis_screen.h"
#include "features/form/ui/score_widgets.h"
#include "ui/ui_test_support.h"
#include "widgets/picture_fit.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 640 × 480 photo: red on the left half, blue on the right.
QString writeLandscape(const QString &path)
{
    // The halves meet at x = 320, so a stretched, cropped or mirrored picture shows up as the
    // wrong colour at a known place.
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(220, 30, 30));
    // The painter is a temporary, so it has finished painting when this statement ends and the
    // image can be saved.
    QPainter(&image).fillRect(QRect(320, 0, 320, 480), QColor(30, 30, 220));
    image.save(path, "jpg", 95);
    return path;
}

// The bounds are wide because JPEG compression and scaling shift the colours: the photo's red is
// 220 with blue at 30, well inside both limits.
bool reddish(QColor c)
{
    return c.red() > 150 && c.blue() < 100;
}

bool bluish(QColor c)
{
    return c.blue() > 150 && c.red() < 100;
}

using FinishFormPictures = FormRunFixture;

// Holds the pose estimate open with a pending future, so the picture is laid out and drawn while
// the analysis is still running.
TEST_F(FinishFormPictures, ALandscapePhotoKeepsItsShapeWhileItIsRead)
{
    addArcher();
    const QString original = writeLandscape(dir.file(QStringLiteral("landscape.jpg")));
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        // The pose is still being read: the photo's size is not measured yet.
        Pending<PoseEstimate> slow;
        n.estimate = [&](const QString &) { return slow.future(); };
        {
            FormAnalysisScreen screen(n);
            screen.resize(480, 1000);
            screen.show();
            // Each theme gets its own copy, picked_0.jpg and picked_1.jpg, because QFile::copy
            // does not overwrite an existing file.
            const QString copy = dir.file(QStringLiteral("picked_%1.jpg").arg(int(dark)));
            QFile::copy(original, copy);
            screen.run().analyse(copy);
            settle();
            auto *picture = screen.findChild<PosePicture *>();
            ASSERT_NE(picture, nullptr);
            // 400 × 480 / 640 = 300.
            EXPECT_EQ(picture->heightForWidth(400), 300);
            // The laid-out height is a whole number of pixels, so it may differ by one from three
            // quarters of the width.
            EXPECT_LE(std::abs(picture->height() - std::lround(picture->width() * 0.75)), 1)
                << picture->width() << " x " << picture->height();

            // The left and right halves lie where they belong, up to the top and bottom.
            const QImage shown = picture->grab().toImage();
            const int w = shown.width(), h = shown.height();
            EXPECT_TRUE(reddish(shown.pixelColor(w / 4, h / 2)));
            EXPECT_TRUE(bluish(shown.pixelColor(3 * w / 4, h / 2)));
            // Eight pixels from the edge the photo's colours must already show; an empty band
            // above or below it would be neither red nor blue.
            EXPECT_TRUE(reddish(shown.pixelColor(w / 4, 8)));
            EXPECT_TRUE(bluish(shown.pixelColor(3 * w / 4, h - 8)));
            EXPECT_TRUE(screen.grab().save(testArtifactDir() + QStringLiteral("/finish_form_landscape_")
                                           + (dark ? QStringLiteral("dark.png") : QStringLiteral("light.png"))));
            screen.run().stopAnalysing();
        }
        // The estimate arrives after the screen has been destroyed, and settling gives the late
        // answer a chance to be delivered.
        slow.finish(PoseEstimate{});
        settle();
    }
}

TEST(FinishPictureFit, FitAndCoverKeepTheRatio)
{
    struct Case
    {
        QSizeF picture;
        QRectF box;
        QRectF fit;
        QRectF cover;
    };
    // Fit takes the smaller scale and cover the larger, both centred. For 640 × 480 in 300 × 400
    // the scales are 0.469 and 0.833: fit gives 300 × 225 with (400 - 225) / 2 = 87.5 above it,
    // cover gives 533.33 × 400 starting at (300 - 533.33) / 2 = -116.67.
    const std::vector<Case> cases{
        {{640, 480}, {0, 0, 300, 400}, {0, 87.5, 300, 225}, {-116.6667, 0, 533.3333, 400}},
        {{480, 640}, {10, 10, 40, 40}, {15, 10, 30, 40}, {10, 3.3333, 40, 53.3333}},
        {{100, 100}, {0, 0, 24, 24}, {0, 0, 24, 24}, {0, 0, 24, 24}},
    };
    // The expected values are rounded to four decimals, so exact comparison would fail.
    const auto near = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01 && std::abs(a.width() - b.width()) < 0.01
               && std::abs(a.height() - b.height()) < 0.01;
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(near(fitRect(c.picture, c.box), c.fit)) << c.picture.width() << "x" << c.picture.height();
        EXPECT_TRUE(near(coverRect(c.picture, c.box), c.cover)) << c.picture.width() << "x" << c.picture.height();
    }
}

} // namespace

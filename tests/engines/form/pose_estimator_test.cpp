// The pose estimator: input preparation, decoding and real runs of small test models
// through ONNX Runtime.

#include "features/form/pose/pose_estimator.h"
#include "features/form/pose/pose_quality.h"

#include "support/future_result.h"
#include "support/upright_image.h"

#include "common/test_support.h"
#include "engines/form/pose_test_support.h"

#include <QBuffer>
#include <QFile>
#include <QFutureSynchronizer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The three padding constants put grey level 114 through the same per-channel step as a picture
// pixel, subtracting one number and dividing by another. They come to about -0.166, -0.040 and
// 0.182, so a swapped colour plane shows up even in a plain grey border.
constexpr double kPadRed = (114 - 123.675) / 58.395;
constexpr double kPadGreen = (114 - 116.28) / 57.12;
constexpr double kPadBlue = (114 - 103.53) / 57.375;

// Blocks until the future is done. An exception raised inside the estimate comes out of takeResult
// here, which is what failureKind and the EXPECT_THROW checks below depend on.
PoseEstimate estimateOrThrow(PoseEstimator &estimator, const QString &path)
{
    return takeResult(estimator.estimateWithSize(path));
}

// Runs the call and hands back the kind of the PoseEstimatorError it throws. Another exception
// type is not caught and fails the test by itself.
template<class F>
PoseEstimatorError::Kind failureKind(F &&call)
{
    try {
        call();
    } catch (const PoseEstimatorError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no PoseEstimatorError";
    // Reached when nothing was thrown. The failure is already recorded, and this value merely
    // satisfies the return type; no caller below expects runFailed, so its comparison fails as
    // well.
    return PoseEstimatorError::Kind::runFailed;
}

} // namespace

TEST(FormEngineEstimator, RuntimeVersion)
{
    // An exact match, so moving to another runtime version has to be done here too.
    EXPECT_EQ(onnxRuntimeVersion(), QStringLiteral("1.30.0"));
}

TEST(FormEngineEstimator, PreparesImagesOfEveryShape)
{
    // The model input is 192 wide and 256 high, and the smaller of the two side ratios is the
    // scale. For 1920x1080 that is 192 / 1920 = 0.1, giving 192x108 and (256 - 108) / 2 = 74
    // padding rows above. The portrait case becomes 144x256 with 24 columns at the left, and the
    // small square is enlarged by 1.92 to 192x192 with 32 rows above.
    const TempDataDir dir;
    struct Case
    {
        int width, height;
        double scale;
        int padX, padY;
    } cases[] = {
        {1920, 1080, 0.1, 0, 74},
        {1080, 1920, 256.0 / 1920, 24, 0},
        {100, 100, 1.92, 0, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.width).arg(c.height).toStdString());
        const QString path = dir.file(QStringLiteral("img_%1x%2.png").arg(c.width).arg(c.height));
        ASSERT_TRUE(writeTestImage(path, c.width, c.height));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::optional<PosePrep> prep = preparePoseInput(file.readAll());
        ASSERT_TRUE(prep);
        EXPECT_DOUBLE_EQ(prep->scale, c.scale);
        EXPECT_EQ(prep->padX, c.padX);
        EXPECT_EQ(prep->padY, c.padY);
        EXPECT_EQ(prep->srcWidth, c.width);
        EXPECT_EQ(prep->srcHeight, c.height);
        // Three planes of 256 x 192 = 49152 floats each, one whole colour after another rather
        // than interleaved pixels.
        ASSERT_EQ(prep->tensor.size(), 147456u);
        if (c.padY > 0) {
            // First row is padding in all three planes; the middle row is the image.
            EXPECT_FLOAT_EQ(prep->tensor[0], float(kPadRed));
            EXPECT_FLOAT_EQ(prep->tensor[49152], float(kPadGreen));
            EXPECT_FLOAT_EQ(prep->tensor[2 * 49152], float(kPadBlue));
            // Row 128, column 96 of the red plane is the middle of the input. The expected 40 is
            // the red part of writeTestImage's default fill.
            EXPECT_FLOAT_EQ(prep->tensor[128 * 192 + 96], float((40 - 123.675) / 58.395));
        } else {
            EXPECT_FLOAT_EQ(prep->tensor[0], float(kPadRed));
            // With no rows of padding, the first row starts with padX padded columns, so index 24
            // is the first picture pixel. The pair of checks fixes the left edge to the exact
            // column.
            EXPECT_FLOAT_EQ(prep->tensor[c.padX], float((40 - 123.675) / 58.395));
        }
    }
    // Bytes that don't decode give an empty optional, not an exception.
    EXPECT_FALSE(preparePoseInput(QByteArray("not an image at all")));
}

TEST(FormEngineEstimator, OrientationTagTurnsTheSize)
{
    const TempDataDir dir;
    const QString path = dir.file(QStringLiteral("sideways.jpg"));
    QImage stored(400, 300, QImage::Format_RGB32);
    stored.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.save(&buffer, "JPG"));
    QFile tagged(path);
    ASSERT_TRUE(tagged.open(QIODevice::WriteOnly));
    tagged.write(withExifOrientation(jpeg, 6));
    // Closing flushes the bytes, since the file is next read back through its path.
    tagged.close();
    // Proves that the hand-made EXIF segment is understood by Qt. Without this, a broken tag would
    // look like a fault in preparePoseInput.
    ASSERT_EQ(QImageReader(path).transformation(), QImageIOHandler::TransformationRotate90);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<PosePrep> prep = preparePoseInput(file.readAll());
    ASSERT_TRUE(prep);
    // The stored picture is 400x300 and tag 6 turns it a quarter, so the source size must be the
    // upright 300x400. Joints are mapped back with these numbers.
    EXPECT_EQ(prep->srcWidth, 300);
    EXPECT_EQ(prep->srcHeight, 400);

    EXPECT_EQ(takeResult(decodedImageSize(path)), QSizeF(300, 400));
}

TEST(FormEngineEstimator, DecodeTakesTheFirstOfEqualPeaksAndKeepsNotANumber)
{
    // Built by hand as if a 1920x1080 photo had been prepared, so decodePose is tested without an
    // image or a model.
    PosePrep prep;
    prep.scale = 0.1;
    prep.padY = 74;
    // One row per joint, with two bins per input pixel: 384 for the 192 columns and 512 for the
    // 256 rows. A bin is therefore halved before padding and scale are undone.
    PoseModelOutput x{{1, 17, 384}, std::vector<float>(17 * 384, 0.f)};
    PoseModelOutput y{{1, 17, 512}, std::vector<float>(17 * 512, 0.f)};
    x.values[10] = 5;
    // Same height as bin 10. Taking this later peak would put the nose at 40 / 2 / 0.1 = 200
    // instead of 50.
    x.values[40] = 5;
    y.values[300] = 7;
    // Index 512 is the start of the second row, leftEye. Its x row is all zeros, so the score is
    // not a number only if the y value survives being combined with 0.
    y.values[512] = std::nanf(""); // a row whose first value is not a number
    const Pose pose = decodePose(x, y, prep);
    ASSERT_EQ(pose.size(), 17u);
    EXPECT_DOUBLE_EQ(pose.at(Joint::nose).x, 50);
    // Bin 300 is input row 150; less 74 padding rows and divided by 0.1 that is 760. The score of
    // 5 is the smaller of the two peaks, 5 and 7.
    EXPECT_DOUBLE_EQ(pose.at(Joint::nose).y, 760);
    EXPECT_DOUBLE_EQ(pose.at(Joint::nose).score, 5);
    EXPECT_TRUE(std::isnan(pose.at(Joint::leftEye).score));
}

TEST(FormEngineEstimator, TestModelThroughTheRuntime)
{
    const TempDataDir dir;
    const QString photo = dir.file(QStringLiteral("landscape.png"));
    ASSERT_TRUE(writeTestImage(photo, 1920, 1080));
    PoseEstimator estimator(poseTestModel("pose_test.onnx"));

    const PoseEstimate estimate = estimateOrThrow(estimator, photo);
    ASSERT_TRUE(estimate.size);
    EXPECT_EQ(*estimate.size, QSizeF(1920, 1080));
    ASSERT_TRUE(estimate.pose);
    ASSERT_EQ(estimate.pose->size(), 17u);
    // Every planted bin lies in the padding rows, so each peak is 10 plus the padding value.
    const float expectedScore = std::min(10.f + float(kPadRed), 10.f + float(kPadBlue));
    // Stops before joint 16, the right ankle, whose x row has two planted peaks and is checked
    // separately below.
    for (int k = 0; k < 16; ++k) {
        const auto [ix, iy] = plantedBins(k);
        const Keypoint &p = estimate.pose->at(jointAt(k));
        EXPECT_NEAR(p.x, (ix / 2.0 - 0) / 0.1, 1e-9) << k;
        // Decoding does not clamp to the picture: for k = 15 the bin is 390, so y is (195 - 74) /
        // 0.1 = 1210, below the bottom edge of a photo 1080 high.
        EXPECT_NEAR(p.y, (iy / 2.0 - 74) / 0.1, 1e-9) << k;
        EXPECT_NEAR(p.score, expectedScore, 1e-5) << k;
    }
    // The same sums written out as plain numbers, so a mistake shared by plantedBins and the
    // formula above would still show.
    EXPECT_NEAR(estimate.pose->at(Joint::nose).x, 1000, 1e-9);
    EXPECT_NEAR(estimate.pose->at(Joint::nose).y, 760, 1e-9);
    // The row with two equal planted bins decodes at the first.
    EXPECT_NEAR(estimate.pose->at(Joint::rightAnkle).x, 5 / 0.1, 1e-9);

    // An unreadable image: neither pose nor size; the plain estimate gives no pose.
    const QString text = dir.file(QStringLiteral("notes.txt"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("form notes, not a photo");
    notes.close();
    const PoseEstimate none = estimateOrThrow(estimator, text);
    EXPECT_FALSE(none.pose);
    EXPECT_FALSE(none.size);
    EXPECT_FALSE(takeResult(estimator.estimate(text)));

    // A file that cannot be read at all fails the future.
    EXPECT_THROW(estimateOrThrow(estimator, dir.file(QStringLiteral("gone.png"))), std::runtime_error);
}

TEST(FormEngineEstimator, ModelProblemsHaveTheirKinds)
{
    const TempDataDir dir;
    const QString photo = dir.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(writeTestImage(photo, 640, 480));

    PoseEstimator oneOutput(poseTestModel("one_output.onnx"));
    const PoseEstimate sizeOnly = estimateOrThrow(oneOutput, photo);
    // A model with one output is not an error to the caller: the photo's size still arrives, just
    // without a pose.
    EXPECT_FALSE(sizeOnly.pose);
    EXPECT_EQ(sizeOnly.size, QSizeF(640, 480));

    PoseEstimator wrongInput(poseTestModel("wrong_input.onnx"));
    EXPECT_EQ(failureKind([&] { estimateOrThrow(wrongInput, photo); }), PoseEstimatorError::Kind::modelInvalid);

    const QString corrupt = dir.file(QStringLiteral("corrupt.onnx"));
    QFile bad(corrupt);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, '\x5a'));
    bad.close();
    PoseEstimator corrupted(corrupt);
    EXPECT_EQ(failureKind([&] { estimateOrThrow(corrupted, photo); }), PoseEstimatorError::Kind::modelInvalid);

    // A missing model says so plainly; once the file is in place the next call works.
    const QString later = dir.file(QStringLiteral("later.onnx"));
    // Constructing with a missing path must not throw, as this line is outside the try block; the
    // problem is reported by the first estimate.
    PoseEstimator missing(later);
    try {
        estimateOrThrow(missing, photo);
        ADD_FAILURE() << "a missing model must fail";
    } catch (const PoseEstimatorError &e) {
        EXPECT_EQ(e.kind(), PoseEstimatorError::Kind::modelMissing);
        EXPECT_EQ(e.message(),
                  QStringLiteral("Form analysis isn't available on this installation: the pose model file is missing."));
    }
    // QFile::copy refuses to overwrite, so this also relies on the failed call not having created
    // the file.
    ASSERT_TRUE(QFile::copy(poseTestModel("pose_test.onnx"), later));
    // The same object is used again on purpose: an estimator that remembered its first failure
    // would fail here.
    EXPECT_TRUE(estimateOrThrow(missing, photo).pose);
}

TEST(FormEngineEstimator, ConcurrentEstimatesEqualSerialOnes)
{
    const TempDataDir dir;
    QStringList photos;
    for (int i = 0; i < 6; ++i) {
        const QString path = dir.file(QStringLiteral("frame_%1.png").arg(i));
        // Each photo has its own size and hue, so its scale and padding differ too. Results handed
        // to the wrong call would then not match.
        ASSERT_TRUE(writeTestImage(path, 300 + 97 * i, 200 + 61 * i, "png", QColor::fromHsv(50 * i, 200, 180)));
        photos << path;
    }
    PoseEstimator estimator(poseTestModel("pose_test.onnx"));
    std::vector<PoseEstimate> serial;
    for (const QString &p : photos)
        serial.push_back(estimateOrThrow(estimator, p));

    // This estimator has not run yet, so its first use of the model happens with several calls in
    // flight. Reusing the one above would test only a model already in use.
    PoseEstimator fresh(poseTestModel("pose_test.onnx"));
    QList<QFuture<PoseEstimate>> running;
    for (const QString &p : photos)
        running << fresh.estimateWithSize(p);
    for (int i = 0; i < photos.size(); ++i) {
        const PoseEstimate together = takeResult(running[i]);
        EXPECT_EQ(together.size, serial[std::size_t(i)].size);
        ASSERT_TRUE(together.pose);
        // Compared without tolerance: running side by side may not change a single bit of a joint
        // or score.
        EXPECT_EQ(*together.pose, *serial[std::size_t(i)].pose) << i;
    }
}

// A large photo is read at a fraction of its size; the model input must still match
// what the whole picture gives, turned upright, with the joints mapped to its full size.
TEST(FormScreensPhotoPrep, LargeJpegReadSmallMatchesTheWholePicture)
{
    // Red grows from left to right and green from top to bottom, so a wrong turn, a mirror image
    // or a shift changes the values almost everywhere.
    QImage stored(2400, 1800, QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(stored.scanLine(y));
        for (int x = 0; x < stored.width(); ++x)
            line[x] = qRgb(x * 255 / stored.width(), y * 255 / stored.height(), 100);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.save(&buffer, "JPG", 92));
    const struct
    {
        quint16 orientation;
        int width, height;
    } cases[] = {{1, 2400, 1800}, {6, 1800, 2400}, {8, 1800, 2400}, {3, 2400, 1800}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orientation);
        const QByteArray tagged = withExifOrientation(jpeg, c.orientation);
        const std::optional<PosePrep> quick = preparePoseInput(tagged);
        ASSERT_TRUE(quick);
        // The slow reference: decode at full size, turn upright, then prepare. Both routes start
        // from the same JPEG bytes, so compression loss cancels out.
        const PosePrep whole = poseInputFromImage(decodeUpright(tagged));
        EXPECT_EQ(quick->srcWidth, c.width);
        EXPECT_EQ(quick->srcHeight, c.height);
        // The scale must refer to the full picture, not to the reduced one that was read. For
        // 2400x1800 it is 192 / 2400 = 0.08, with 56 rows of padding above; the turned 1800x2400
        // fills the input exactly.
        EXPECT_DOUBLE_EQ(quick->scale, whole.scale);
        EXPECT_EQ(quick->padX, whole.padX);
        EXPECT_EQ(quick->padY, whole.padY);
        ASSERT_EQ(quick->tensor.size(), whole.tensor.size());
        // The largest single difference counts, not the mean, so a fault along one edge cannot be
        // averaged away.
        double worst = 0;
        for (std::size_t i = 0; i < whole.tensor.size(); ++i)
            worst = std::max(worst, double(std::abs(quick->tensor[i] - whole.tensor[i])));
        // About six grey levels: the same picture, resampled another way.
        EXPECT_LT(worst, 0.1);
    }
}

/*
 * Finds body joints in a picture and reports them in that picture's own pixels. estimateNow
 * obtains the opened model, reads the file, fits the picture into the model input, runs the model
 * and decodes its first two outputs. The scale, padding and source size found while fitting travel
 * with the tensor in PosePrep, because decodePose needs the same numbers to undo the fit. The
 * future-returning methods run this on the thread pool; the mutex covers only the opening of the
 * model, so runs can overlap.
 */
#include "features/form/pose/pose_estimator.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

constexpr int kPlaneSize = kPoseInputWidth * kPoseInputHeight;
constexpr int kBinsPerPixel = 2;

} // namespace

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    // Throwing keeps an unreadable file apart from one that reads well but holds no picture, which
    // later gives an empty estimate.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Couldn't read " + path + ": " + file.errorString()).toStdString());
    return file.readAll();
}

std::optional<PosePrep> preparePoseInput(const QByteArray &imageBytes)
{
    QBuffer buffer;
    buffer.setData(imageBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // This is the size as stored, before the orientation is applied, and it is known without
    // decoding the pixels.
    const QSize stored = reader.size();
    if (!stored.isValid() || !reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QImage decoded = reader.read();
        if (decoded.isNull())
            return std::nullopt;
        return poseInputFromImage(decoded);
    }
    // The Rotate90 bit is also set in the 270-degree and the mirrored quarter turns, so one test
    // covers the transformations that swap width and height.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    const double fit = std::min(double(kPoseInputWidth) / upright.width(), double(kPoseInputHeight) / upright.height());
    // Worked out in the stored orientation. A 4000 × 3000 photo with a quarter turn is 3000 × 4000
    // upright, fit is 0.064 and needed is 512 × 384. An eighth gives 500 × 375, too small, so the
    // loop settles on a quarter, 1000 × 750.
    const QSize needed = (QSizeF(stored) * fit * 2).toSize();
    int reduce = 8;
    while (reduce > 1 && (stored.width() / reduce < needed.width() || stored.height() / reduce < needed.height()))
        reduce /= 2;
    // The scaled size is in stored orientation as well, since the reader turns the picture after
    // decoding it.
    if (reduce > 1)
        reader.setScaledSize(QSize(stored.width() / reduce, stored.height() / reduce));
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return std::nullopt;
    // Passing the full upright size makes the joints map to the original picture, not to the
    // reduced decode.
    return poseInputFromImage(decoded, upright);
}

PosePrep poseInputFromImage(const QImage &decoded)
{
    return poseInputFromImage(decoded, decoded.size());
}

PosePrep poseInputFromImage(const QImage &decoded, const QSize &sourceSize)
{
    const int width = sourceSize.width();
    const int height = sourceSize.height();
    const double scale = std::min(double(kPoseInputWidth) / width, double(kPoseInputHeight) / height);
    // The lower limit keeps very long pictures from vanishing: 10000 × 10 has a scale of 0.0192,
    // and its height of 0.192 would round to 0.
    const int newW = std::clamp(int(std::round(width * scale)), 1, kPoseInputWidth);
    const int newH = std::clamp(int(std::round(height * scale)), 1, kPoseInputHeight);
    // RGB888 stores three bytes per pixel in red, green, blue order, which the pixel arithmetic
    // below depends on.
    const QImage fitted = decoded.scaled(newW, newH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB888);

    PosePrep prep;
    prep.scale = scale;
    // Whole-number halves: with an odd remainder the extra column or row falls on the right or
    // bottom.
    prep.padX = (kPoseInputWidth - newW) / 2;
    prep.padY = (kPoseInputHeight - newH) / 2;
    prep.srcWidth = width;
    prep.srcHeight = height;
    prep.tensor.resize(std::size_t(3 * kPlaneSize));

    float *red = prep.tensor.data();
    float *green = red + kPlaneSize;
    float *blue = green + kPlaneSize;
    const auto normalise = [](int value, double mean, double deviation) {
        return float((value - mean) / deviation);
    };
    // Padding goes through the same formula as the pixels, worked out once per channel; for red,
    // (114 - 123.675) / 58.395 is about -0.17.
    const float padRed = normalise(114, 123.675, 58.395);
    const float padGreen = normalise(114, 116.28, 57.12);
    const float padBlue = normalise(114, 103.53, 57.375);
    for (int row = 0; row < kPoseInputHeight; ++row) {
        const int srcRow = row - prep.padY;
        // A null line marks a padding row, so no scan line outside the fitted picture is asked
        // for.
        const uchar *line = srcRow >= 0 && srcRow < newH ? fitted.constScanLine(srcRow) : nullptr;
        for (int col = 0; col < kPoseInputWidth; ++col) {
            const int at = row * kPoseInputWidth + col;
            const int srcCol = col - prep.padX;
            if (line && srcCol >= 0 && srcCol < newW) {
                const uchar *pixel = line + 3 * srcCol;
                red[at] = normalise(pixel[0], 123.675, 58.395);
                green[at] = normalise(pixel[1], 116.28, 57.12);
                blue[at] = normalise(pixel[2], 103.53, 57.375);
            } else {
                red[at] = padRed;
                green[at] = padGreen;
                blue[at] = padBlue;
            }
        }
    }
    return prep;
}

Pose decodePose(const PoseModelOutput &horizontal, const PoseModelOutput &vertical, const PosePrep &prep)
{
    const auto rowLength = [](const PoseModelOutput &output) {
        const std::int64_t length = output.shape.empty() ? 0 : output.shape.back();
        // The row pointers below are unchecked, so a result too short for all joints must be
        // refused here; an empty shape counts as length 0 and is refused too.
        if (length <= 0 || output.values.size() < std::size_t(kJointCount * length))
            throw PoseEstimatorError(PoseEstimatorError::Kind::runFailed,
                                     QStringLiteral("The pose model gave an output of an unexpected shape."));
        return std::size_t(length);
    };
    const auto peak = [](const float *row, std::size_t length) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < length; ++i) {
            // The strict comparison keeps the first of equal peaks. Comparisons with NaN are
            // false, so a NaN can win only from the first bin.
            if (row[i] > row[best])
                best = i;
        }
        return best;
    };
    const std::size_t xLength = rowLength(horizontal);
    const std::size_t yLength = rowLength(vertical);

    Pose pose;
    for (int k = 0; k < kJointCount; ++k) {
        const float *xRow = horizontal.values.data() + std::size_t(k) * xLength;
        const float *yRow = vertical.values.data() + std::size_t(k) * yLength;
        const std::size_t ix = peak(xRow, xLength);
        const std::size_t iy = peak(yRow, yLength);
        const double xPeak = xRow[ix];
        const double yPeak = yRow[iy];
        // NaN is passed on explicitly, because std::min would keep or lose it depending on the
        // argument order.
        const double score = std::isnan(xPeak) || std::isnan(yPeak) ? std::nan("") : std::min(xPeak, yPeak);
        // Undoes the fit: bins to model pixels, minus padding, divided by scale. For a 1000 × 1000
        // picture scale is 0.192 and padY 32, so vertical bin 256 is pixel 128, then 96, then 500
        // in the source.
        pose.emplace(jointAt(k), Keypoint{(double(ix) / kBinsPerPixel - prep.padX) / prep.scale,
                                          (double(iy) / kBinsPerPixel - prep.padY) / prep.scale, score});
    }
    return pose;
}

PoseEstimator::PoseEstimator(QString modelPath, RunnerFactory openModel)
    : m_modelPath(std::move(modelPath)), m_openModel(std::move(openModel))
{
}

PoseEstimator &PoseEstimator::instance()
{
    // The first call needs an existing QCoreApplication, as the model path is derived from the
    // executable's folder.
    static PoseEstimator estimator(bundledModelPath());
    return estimator;
}

QString PoseEstimator::bundledModelPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/models/rtmpose_t.onnx"));
}

std::shared_ptr<const PoseModelRunner> PoseEstimator::runner()
{
    // Held during the opening, so estimates that start together wait for one load instead of each
    // loading the model.
    const std::lock_guard lock(m_openGuard);
    if (m_runner)
        return m_runner;
    if (!QFileInfo(m_modelPath).isFile()) {
        throw PoseEstimatorError(
            PoseEstimatorError::Kind::modelMissing,
            QStringLiteral("Form analysis isn't available on this installation: the pose model file is missing."));
    }
    try {
        // The member is assigned only when the opening succeeds; an exception leaves it empty,
        // which is what lets the next call try again.
        m_runner = m_openModel(m_modelPath);
    } catch (const PoseModelError &e) {
        throw PoseEstimatorError(PoseEstimatorError::Kind::modelInvalid,
                                 QStringLiteral("The pose model couldn't be loaded: %1").arg(QString::fromUtf8(e.what())));
    }
    return m_runner;
}

PoseEstimate PoseEstimator::estimateNow(const QString &imagePath)
{
    // The model comes first, so a missing model is reported before the picture is even read.
    const std::shared_ptr<const PoseModelRunner> model = runner();
    const std::optional<PosePrep> prep = preparePoseInput(readWholeFile(imagePath));
    if (!prep)
        return {};
    PoseEstimate estimate;
    // Set before the run, so the size is still returned when the outputs are too few to decode.
    estimate.size = QSizeF(prep->srcWidth, prep->srcHeight);
    std::vector<PoseModelOutput> outputs;
    try {
        outputs = model->run(prep->tensor);
    } catch (const PoseModelError &e) {
        throw PoseEstimatorError(PoseEstimatorError::Kind::runFailed,
                                 QStringLiteral("The pose model failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (outputs.size() < 2)
        return estimate;
    estimate.pose = decodePose(outputs[0], outputs[1], *prep);
    return estimate;
}

QFuture<PoseEstimate> PoseEstimator::estimateWithSize(const QString &imagePath)
{
    // The path is copied but the estimator is captured as a bare pointer, so it must outlive the
    // work it has started.
    return QtConcurrent::run([this, imagePath] { return estimateNow(imagePath); });
}

QFuture<std::optional<Pose>> PoseEstimator::estimate(const QString &imagePath)
{
    return QtConcurrent::run([this, imagePath] { return estimateNow(imagePath).pose; });
}

#pragma once

#include "data/models/pose.h"
#include "platform/pose_model_runner.h"

#include <QByteArray>
#include <QImage>
#include <QFuture>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

// The model input of one image and what maps the model's answer back to its pixels.
struct PosePrep
{
    std::vector<float> tensor; // 3 planes (R, G, B) of 256 rows × 192 columns
    double scale = 1;          // model pixels per source pixel
    int padX = 0;
    int padY = 0;
    int srcWidth = 0; // after orientation correction
    int srcHeight = 0;
};

inline constexpr int kPoseInputWidth = 192;
inline constexpr int kPoseInputHeight = 256;

// Fits an image (any format the decoder knows, EXIF orientation applied) into the
// model input, centred on mid-grey padding. None when the bytes are not an image.
// A large JPEG is decoded at a half, quarter or eighth of its size, as long as that
// still holds twice the model's pixels: a phone photo is not read whole to be shrunk.
std::optional<PosePrep> preparePoseInput(const QByteArray &imageBytes);
// The same for an image already decoded and upright; `sourceSize` is the size of the
// picture it was decoded from, when that was smaller (the joints map back to it).
PosePrep poseInputFromImage(const QImage &upright);
PosePrep poseInputFromImage(const QImage &upright, const QSize &sourceSize);

// Maps the model's horizontal and vertical distributions (17 rows each) back to source
// pixels: the first maximum of each row wins; the score is the smaller of the two peaks.
Pose decodePose(const PoseModelOutput &horizontal, const PoseModelOutput &vertical, const PosePrep &prep);

class PoseEstimatorError : public std::runtime_error
{
public:
    enum class Kind { modelMissing, modelInvalid, runFailed };
    PoseEstimatorError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
    {
    }
    Kind kind() const { return m_kind; }
    // A sentence fit to show.
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

struct PoseEstimate
{
    std::optional<Pose> pose; // all 17 joints, or none
    std::optional<QSizeF> size;
};

// Finds the 17 body joints in a still image. The model is opened on the first estimate
// and kept; a failed open is tried again on the next call. Estimates may overlap.
class PoseEstimator
{
public:
    using RunnerFactory = std::function<std::unique_ptr<PoseModelRunner>(const QString &modelPath)>;

    explicit PoseEstimator(QString modelPath, RunnerFactory openModel = openOnnxPoseModel);

    // The estimator of the process, reading assets/models/rtmpose_t.onnx beside the executable.
    static PoseEstimator &instance();
    static QString bundledModelPath();

    // Unreadable image bytes give neither pose nor size; a model with fewer than two
    // outputs gives the size only. Fails with PoseEstimatorError, or std::runtime_error
    // when the file cannot be read at all.
    QFuture<PoseEstimate> estimateWithSize(const QString &imagePath);
    QFuture<std::optional<Pose>> estimate(const QString &imagePath);

    // The synchronous work of one estimate, as the worker runs it.
    PoseEstimate estimateNow(const QString &imagePath);

private:
    std::shared_ptr<const PoseModelRunner> runner();

    const QString m_modelPath;
    const RunnerFactory m_openModel;
    std::mutex m_openGuard;
    std::shared_ptr<const PoseModelRunner> m_runner;
};

// Reads the bytes of a file; throws std::runtime_error when it cannot be read.
QByteArray readWholeFile(const QString &path);

// Form analysis: the pose pipeline on the small test model (it runs in microseconds,
// so real model inference, about 3.2 ms a crop on a desktop CPU, comes on top), input
// preparation and overlays of large photos, and one overlay-video frame.
// Targets: a crop ≤ 1 ms on one core; 40 frames three at a time ≤ 20 ms a frame on
// 2 cores; 4000×3000 preparation ≤ 300 ms; its saved overlay ≤ 400 ms; an overlay
// video frame ≤ 25 ms.

#include "data/models/form_result.h"
#include "features/form/pose/pose_estimator.h"
#include "features/form/pose/pose_overlay_compositor.h"
#include "features/form/pose/pose_quality.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureSynchronizer>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

namespace {

const QString kPoseTestModel = QStringLiteral(QUIVORA_TEST_MODELS "/pose_test.onnx");

QByteArray jpegOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

Landmarks somePose(double scale)
{
    Landmarks l;
    for (int k = 0; k < kJointCount; ++k)
        l.emplace(jointAt(k), QPointF((100 + 13 * k) * scale, (50 + 11 * k) * scale));
    return l;
}

// Gate and score, as a caller does after each estimate.
void judge(const Pose &pose, QSizeF size)
{
    if (!poseQualityIssue(pose, size)) {
        try {
            benchmark::DoNotOptimize(FormResult::from(pose, QStringLiteral("beginner"), true).overall());
        } catch (const FormScoringError &) {
        }
    }
}

void BM_PoseCrop(benchmark::State &state)
{
    const std::unique_ptr<PoseModelRunner> model = openOnnxPoseModel(kPoseTestModel);
    QImage crop(kPoseInputWidth, kPoseInputHeight, QImage::Format_RGB888);
    crop.fill(QColor(120, 90, 60));
    for (auto _ : state) {
        const PosePrep prep = poseInputFromImage(crop);
        const std::vector<PoseModelOutput> out = model->run(prep.tensor);
        const Pose pose = decodePose(out[0], out[1], prep);
        judge(pose, QSizeF(prep.srcWidth, prep.srcHeight));
    }
}
BENCHMARK(BM_PoseCrop)->Unit(benchmark::kMillisecond);

void BM_PoseFramePipeline(benchmark::State &state)
{
    QTemporaryDir dir;
    QStringList frames;
    const QByteArray jpeg = jpegOf(720, 1280);
    for (int i = 0; i < 40; ++i) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("f_%1.jpg").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(jpeg);
        frames << path;
    }
    PoseEstimator estimator(kPoseTestModel);
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        // Three estimates in flight at a time, as the draw-cycle analysis runs them.
        for (qsizetype i = 0; i < frames.size(); i += 3) {
            QFutureSynchronizer<PoseEstimate> batch;
            for (qsizetype j = i; j < std::min(i + 3, frames.size()); ++j)
                batch.addFuture(estimator.estimateWithSize(frames[j]));
            batch.waitForFinished();
            for (const QFuture<PoseEstimate> &f : batch.futures()) {
                const PoseEstimate e = f.result();
                judge(*e.pose, *e.size);
            }
        }
    }
    state.counters["frame_ms"] = double(wall.nsecsElapsed()) / 1e6 / (double(state.iterations()) * 40);
}
BENCHMARK(BM_PoseFramePipeline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PosePrepLargePhoto(benchmark::State &state)
{
    const QByteArray jpeg = jpegOf(4000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(preparePoseInput(jpeg));
}
BENCHMARK(BM_PosePrepLargePhoto)->Unit(benchmark::kMillisecond);

void BM_SaveOverlayLargePhoto(benchmark::State &state)
{
    const QByteArray jpeg = jpegOf(4000, 3000);
    const Landmarks pose = somePose(10);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderOverlayJpeg(jpeg, pose));
}
BENCHMARK(BM_SaveOverlayLargePhoto)->Unit(benchmark::kMillisecond);

void BM_OverlayVideoFrame(benchmark::State &state)
{
    const QByteArray jpeg = jpegOf(720, 1280);
    const Landmarks pose = somePose(2);
    for (auto _ : state) {
        QImage frame = QImage::fromData(jpeg, "JPG");
        compositeSkeleton(frame, pose);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        frame.save(&buffer, "JPG", 92);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_OverlayVideoFrame)->Unit(benchmark::kMillisecond);

} // namespace

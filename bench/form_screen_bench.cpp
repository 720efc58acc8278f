// The form screens end to end with the small test model (real model inference adds
// about 3.2 ms a frame): a 10 s 1080×1920 30 fps clip from the picked path to the
// result shown and stored (FFmpeg's one decode of the clip included), and a 3000×4000
// photo from the pick to the scores shown. Both stand upright as a phone films an archer: the
// test model's joints lie inside an upright frame only, so a run on a landscape
// picture would stop at "not enough clearly-read frames" and measure nothing.
// Targets on 2 cores: the clip ≤ 4 s; the photo ≤ 600 ms.

#include "data/analysis/draw_cycle_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "data/form_check_repository.h"
#include "features/form/pose/pose_estimator.h"
#include "features/form/pose/pose_overlay_compositor.h"
#include "features/form/ui/draw_cycle_screen.h"
#include "features/form/ui/form_analysis_screen.h"
#include "features/form/ui/phase_section.h"
#include "features/form/ui/score_widgets.h"
#include "features/form/video/video_tool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPromise>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kTestModel = QStringLiteral(QUIVORA_TEST_MODELS "/pose_test.onnx");

// The stores over a fresh database with an archer, and the needs of a run: the test
// model and no hosted reading.
struct Bench
{
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db = AppDatabase::openFile(dir.filePath(QStringLiteral("bench.db")));
    ArcherRepository archers{*db};
    FormCheckRepository forms{*db};
    DrawCycleRepository draws{*db};
    CoachingLogRepository log{*db};
    PoseEstimator estimator{kTestModel};
    FormNeeds needs;

    Bench()
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Bench");
        archers.save(archer);
        needs.archers = &archers;
        needs.forms = &forms;
        needs.draws = &draws;
        needs.coachingLog = &log;
        needs.estimate = [this](const QString &image) { return estimator.estimateWithSize(image); };
        needs.rescue = [](const QString &, const QString &, bool) {
            QPromise<std::optional<QList<FormMetric>>> none;
            none.start();
            none.addResult(std::nullopt);
            none.finish();
            return none.future();
        };
        needs.saveOverlay = [this](const QString &folder, const Landmarks &landmarks, const QString &prefix,
                                   const QString &source) {
            return saveOverlayImage(dir.path(), folder, landmarks, prefix, source);
        };
        needs.capture = [](AnalysisKind, const std::function<MetricMap()> &builder) {
            builder();
            return std::optional<AnalysisRecord>();
        };
        needs.reportBug = [](const QString &, const QString &) {};
    }
};

// Runs the event loop until `done`, sleeping between events: a spinning wait would take
// one of the two cores from the workers and FFmpeg.
void waitFor(const std::function<bool()> &done)
{
    QTimer wake;
    wake.start(20);
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_DrawCycleClipToStoredResult(benchmark::State &state)
{
    if (!ffmpegPath()) {
        state.SkipWithError("FFmpeg is not installed");
        return;
    }
    Bench bench;
    const QString clip = bench.dir.filePath(QStringLiteral("clip.mp4"));
    const ToolRun made = runTool(*ffmpegPath(),
                                 {"-y", "-f", "lavfi", "-i", "testsrc2=size=1080x1920:rate=30:duration=10", "-pix_fmt",
                                  "yuv420p", clip},
                                 120'000);
    if (!made.succeeded()) {
        state.SkipWithError("could not make the clip");
        return;
    }
    bench.needs.saveBestFrame = [&bench](const QStringList &frames, const QList<double> &scores) {
        return saveBestFrame(frames, scores, QDir(bench.dir.path()), QDateTime::currentMSecsSinceEpoch());
    };
    // FFmpeg's read of the clip is over once the frames are being read: the time up to then
    // and after it, averaged over the iterations.
    double ffmpegMs = 0;
    double afterMs = 0;
    for (auto _ : state) {
        DrawCycleScreen screen(bench.needs);
        screen.resize(480, 1600);
        screen.show();
        QElapsedTimer clock;
        clock.start();
        std::optional<qint64> framesAt;
        screen.run().analyse(clip);
        waitFor([&screen, &clock, &framesAt] {
            const DrawCycleState &s = screen.run().state();
            if (!framesAt && s.busyMessage && s.busyMessage->startsWith(QStringLiteral("Reading frame")))
                framesAt = clock.elapsed();
            return !s.analysing && (s.error || screen.findChildren<PhaseSection *>().size() == 4);
        });
        ffmpegMs += double(framesAt.value_or(0));
        afterMs += double(clock.elapsed() - framesAt.value_or(0));
        const DrawCycleState &s = screen.run().state();
        if (!s.entry || !s.savedEntryId) {
            state.SkipWithError(s.error.value_or(QStringLiteral("no result")).toUtf8().constData());
            return;
        }
        state.counters["frames"] = double(s.frames.size());
    }
    state.counters["ffmpeg_ms"] = benchmark::Counter(ffmpegMs, benchmark::Counter::kAvgIterations);
    state.counters["rest_ms"] = benchmark::Counter(afterMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawCycleClipToStoredResult)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FormCheckLargePhotoToScores(benchmark::State &state)
{
    Bench bench;
    const QString photo = bench.dir.filePath(QStringLiteral("photo.jpg"));
    QImage image(3000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255);
    }
    image.save(photo, "JPG", 90);
    for (auto _ : state) {
        FormAnalysisScreen screen(bench.needs);
        screen.resize(480, 1600);
        screen.show();
        screen.run().analyse(photo);
        waitFor([&screen] {
            const FormCheckState &s = screen.run().state();
            return !s.analysing && (s.error || !screen.findChildren<MetricCard *>().isEmpty());
        });
        if (!screen.run().state().result) {
            state.SkipWithError("no scores");
            return;
        }
        // The skeleton copy is drawn and the row stored after the scores show: the next
        // photo waits for them, as an archer picks one photo at a time.
        state.PauseTiming();
        waitFor([&screen] {
            const FormCheckState &s = screen.run().state();
            return s.savedEntryId.has_value() || s.error.has_value();
        });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FormCheckLargePhotoToScores)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

// Preparing six 4000 × 3000 JPEG frames for a coaching request, one after another as
// the coaching client does (one decoded frame alive at a time).
#include "cloud/vision_image.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// Draws and saves the six frames and returns their paths. The files live only as long as the
// directory, which the caller must keep until it has read them.
QStringList frameFiles(const QTemporaryDir &dir)
{
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        QImage frame(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&frame);
        QLinearGradient gradient(0, 0, 4000, 3000);
        // Colours shift with i, so the files differ: frame 5 starts with red 30 + 20 * 5 = 130.
        gradient.setColorAt(0, QColor(30 + 20 * i, 90, 60));
        gradient.setColorAt(1, QColor(220, 200 - 10 * i, 150));
        painter.fillRect(frame.rect(), gradient);
        painter.setPen(QPen(Qt::black, 12));
        for (int k = 0; k < 40; ++k)
            painter.drawLine(k * 100, 0, 4000 - k * 90, 3000);
        painter.end();
        files << dir.filePath(QStringLiteral("frame%1.jpg").arg(i));
        frame.save(files.last(), "JPEG", 90);
    }
    return files;
}

void BM_PrepareSixVisionFrames(benchmark::State &state)
{
    QTemporaryDir dir;
    const QStringList files = frameFiles(dir);
    for (auto _ : state) {
        for (const QString &file : files) {
            // result() blocks until the future is done, so the next frame is not started before
            // this one is finished.
            QFuture<QString> text = prepareVisionImage(file);
            benchmark::DoNotOptimize(text.result());
        }
    }
    // ru_maxrss is the peak since the process started, so it also includes drawing the frames.
    // Linux gives it in KiB, hence the division by 1024.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Three iterations make 18 frames; kIsRate divides them by the measured time and kInvert turns
    // that into time per frame.
    state.counters["ms_per_frame"] = benchmark::Counter(
        6.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PrepareSixVisionFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

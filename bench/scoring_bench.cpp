// Scoring a position and painting the target faces.
#include "features/scoring/face_fit.h"
#include "features/scoring/face_painter.h"
#include "features/scoring/ring_painter.h"
#include "features/scoring/round_format.h"
#include "features/scoring/scoring_system.h"
#include "features/scoring/zone_painter.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <random>

namespace {

// Positions spread over and just beyond the face, so every ring and the miss path are taken.
std::vector<std::pair<double, double>> samplePositions()
{
    // The fixed seed gives the same positions on every run of a build, so timings stay comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-1.2, 1.2);
    // The size must stay a power of two, because the loops wrap their index with & 1023.
    std::vector<std::pair<double, double>> points(1024);
    for (auto &p : points)
        p = {d(rng), d(rng)};
    return points;
}

void BM_RingScore(benchmark::State &state)
{
    // The argument is a row index into the format table, so reordering that table changes what is
    // measured. The label set at the end shows which format really ran.
    const RoundFormat &format = RoundFormat::all()[qsizetype(state.range(0))];
    const auto points = samplePositions();
    size_t i = 0;
    for (auto _ : state) {
        // Masking wraps without a division: i = 1024 reads point 0 again.
        const auto &[x, y] = points[i++ & 1023];
        benchmark::DoNotOptimize(format.score(x, y));
    }
    state.SetLabel(format.id().toStdString());
}
BENCHMARK(BM_RingScore)->Arg(3)->Arg(1)->Arg(22); // wa18 (ten rings, X), vegas, field

void BM_ZoneScore(benchmark::State &state)
{
    const ScoringSystem &system = ScoringSystem::byId(u"asa");
    // The same seed yields the same points as in the ring benchmark.
    const auto points = samplePositions();
    size_t i = 0;
    for (auto _ : state) {
        const auto &[x, y] = points[i++ & 1023];
        benchmark::DoNotOptimize(system.score(x, y, true, true));
    }
}
BENCHMARK(BM_ZoneScore);

void BM_RoundFormatById(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(&RoundFormat::byId(u"ifaa_field")); // the last row: the longest scan
}
BENCHMARK(BM_RoundFormatById);

// Used for both the image and the box given to the fits, so the faces always match the canvas.
constexpr int side = 800;
// The outermost mark, (0.7, 0.7), lies about 0.99 from the centre.
const QList<QPointF> sixMarks{{0.05, 0.1}, {-0.2, 0.3}, {0.4, -0.1}, {0.0, -0.6}, {0.7, 0.7}, {-0.9, 0.2}};

template<class Paint>
void paintToImage(benchmark::State &state, Paint paint)
{
    // Allocated once and reused, so a pass times the clearing, the painter's setup and the
    // painting, but no image allocation.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
    }
}

void BM_PaintFace800(benchmark::State &state)
{
    const FaceFit fit = FaceFit::forBox(QSizeF(side, side), 0.92);
    const RoundFormat &format = RoundFormat::byId(u"wa18");
    // The lambda captures by reference, which holds because paintToImage calls it only before
    // returning. The face painter is built anew in each pass, so its construction is timed too.
    paintToImage(state, [&](QPainter &p) { FacePainter(format, sixMarks, fit.centre, fit.radius, Qt::black).paint(p); });
}
BENCHMARK(BM_PaintFace800)->Unit(benchmark::kMillisecond);

void BM_PaintRing800(benchmark::State &state)
{
    const FaceFit fit = FaceFit::forBox(QSizeF(side, side), 0.94);
    const RoundFormat &format = RoundFormat::byId(u"wa18");
    paintToImage(state, [&](QPainter &p) {
        // The font object is also created in every pass and counts towards the time.
        RingPainter(format, fit.centre, fit.radius, sixMarks, QColor(0x00897B), QFont()).paint(p);
    });
}
BENCHMARK(BM_PaintRing800)->Unit(benchmark::kMillisecond);

void BM_PaintZone800(benchmark::State &state)
{
    const ZoneFit fit = ZoneFit::forBox(QSizeF(side, side));
    const ScoringSystem &system = ScoringSystem::byId(u"asa");
    paintToImage(state, [&](QPainter &p) {
        // The fit is computed once outside the loop, so only the painter itself is measured.
        ZonePainter(system, fit, QPointF(0.1, 0.2), sixMarks, true, {QColor(0x00897B), Qt::black}, QFont()).paint(p);
    });
}
BENCHMARK(BM_PaintZone800)->Unit(benchmark::kMillisecond);

} // namespace

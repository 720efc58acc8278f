// Building, shading and picking the 3D bow.
#include "bow3d/bow_colors.h"
#include "bow3d/bow_mesh_builder.h"
#include "bow3d/render/mesh_renderer.h"
#include "bow3d/riser/traced_riser.h"
#include "theme/app_theme.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

BowSpec defaultBow()
{
    BowSpec spec;
    // The sight and rest carry no value of their own, while the stabilizer is given 10.0.
    spec.accessories = {{AccessoryKind::sight, std::nullopt}, {AccessoryKind::rest, std::nullopt},
                        {AccessoryKind::frontStabilizer, 10.0}};
    return spec;
}

// The traced entry with the most silhouette spans, in a patterned finish.
BowSpec largestTracedBow()
{
    const TracedRiser *largest = nullptr;
    size_t most = 0;
    for (const TracedRiser &r : tracedRisers()) {
        size_t spans = 0;
        for (const ProfileRow &row : r.rows)
            spans += row.spans.size();
        // The strict comparison keeps the first of several entries with equal span counts. At
        // least one entry must have a span, because the pointer is dereferenced after the loop
        // without a check.
        if (spans > most) {
            most = spans;
            largest = &r;
        }
    }
    BowSpec spec = defaultBow();
    // The brand and the first alias put the chosen riser into the spec, so every entry that can
    // win needs a non-empty alias list.
    spec.make = largest->brand;
    spec.model = largest->aliases.first();
    spec.finish = BowFinish{QStringLiteral("Camo"), {0xFF4B5320, 0xFF8B7D5B, 0xFF2F2A1E, 0xFF6B8E23}, 1.2,
                            FinishPattern::blotch};
    return spec;
}

void BM_BowBuildCold(benchmark::State &state)
{
    const BowSpec spec = state.range(0) == 0 ? defaultBow() : largestTracedBow();
    tracedRisers(); // the built-in tables load once per process
    size_t tris = 0;
    for (auto _ : state) {
        // This calls the builder directly and not buildBowMesh, the call that the cache-hit
        // benchmark times, so each iteration constructs a mesh.
        const BowMesh mesh = bow3d::buildBow(spec);
        tris = mesh.tris->size();
        benchmark::DoNotOptimize(mesh.tris->data());
    }
    state.SetLabel((state.range(0) == 0 ? "default bow, " : "largest traced riser, patterned, ")
                   + std::to_string(tris) + " triangles");
}
BENCHMARK(BM_BowBuildCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BowBuildCacheHit(benchmark::State &state)
{
    const BowSpec spec = largestTracedBow();
    // This untimed call prepares the mesh, so the loop measures only repeated requests for an
    // equal spec.
    buildBowMesh(spec);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildBowMesh(spec).get());
}
BENCHMARK(BM_BowBuildCacheHit)->Unit(benchmark::kMicrosecond);

void BM_SmoothNormals12k(benchmark::State &state)
{
    TriList base = *buildBowMesh(largestTracedBow())->tris;
    while (base.size() < 12000)
        base.insert(base.end(), base.begin(), base.begin() + qsizetype(std::min<size_t>(base.size(), 12000 - base.size())));
    // A list that was already longer is cut here, which fixes the triangle count whichever riser
    // supplied the mesh.
    base.resize(12000);
    for (auto _ : state) {
        // Copying the 12,000 triangles into a new list is setup, so the clock stands still for it.
        state.PauseTiming();
        auto list = std::make_shared<const TriList>(base); // a new list: no cached normals
        state.ResumeTiming();
        benchmark::DoNotOptimize(smoothNormals(list).get());
    }
}
BENCHMARK(BM_SmoothNormals12k)->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State &state)
{
    const BowSpec spec = state.range(2) == 0 ? defaultBow() : largestTracedBow();
    const auto mesh = buildBowMesh(spec);
    // Colours and painter are prepared once, so the loop measures drawing a frame and not the
    // setup for it.
    const MeshPainter p = MeshPainter::forBow(*mesh, bowColors(AppTheme::light().scheme(), spec), 0.75, 0.18);
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    smoothNormals(mesh->tris); // normals cached
    for (auto _ : state) {
        // Each frame starts from a blank canvas, and the fill is part of the measured time. The
        // QPainter ends with each iteration, before the next fill touches the image.
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        p.paint(painter, QSizeF(size));
    }
    state.SetLabel(std::to_string(mesh->tris->size()) + " triangles");
}
// The arguments are width, height and bow, where 0 is the default bow and 1 the largest traced
// one.
BENCHMARK(BM_RenderFrame)->Args({800, 600, 0})->Args({1920, 1080, 0})->Args({800, 600, 1})->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond);

void BM_PickPart(benchmark::State &state)
{
    const BowSpec spec = largestTracedBow();
    const auto mesh = buildBowMesh(spec);
    const QSizeF size(800, 600);
    // The picked point is 10 pixels below the middle of the 800 x 600 view. The values 0.18 and
    // 0.75 are the ones the frame benchmark passes, but in the opposite order.
    for (auto _ : state)
        benchmark::DoNotOptimize(pickPart(size, QPointF(400, 310), *mesh->tris, spec.ataIn, 0.18, 0.75, 1));
}
BENCHMARK(BM_PickPart)->Unit(benchmark::kMillisecond);

} // namespace

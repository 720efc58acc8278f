// Sight tape costs: a 13-mark tape from 20 to 80 yd generated and rendered to PDF
// bytes (flight model, layout, letter sheet), and one rebuild of the ballistics
// tools at Farthest 80, which runs on every keystroke in the panel's own fields.
#include "ballistics/trajectory_engine.h"
#include "features/sight_tape/ballistics_panel.h"
#include "features/sight_tape/tape_distances.h"
#include "features/sight_tape/tape_layout.h"
#include "features/sight_tape/tape_pdf.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SightTapeGenerateAndPdf(benchmark::State &state)
{
    for (auto _ : state) {
        const TrajectoryEngine engine(300, 400, 0.246, 0, 2.0, 32, 4.5);
        const std::vector<double> distances = TapeDistances::build({}, std::nullopt, 80, 20, 5);
        const TapeLayout layout(engine.tape(distances, false, 20), QStringLiteral("yd"), TapeStyle(), 20, {});
        const QByteArray pdf = buildTapePdf(layout, QStringLiteral("300 fps"), QStringLiteral("Sight tape"));
        benchmark::DoNotOptimize(pdf.size());
    }
}
BENCHMARK(BM_SightTapeGenerateAndPdf)->Unit(benchmark::kMillisecond);

void BM_SightTapeBallisticsToolsRebuild(benchmark::State &state)
{
    const TrajectoryEngine engine(300, 400, 0.246, 0, 2.0, 32, 4.5);
    const BallisticsInputs inputs;
    for (auto _ : state) {
        const BallisticsPanel panel = BallisticsPanel::build(engine, false, 80, inputs);
        benchmark::DoNotOptimize(panel.cutRows.size());
    }
}
BENCHMARK(BM_SightTapeBallisticsToolsRebuild)->Unit(benchmark::kMillisecond);

} // namespace

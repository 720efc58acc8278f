// The chronograph's automatic analysis of a finished recording and one live check.
#include "common/chrono_shot_generator.h"
#include "features/chrono/chrono_reconcile.h"
#include "features/chrono/live/live_shot_watcher.h"
#include "features/chrono/onset_detector.h"
#include "features/chrono/shot_analyzer.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A small pair of models of the installed layout: a few shallow trees and a full weight vector.
ChronoModels benchModels()
{
    // Each tree is three nodes stored as parallel arrays. Node 0 holds feature t and the threshold
    // 0.5 and points to nodes 1 and 2; these have feature -1 and carry the values 0.2 and 0.1. The
    // 20 trees name features 0 to 19.
    QJsonArray trees;
    for (int t = 0; t < 20; ++t)
        trees.append(QJsonObject{{"feature", QJsonArray{t, -1, -1}},
                                 {"threshold", QJsonArray{0.5, 0, 0}},
                                 {"left", QJsonArray{1, 0, 0}},
                                 {"right", QJsonArray{2, 0, 0}},
                                 {"value", QJsonArray{0, 0.2, 0.1}}});
    const QJsonObject bow{{"trees", trees}, {"version", "bench"}, {"inputDim", 242}, {"baseline", 1.0},
                          {"threshold", 0.5}};
    QJsonArray means, stds, weights;
    // One loop fills all three arrays, so they keep the same length of 239. The weights alternate
    // in sign.
    for (int i = 0; i < 239; ++i) {
        means.append(0.0);
        stds.append(1.0);
        weights.append(i % 2 ? 0.01 : -0.01);
    }
    const QJsonObject impact{{"version", "bench"}, {"bias", 3.0}, {"means", means}, {"stds", stds},
                             {"weights", weights}, {"thresholds", QJsonObject{{"recall99", 0.2}}}};
    // The models go in as JSON text through the ordinary parser, and this happens before any
    // timing.
    return ChronoModels::fromJson(QString::fromUtf8(QJsonDocument(bow).toJson()),
                                  QString::fromUtf8(QJsonDocument(impact).toJson()));
}

void BM_ChronoFullAnalysis(benchmark::State &state)
{
    ChronoShotGenerator gen(5.0);
    gen.addShot(2.6, yd20, 20, 300);
    const auto samples = gen.samples();
    // Argument 0 runs without models, so the analyzer receives a null pointer. The optional lives
    // outside the loop because the analyzer is handed a pointer into it.
    const std::optional<ChronoModels> models = state.range(0) ? std::optional(benchModels()) : std::nullopt;
    for (auto _ : state) {
        // Two independent readings are made from the same samples, one from the envelope and one
        // from the shot analyzer, and the last step chooses between them. When the analyzer finds
        // nothing, the choice gets an empty optional in its place.
        const Envelope env = OnsetDetector().envelope(44100, samples);
        const auto envelope = OnsetDetector::autoAnalyze(env, std::nullopt, yd20, 20);
        const auto best = ShotAnalyzer::best(
            ShotAnalyzer::analyze(std::nullopt, models ? &*models : nullptr, 44100, samples, yd20, 20));
        const auto chosen =
            ChronoReconcile::choose(envelope, std::nullopt, best ? std::optional(best->toReading()) : std::nullopt);
        benchmark::DoNotOptimize(chosen);
    }
}
BENCHMARK(BM_ChronoFullAnalysis)->Arg(0)->Arg(1)->ArgName("models")->Unit(benchmark::kMillisecond);

// One 250 ms live check at 60 s of recording without a shot: the envelope of the
// whole minute, the band stream fed only the newest quarter second.
void BM_ChronoLiveCheckAt60s(benchmark::State &state)
{
    ChronoShotGenerator gen(60.25);
    const auto samples = gen.samples();
    // At 44,100 samples a second, 11,025 samples are 250 ms. Taken off 60.25 s of recording, they
    // leave exactly the first 60 s for the warm-up check.
    const size_t before = samples.size() - 11025;
    for (auto _ : state) {
        state.PauseTiming();
        // A watcher remembers what it has already heard, so every iteration needs a new one. Its
        // first check takes in the whole minute while the clock is stopped; the timed check then
        // gets the full recording, of which only the last quarter second is new.
        LiveShotWatcher watcher(MultibandLiveTracker(std::nullopt, nullptr, yd20, 20), yd20, 20, std::nullopt);
        watcher.check(std::span(samples.data(), before));
        state.ResumeTiming();
        benchmark::DoNotOptimize(watcher.check(samples));
    }
}
// The count is fixed because every iteration repeats the long untimed warm-up.
BENCHMARK(BM_ChronoLiveCheckAt60s)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

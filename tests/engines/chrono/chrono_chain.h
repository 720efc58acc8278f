/*
 * Turns raw 16-bit samples into one optional reading per method plus the final pick, so a test can
 * judge each stage by itself. The rate is fixed at 44100, so recordings made at another rate would
 * be timed wrongly.
 */
#pragma once
// Runs a recording through the chronograph's automatic chain as the screens do:
// envelope and automatic pair, multiband analysis and its best shot, reconciliation.

#include "features/chrono/chrono_reconcile.h"
#include "features/chrono/onset_detector.h"
#include "features/chrono/shot_analyzer.h"

struct ChainResult
{
    std::optional<ChronoReading> envelope;
    std::optional<ChronoReading> multiband;
    std::optional<ChronoReading> chosen;
};

// expectedFps reaches the envelope pairing and the final choice, but not the multiband analysis,
// which gets the arrow length and models instead.
inline ChainResult runChronoChain(const std::vector<int16_t> &samples, double distanceM, double celsius,
                                  std::optional<double> arrowLengthM = std::nullopt,
                                  const ChronoModels *models = nullptr,
                                  std::optional<double> expectedFps = std::nullopt)
{
    ChainResult r;
    const Envelope env = OnsetDetector().envelope(44100, samples);
    OnsetDetector::AutoOptions options;
    options.arrowLengthM = arrowLengthM;
    r.envelope = OnsetDetector::autoAnalyze(env, expectedFps, distanceM, celsius, options);
    // Without a best shot, multiband stays empty and the choice rests on the envelope side.
    if (const auto best = ShotAnalyzer::best(ShotAnalyzer::analyze(arrowLengthM, models, 44100, samples, distanceM,
                                                                   celsius)))
        r.multiband = best->toReading();
    r.chosen = ChronoReconcile::choose(r.envelope, expectedFps, r.multiband);
    return r;
}

/*
 * Declares the steps that turn samples into graded shots, as static functions with no state of
 * their own. analyze() runs the whole chain. The steps can also be called singly: acceptRelease()
 * yields the ReleaseCandidate that assess() needs, together with a SearchWindow built for the same
 * distance and temperature. Times are in seconds from the start of the recording.
 */
#pragma once

#include "features/chrono/classify/chrono_models.h"
#include "features/chrono/impact_resolver.h"
#include "features/chrono/models/chrono_reading.h"
#include "features/chrono/signal/band_onset_stream.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Release-to-impact gaps in seconds at 80, 500 and 140 fps, sound return included.
struct SearchWindow
{
    // searchWindow() fills these by position, so reordering the fields would silently swap the
    // limits.
    double maxGap = 0.0;
    double minGap = 0.0;
    double reportableMaxGap = 0.0;
};

struct ReleaseCandidate
{
    BandOnset onset;
    double peakSec = 0.0;
    double energyOnsetSec = 0.0;
    // NaN when no clear low-band rise was found, so test it before comparing.
    double lowShapeSec = 0.0;
    double releaseSec = 0.0;
    // Comes from the bow classifier when classified is set, else from bowScore().
    double score = 0.0;
    bool classified = false;
    bool conditional = false;
};

// The multiband detector: band onsets judged as bow releases, impacts from the
// impact resolver, and a graded analysis per shot.
class ShotAnalyzer
{
public:
    static std::vector<ShotAnalysis> analyze(std::optional<double> arrowLengthM, const ChronoModels *models,
                                             int sampleRate, std::span<const int16_t> samples, double distanceM,
                                             double celsius);
    static std::optional<ShotAnalysis> best(const std::vector<ShotAnalysis> &analyses);
    static SearchWindow searchWindow(double distanceM, double celsius);
    static double returnPathSec(double distanceM, double celsius);
    static std::optional<ReleaseCandidate> acceptRelease(const ChronoModels *models, const BandOnset &onset,
                                                         const BandOnsetResult &result, int sampleRate,
                                                         std::span<const int16_t> samples, double minGap,
                                                         double scoreMin = 8.0, double loudMin = 0.02);
    // The cache and the budget are handed to the impact resolver as given; analyze() leaves both
    // at their defaults.
    static std::optional<ShotAnalysis> assess(const ChronoModels *models, const ReleaseCandidate &candidate,
                                              const BandOnsetResult &result, int sampleRate,
                                              std::span<const int16_t> samples, const SearchWindow &window,
                                              double distanceM, double celsius, double tipDistanceM,
                                              ImpactCache *impactCache = nullptr,
                                              std::optional<int> scoreBudget = std::nullopt);
    static double bowScore(const BandOnset &onset, const BandOnsetResult &result, double peakSec, double tailSec);
    static double snr(const BandOnsetResult &result, double releasePeakSec, double impactSec);
};

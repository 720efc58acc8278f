#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

struct ImpactCandidate
{
    double timeSec = 0.0;
    double strength = 0.0;
    double kurtosis = 0.0;
    bool metallic = false;
    double score = 0.0;
    std::vector<double> bandEnergies;
};

struct ImpactResult
{
    std::optional<double> impactness;
    bool unlikeImpact = false;
    bool clearerLater = false;
    double impactSec = 0.0;
    double margin = 0.0;
    bool echo = false;
    bool metallic = false;
};

// Probability that the sound at a time (seconds) is an arrow landing, or nothing.
using ImpactClassifier = std::function<std::optional<double>(double)>;
// Impact probabilities by half-millisecond key, kept by the caller across calls.
using ImpactCache = std::map<long long, std::optional<double>>;

// Finds the arrow's impact after a release among the broadband rises of seven bands.
class ImpactResolver
{
public:
    static std::optional<ImpactResult> resolve(const ImpactClassifier &classifier, int sampleRate,
                                               std::span<const int16_t> samples, std::optional<int> scoreBudget,
                                               ImpactCache *cache, double releaseSec, double recallThreshold,
                                               double maxGap, double minGap);
    static std::vector<double> prefix(const std::vector<double> &values);
};

#pragma once

#include "features/chrono/models/chrono_reading.h"
#include "features/chrono/models/envelope.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct OnsetCandidate
{
    double timeSec = 0.0;
    double level = 0.0;
};

// The loudness-envelope detector: sharp rises over the background, paired into a
// release and an impact. Every detector uses the same framing; only the threshold
// ratio varies. Distances are metres, temperatures °C; an optional arrow length
// shortens the flight distance as for the multiband side.
class OnsetDetector
{
public:
    explicit OnsetDetector(double thresholdRatio = 8.0) : thresholdRatio(thresholdRatio) {}

    double highPassHz = 200.0;
    double frameMs = 1.0;
    double riseRatio = 4.0;
    double thresholdRatio;
    double minGapMs = 60.0;
    double lookbackMs = 30.0;

    static double speedOfSound(double celsius) { return ChronoPhysics::speedOfSound(celsius); }

    Envelope envelope(int sampleRate, std::span<const int16_t> samples) const;

    static std::vector<OnsetCandidate> findAllOnsets(const Envelope &env, double floorRatio = 3.0,
                                                     int maxCandidates = 20);

    std::optional<ChronoReading> analyzeEnvelope(const Envelope &env, double distanceM, double celsius,
                                                 std::optional<double> searchStartSec = std::nullopt,
                                                 std::optional<double> searchEndSec = std::nullopt,
                                                 std::optional<double> arrowLengthM = std::nullopt) const;

    struct AutoOptions
    {
        bool graceOnly = false;
        double minFloorRatio = 2.0;
        std::optional<double> scopeStartSec;
        std::optional<double> scopeEndSec;
        std::optional<double> arrowLengthM;
    };
    static std::optional<ChronoReading> autoAnalyze(const Envelope &env, std::optional<double> expectedFps,
                                                    double distanceM, double celsius, const AutoOptions &options);
    static std::optional<ChronoReading> autoAnalyze(const Envelope &env, std::optional<double> expectedFps,
                                                    double distanceM, double celsius)
    {
        return autoAnalyze(env, expectedFps, distanceM, celsius, AutoOptions{});
    }

    std::optional<ChronoReading> plausiblePair(std::optional<double> scopeEndSec, const Envelope &env,
                                               std::optional<double> expectedFps, double distanceM,
                                               double searchStartSec, double celsius,
                                               std::optional<double> arrowLengthM = std::nullopt) const;

    static std::optional<ChronoReading> fromOnsets(const Envelope &env, double distanceM, double impactSec,
                                                   double releaseSec, double celsius, double threshold,
                                                   std::optional<double> arrowLengthM = std::nullopt);

    static double onsetSnr(const Envelope &env, int impactFrame, int releaseFrame);
    static std::vector<float> recentFloorOf(const std::vector<float> &levels, int skippedFrames);

private:
    bool rises(const Envelope &env, int i, double ratio) const;
    int firstOnset(const Envelope &env, int from, int start, int end) const;
    int walkBack(const Envelope &env, int g, int lowerBound) const;
};

class ClassifierBiquad;

// Builds the envelope of a growing recording: each feed takes the whole recording
// so far and filters only the frames not yet seen; build gives exactly what
// `OnsetDetector::envelope` gives for the same samples.
class EnvelopeBuilder
{
public:
    EnvelopeBuilder(const OnsetDetector &detector, int sampleRate);
    ~EnvelopeBuilder();
    EnvelopeBuilder(EnvelopeBuilder &&) noexcept;
    EnvelopeBuilder &operator=(EnvelopeBuilder &&) noexcept;

    void feed(std::span<const int16_t> samples);
    Envelope build() const;

private:
    double _highPassHz;
    int _sampleRate;
    long long _frameLen;
    std::unique_ptr<ClassifierBiquad> _filter; // 200 Hz high-pass primed with the first sample
    std::vector<float> _rms;
    double _maxHp = 1.0;
    double _maxRaw = 1.0;
};

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class ClassifierFilterType { highpass, lowpass };

// Butterworth section (Q 1/√2) used to split a sound into bands for the classifiers.
class ClassifierBiquad
{
public:
    // `firstInput` primes both previous inputs, so a constant offset of that value gives no transient.
    ClassifierBiquad(ClassifierFilterType type, double cutoffHz, double sampleRate, double firstInput = 0.0);
    static std::vector<double> coefficients(ClassifierFilterType type, double cutoffHz, double sampleRate);
    double process(double x);

    double b0, b1, b2, a1, a2;

private:
    double _x1 = 0.0, _x2 = 0.0, _y1 = 0.0, _y2 = 0.0;
};

struct BownessWindow
{
    double peakTime = 0.0;
    double dipRatio = 0.0;
    std::vector<double> features;
};

namespace EventFeatures {
std::optional<std::vector<double>> melPatch(std::span<const int16_t> samples, int sampleRate, double timeSec);
std::optional<std::vector<double>> scalars(std::span<const int16_t> samples, int sampleRate, double timeSec);
std::optional<std::vector<double>> vector(std::span<const int16_t> samples, int sampleRate, double timeSec);
} // namespace EventFeatures

namespace BownessFeatures {
std::optional<BownessWindow> extract(std::span<const int16_t> samples, int sampleRate, double timeSec);
} // namespace BownessFeatures

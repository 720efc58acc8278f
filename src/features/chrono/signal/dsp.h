#pragma once

#include <vector>

// One second-order section in transposed direct form II (a0 normalised to 1).
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    double process(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    // A fresh 200 Hz Butterworth high-pass.
    static Biquad highPass(double sampleRate);
    // A fresh band-pass at 0 dB peak gain with quality factor q.
    static Biquad bandPass(double sampleRate, double centreHz, double q = 1.8);
};

// Band-pass sections applied in series.
struct BandFilter
{
    BandFilter(int sections, double sampleRate, double centreHz);
    std::vector<Biquad> stages;

    double process(double x)
    {
        for (Biquad &stage : stages)
            x = stage.process(x);
        return x;
    }
};

namespace Dsp {
// Element ⌊(n − 1) × q⌋ of the ascending sorted values; 0 for none.
double quantile(const std::vector<double> &values, double q);
double quantile(const double *begin, const double *end, double q);
double cosine(const std::vector<double> &a, const std::vector<double> &b);
// Excess kurtosis of values[from, to), clipped to the list; 0 for 3 values or fewer.
double kurtosis(const std::vector<double> &values, long long from, long long to);
} // namespace Dsp

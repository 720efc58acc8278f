/*
 * Designs second-order filters and computes summary statistics over arrays of doubles. The
 * builders return sections with zeroed delay state, so a section belongs to one stream and takes
 * its samples in order. The statistics keep nothing between calls and answer 0 where the input is
 * empty, too short or too flat to divide by.
 */
#include "features/chrono/signal/dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Biquad Biquad::highPass(double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * 200.0 / sampleRate;
    // This is sin(w) / (2Q) with Q = 1/√2, the Butterworth value.
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double cw = std::cos(w);
    Biquad s;
    s.b0 = (1.0 + cw) / 2.0 / (1.0 + alpha);
    s.b1 = -(1.0 + cw) / (1.0 + alpha);
    s.b2 = s.b0;
    s.a1 = -2.0 * cw / (1.0 + alpha);
    s.a2 = (1.0 - alpha) / (1.0 + alpha);
    return s;
}

Biquad Biquad::bandPass(double sampleRate, double centreHz, double q)
{
    const double w = 2.0 * std::numbers::pi * centreHz / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    Biquad s;
    s.b0 = alpha / (1.0 + alpha);
    // With b1 zero and b2 the negative of b0, the gain is zero at 0 Hz and at half the sample
    // rate.
    s.b1 = 0.0;
    s.b2 = -alpha / (1.0 + alpha);
    s.a1 = -2.0 * std::cos(w) / (1.0 + alpha);
    s.a2 = (1.0 - alpha) / (1.0 + alpha);
    return s;
}

BandFilter::BandFilter(int sections, double sampleRate, double centreHz)
{
    for (int i = 0; i < sections; ++i)
        stages.push_back(Biquad::bandPass(sampleRate, centreHz));
}

namespace Dsp {
double quantile(const double *begin, const double *end, double q)
{
    if (end <= begin)
        return 0.0;
    std::vector<double> sorted(begin, end);
    // Rounds down instead of interpolating: 10 values with q = 0.25 give floor(9 × 0.25) = 2, the
    // third smallest.
    const auto index = static_cast<size_t>(std::floor(double(sorted.size() - 1) * std::clamp(q, 0.0, 1.0)));
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(index), sorted.end());
    return sorted[index];
}

double quantile(const std::vector<double> &values, double q)
{
    return quantile(values.data(), values.data() + values.size(), q);
}

double cosine(const std::vector<double> &a, const std::vector<double> &b)
{
    const size_t n = std::min(a.size(), b.size());
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < n; ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    if (aa < 1e-30 || bb < 1e-30)
        return 0.0;
    return ab / std::sqrt(aa * bb);
}

double kurtosis(const std::vector<double> &values, long long from, long long to)
{
    const long long lo = std::max<long long>(from, 0);
    const long long hi = std::min<long long>(static_cast<long long>(values.size()), to);
    const long long n = hi - lo;
    if (n <= 3)
        return 0.0;
    double mean = 0.0;
    for (long long i = lo; i < hi; ++i)
        mean += values[static_cast<size_t>(i)];
    mean /= double(n);
    double m2 = 0.0, m4 = 0.0;
    for (long long i = lo; i < hi; ++i) {
        const double d = values[static_cast<size_t>(i)] - mean;
        const double d2 = d * d;
        m2 += d2;
        m4 += d2 * d2;
    }
    m2 /= double(n);
    m4 /= double(n);
    if (m2 < 1e-18)
        return 0.0;
    // Subtracting 3 puts a normal distribution at 0; values alternating between -1 and 1 give 1 /
    // 1 - 3 = -2.
    return m4 / (m2 * m2) - 3.0;
}
} // namespace Dsp

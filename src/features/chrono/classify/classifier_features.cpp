/*
 * Turns 16-bit samples around one moment into a list of numbers in a fixed order. The extractors
 * cut a window out of the recording, split it into frequency bands with biquad pairs, and measure
 * how the level rises, decays, repeats and spreads over the bands. EventFeatures joins 15 scalars
 * to a 224-cell patch of time against frequency. BownessFeatures first finds the strongest point
 * near the given time, then centres its measurements and the same patch on that point. A window
 * that runs past either end of the recording gives nothing, not a padded result.
 */
#include "features/chrono/classify/classifier_features.h"

#include "features/chrono/models/chrono_reading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using ChronoPhysics::nearest;

// Second-order design with the terms divided by a0, returned as b0, b1, b2, a1, a2; the
// constructor unpacks them in that order. The cutoff must stay below half the sample rate. With a
// cutoff at a quarter of the rate, w is π/2, alpha 0.707 and a0 1.707, so the lowpass gives 0.293,
// 0.586, 0.293, 0 and 0.172.
std::vector<double> ClassifierBiquad::coefficients(ClassifierFilterType type, double cutoffHz, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * cutoffHz / sampleRate;
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double a0 = 1.0 + alpha;
    const double cw = std::cos(w);
    const double a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
    // The lowpass b terms add up to 1 + a1 + a2, so a constant passes at gain 1. The highpass b
    // terms cancel to zero, so a constant is blocked.
    if (type == ClassifierFilterType::lowpass)
        return {(1.0 - cw) / 2.0 / a0, (1.0 - cw) / a0, (1.0 - cw) / 2.0 / a0, a1, a2};
    return {(1.0 + cw) / 2.0 / a0, -(1.0 + cw) / a0, (1.0 + cw) / 2.0 / a0, a1, a2};
}

ClassifierBiquad::ClassifierBiquad(ClassifierFilterType type, double cutoffHz, double sampleRate, double firstInput)
    : _x1(firstInput), _x2(firstInput)
{
    const auto c = coefficients(type, cutoffHz, sampleRate);
    b0 = c[0];
    b1 = c[1];
    b2 = c[2];
    a1 = c[3];
    a2 = c[4];
}

// The output comes from the present input, the last two inputs and the last two outputs. Samples
// must arrive in order and without gaps, and one object serves one signal, because the history
// carries over between calls.
double ClassifierBiquad::process(double x)
{
    const double y = b0 * x + b1 * _x1 + b2 * _x2 - a1 * _y1 - a2 * _y2;
    // The older slot is filled first; the other order would put the new sample in both.
    _x2 = _x1;
    _x1 = x;
    _y2 = _y1;
    _y1 = y;
    return y;
}

namespace {
// The segment [start, start + count) normalised, or nothing when it does not fit.
std::optional<std::vector<double>> segment(std::span<const int16_t> samples, long long start, long long count)
{
    // Signed arithmetic lets a window that opens before the recording show up as a negative start.
    // A count of zero passes and gives an empty list.
    if (start < 0 || count < 0 || start + count > static_cast<long long>(samples.size()))
        return std::nullopt;
    std::vector<double> out(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = samples[static_cast<size_t>(start + i)] / 32768.0;
    return out;
}

// Runs the highpass, then the lowpass, sample by sample. Both start from silence, so the output
// opens with a settling transient; callers cut their windows with extra time in front of what they
// measure. The upper edge is held to 0.45 of the sample rate: at 16000 Hz, a 12000 Hz edge becomes
// 7200 Hz.
std::vector<double> bandFilter(const std::vector<double> &x, double lo, double hi, double sr)
{
    ClassifierBiquad high(ClassifierFilterType::highpass, lo, sr);
    ClassifierBiquad low(ClassifierFilterType::lowpass, std::min(hi, 0.45 * sr), sr);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = low.process(high.process(x[i]));
    return y;
}

// Largest normalised autocorrelation of d over the lags, 0 when none is positive.
double periodicity(const std::vector<double> &d, long long lagFrom, long long lagTo)
{
    // The divisor is the energy of the whole list, while a lag of L has only m - L products, so
    // longer lags score lower. For {1, -1, 1, -1} the energy is 4; lag 1 gives -0.75 and lag 2
    // gives 2 / 4, so lags 1 to 2 return 0.5.
    double energy = 0.0;
    for (double v : d)
        energy += v * v;
    // The negated test also catches a NaN energy, along with silence, before the division.
    if (!(energy > 1e-20))
        return 0.0;
    const auto m = static_cast<long long>(d.size());
    double best = 0.0;
    for (long long lag = lagFrom; lag <= lagTo; ++lag) {
        double r = 0.0;
        for (long long u = 0; u + lag < m; ++u)
            r += d[static_cast<size_t>(u)] * d[static_cast<size_t>(u + lag)];
        best = std::max(best, r / energy);
    }
    return best;
}

// Copies [from, to) and removes its mean, so that a constant offset does not pass for correlation
// in periodicity. The caller must keep 0 <= from <= to <= size.
std::vector<double> centred(const std::vector<double> &values, long long from, long long to)
{
    std::vector<double> d(values.begin() + from, values.begin() + to);
    double mean = 0.0;
    for (double v : d)
        mean += v;
    mean /= double(std::max<size_t>(d.size(), 1));
    for (double &v : d)
        v -= mean;
    return d;
}
} // namespace

namespace EventFeatures {
// Builds 16 bands by 14 frames of 10 ms, from t - 0.04 s to t + 0.10 s. Values are logarithms
// relative to the loudest cell, from -10 to 0, so the recording's gain largely drops out.
std::optional<std::vector<double>> melPatch(std::span<const int16_t> samples, int sampleRate, double t)
{
    const double sr = sampleRate;
    // The window opens 0.05 s before the first frame to let the filters settle; 0.05 + 14 × 0.01
    // makes the 0.19 s length.
    const auto start = static_cast<long long>(std::floor((t - 0.04 - 0.05) * sr));
    const auto count = static_cast<long long>(std::ceil(0.19 * sr));
    const auto seg = segment(samples, start, count);
    if (!seg)
        return std::nullopt;
    // Sixteen equal ratios of about 1.297 take the band edges from 100 to 6400 Hz.
    const double r = std::pow(64.0, 1.0 / 16.0);
    const auto skip = static_cast<long long>(std::floor(0.05 * sr));
    const double frame = 0.01 * sr;
    // Cells are stored band by band: band 2, frame 3 sits at 2 × 14 + 3 = 31.
    std::vector<double> cells(224, 0.0);
    std::vector<int> counts(224, 0);
    for (int b = 0; b < 16; ++b) {
        const auto y = bandFilter(*seg, 100.0 * std::pow(r, b), 100.0 * std::pow(r, b + 1), sr);
        for (long long j = skip; j < count; ++j) {
            // A frame can be a fractional number of samples, such as 220.5 at 22050 Hz, so frames
            // may differ by one sample and counts holds the real number in each.
            const auto k = static_cast<long long>(std::floor(double(j - skip) / frame));
            if (k >= 0 && k < 14) {
                cells[static_cast<size_t>(b * 14 + k)] += std::abs(y[static_cast<size_t>(j)]);
                counts[static_cast<size_t>(b * 14 + k)] += 1;
            }
        }
    }
    double top = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < cells.size(); ++i) {
        const double mean = counts[i] > 0 ? cells[i] / counts[i] : 0.0;
        cells[i] = std::log(mean + 1e-9);
        top = std::max(top, cells[i]);
    }
    if (!std::isfinite(top))
        return std::nullopt;
    // A cell at a hundredth of the loudest becomes about -4.6. In a silent window the cells are
    // equal, so the patch is 0 throughout, not -10.
    for (double &c : cells)
        c = std::max(c - top, -10.0);
    return cells;
}

// Derives 15 numbers from one envelope, four band energies and the raw samples. The body of the
// sound is [p1, p2), and the stretches before and after it are compared with it. Returns nothing
// when the window does not fit or the body has no level.
std::optional<std::vector<double>> scalars(std::span<const int16_t> samples, int sampleRate, double t)
{
    const double sr = sampleRate;
    const auto start = static_cast<long long>(std::floor((t - 0.02 - 0.05) * sr));
    const auto end = static_cast<long long>(std::ceil((t + 0.1) * sr));
    const auto seg = segment(samples, start, end - start);
    if (!seg || end <= start)
        return std::nullopt;
    const auto n = end - start;
    // The segment starts 0.07 s before t, so p0 is about t - 20 ms, p1 t - 5 ms, p2 t + 35 ms, p3
    // t + 60 ms and p4 t + 100 ms. p3 and p4 are cut at the segment's end, since rounding can push
    // them past it; p2 is tested because the body must be whole.
    const auto p0 = static_cast<long long>(std::floor(0.05 * sr));
    const auto p1 = p0 + static_cast<long long>(std::floor(0.015 * sr));
    const auto p2 = p0 + static_cast<long long>(std::floor(0.055 * sr));
    const auto p3 = std::min(p0 + static_cast<long long>(std::floor(0.08 * sr)), n);
    const auto p4 = std::min(p0 + static_cast<long long>(std::floor(0.12 * sr)), n);
    if (p2 > n)
        return std::nullopt;
    const double edges[4][2] = {{50, 150}, {150, 800}, {800, 1800}, {1800, 6000}};
    std::vector<std::vector<double>> y;
    for (const auto &e : edges)
        y.push_back(bandFilter(*seg, e[0], e[1], sr));
    double ev[4] = {0, 0, 0, 0}, la[4] = {0, 0, 0, 0}, hin = 0.0, hout = 0.0;
    std::vector<double> env(static_cast<size_t>(n), 0.0);
    // One-pole smoothing with a time constant of 1 ms; at 44100 Hz a step closes about 2.2% of the
    // gap to the new value.
    const double k = 1.0 - std::exp(-1.0 / (0.001 * sr));
    double prev = 0.0;
    // One pass gathers the band energies of the body (ev) and of the late stretch (la), plus the
    // top band's energy inside the body (hin) and after it (hout).
    for (long long i = 0; i < n; ++i) {
        const auto ui = static_cast<size_t>(i);
        for (int b = 0; b < 4; ++b) {
            const double v2 = y[static_cast<size_t>(b)][ui] * y[static_cast<size_t>(b)][ui];
            if (i >= p1 && i < p2)
                ev[b] += v2;
            if (i >= p3 && i < p4)
                la[b] += v2;
            if (b == 3 && i >= p1) {
                if (i < p2)
                    hin += v2;
                else if (i < p4)
                    hout += v2;
            }
        }
        const double v = std::abs(y[1][ui] + y[2][ui]);
        prev = prev + (v - prev) * k;
        env[ui] = prev;
    }
    long long ip = p1;
    double P = -1.0;
    // Strictly greater keeps the first of equal peaks. The check below ensures P is above zero for
    // the later divisions.
    for (long long i = p1; i < p2; ++i)
        if (env[static_cast<size_t>(i)] > P) {
            P = env[static_cast<size_t>(i)];
            ip = i;
        }
    if (!(P > 0.0))
        return std::nullopt;
    // Walks back to where the envelope is under 20% of the peak, but no further than p1.
    long long i20 = ip;
    while (i20 >= p1 && !(env[static_cast<size_t>(i20)] < 0.2 * P))
        --i20;
    if (i20 < p1)
        i20 = p1;
    // The peak itself reaches 90%, so this forward scan always finds a sample.
    long long i90 = ip;
    for (long long i = i20; i <= ip; ++i)
        if (env[static_cast<size_t>(i)] >= 0.9 * P) {
            i90 = i;
            break;
        }
    // If the level does not fall below 30% before p3, the decay is taken to last until the final
    // sample there.
    long long iD = p3 - 1;
    for (long long i = ip; i < p3; ++i)
        if (env[static_cast<size_t>(i)] < 0.3 * P) {
            iD = i;
            break;
        }
    const double N = double(p2 - p1);
    // h counts samples at half the peak or more wherever they lie, so two separate bumps add up.
    double h = 0.0, mu = 0.0;
    for (long long i = p1; i < p2; ++i) {
        mu += env[static_cast<size_t>(i)];
        if (env[static_cast<size_t>(i)] >= 0.5 * P)
            h += 1.0;
    }
    mu /= N;
    double var = 0.0, m4 = 0.0;
    for (long long i = p1; i < p2; ++i) {
        const double d = env[static_cast<size_t>(i)] - mu;
        var += d * d;
        m4 += d * d * d * d;
    }
    var /= N;
    // Fourth moment over squared variance, without subtracting 3; a nearly flat envelope gives 0.
    const double kurt = var > 1e-20 ? (m4 / N) / (var * var) : 0.0;
    // The mean square equals variance plus squared mean, so this is the envelope's RMS without
    // another pass.
    const double R = std::sqrt(var + mu * mu);
    auto rms = [&](long long a, long long b) {
        if (b <= a)
            return 0.0;
        double s = 0.0;
        for (long long i = a; i < b; ++i)
            s += env[static_cast<size_t>(i)] * env[static_cast<size_t>(i)];
        return std::sqrt(s / double(b - a));
    };
    const double G = ev[0] + ev[1] + ev[2] + ev[3];
    if (!(G > 0.0))
        return std::nullopt;
    const double laSum = la[0] + la[1] + la[2] + la[3];
    const double lateLow = laSum > 1e-20 ? (la[0] + la[1]) / laSum : 0.0;
    const double highAfter = hin + hout > 1e-20 ? hout / (hin + hout) : 0.0;
    const double crest = R > 1e-20 ? P / R : 0.0;
    double rho = 0.0;
    // Uses the unfiltered samples, whose scale cancels inside periodicity. The lags span about 1
    // to 15 ms, or pitches from 1000 down to 67 Hz.
    if (p3 - p1 >= 65) {
        std::vector<double> raw;
        for (long long i = p1; i < p3; ++i)
            raw.push_back(samples[static_cast<size_t>(start + i)]);
        const auto d = centred(raw, 0, static_cast<long long>(raw.size()));
        rho = periodicity(d, std::max<long long>(1, nearest(0.001 * sr)),
                          std::min<long long>(p3 - p1 - 1, nearest(0.015 * sr)));
    }
    // Converts sample counts to milliseconds. The list below has no labels, so a value is known by
    // its position alone, and reordering changes what a reader sees.
    const double q = 1000.0 / sr;
    return std::vector<double>{double(i90 - i20) * q, double(iD - ip) * q, h * q, rms(p0, p1) / P, rms(p2, p3) / P,
                               ev[0] / G, ev[1] / G, ev[2] / G, ev[3] / G, kurt, crest, rms(p3, p4) / P, lateLow, rho,
                               highAfter};
}

// Puts the 15 scalars ahead of the 224 patch cells. If either part is missing nothing is returned,
// so a result has exactly 239 values.
std::optional<std::vector<double>> vector(std::span<const int16_t> samples, int sampleRate, double t)
{
    auto head = scalars(samples, sampleRate, t);
    if (!head)
        return std::nullopt;
    const auto patch = melPatch(samples, sampleRate, t);
    if (!patch)
        return std::nullopt;
    head->insert(head->end(), patch->begin(), patch->end());
    return head;
}
} // namespace EventFeatures

namespace BownessFeatures {
double log10Of(double x) { return std::log(x) / std::log(10.0); }

// Describes the strongest point within about 60 ms of t with 18 numbers followed by the patch, 242
// in all. Returns nothing if the window from t - 0.25 s to t + 0.2 s does not fit or the search
// finds no level.
std::optional<BownessWindow> extract(std::span<const int16_t> samples, int sampleRate, double t)
{
    const double sr = sampleRate;
    // The 0.001 is in samples: a product that lands a hair below a whole number still reaches it,
    // and the end is treated alike. At 44100 Hz and t = 1 the window is 33075 to 52920.
    const auto start = static_cast<long long>(std::floor((t - 0.25) * sr + 0.001));
    const auto end = static_cast<long long>(std::ceil((t + 0.2) * sr - 0.001));
    const auto seg = segment(samples, start, end - start);
    if (!seg || end <= start)
        return std::nullopt;
    const long long n = end - start;
    const long long w = std::max<long long>(1, nearest(0.002 * sr));
    const long long half = w / 2;
    const double edges[6][2] = {{60, 150}, {150, 400}, {400, 1000}, {1000, 2500}, {2500, 6000}, {6000, 12000}};
    std::vector<std::vector<double>> B;
    for (const auto &e : edges) {
        const auto y = bandFilter(*seg, e[0], e[1], sr);
        // pre[i] is the sum of the first i magnitudes, so a mean over [a, b) costs one subtraction
        // however wide the smoothing is.
        std::vector<double> pre(static_cast<size_t>(n + 1), 0.0);
        for (long long i = 0; i < n; ++i)
            pre[static_cast<size_t>(i + 1)] = pre[static_cast<size_t>(i)] + std::abs(y[static_cast<size_t>(i)]);
        std::vector<double> m(static_cast<size_t>(n));
        for (long long j = 0; j < n; ++j) {
            // At the edges the window shrinks and the divisor with it, so the ends are not pulled
            // towards zero.
            const long long a = std::max<long long>(0, j - half), b = std::min(n, j + w - half);
            m[static_cast<size_t>(j)] = b > a ? (pre[static_cast<size_t>(b)] - pre[static_cast<size_t>(a)]) / double(b - a)
                                              : 0.0;
        }
        B.push_back(std::move(m));
    }
    // Only the bands from 150 to 2500 Hz form the envelope; the outer ones still count in the
    // energy shares.
    std::vector<double> env(static_cast<size_t>(n));
    for (size_t i = 0; i < env.size(); ++i)
        env[i] = B[1][i] + B[2][i] + B[3][i];
    const long long s = nearest((t - double(start) / sr) * sr);
    const long long g = nearest(0.06 * sr);
    long long ip = -1;
    double P = 0.0;
    for (long long i = std::max<long long>(0, s - g); i < std::min(n, s + g); ++i)
        if (env[static_cast<size_t>(i)] > P) {
            P = env[static_cast<size_t>(i)];
            ip = i;
        }
    if (ip < 0)
        return std::nullopt;
    // The lowest level between t and the peak, which may come in either order. The ratio is 1 when
    // t is at the peak and nears 0 when a quiet gap lies between: a low of 0.02 under a peak of
    // 0.1 gives 0.2.
    const long long tt = std::min(std::max<long long>(s, 0), n - 1);
    double lowest = env[static_cast<size_t>(ip)];
    for (long long i = std::min(tt, ip); i <= std::max(tt, ip); ++i)
        lowest = std::min(lowest, env[static_cast<size_t>(i)]);
    const double dip = lowest / P;
    long long i20 = ip;
    while (i20 > 0 && env[static_cast<size_t>(i20)] > 0.2 * P)
        --i20;
    const long long A = nearest(0.003 * sr);
    const long long Bn = std::min(n, ip + nearest(0.04 * sr)) - ip - A;
    // Decay time constant in milliseconds, left at 40 when fewer than nine points remain to fit.
    double C = 40.0;
    if (Bn >= 9) {
        double sx = 0, sy = 0, sxy = 0, sxx = 0;
        for (long long k = 0; k < Bn; ++k) {
            const double x = double(k) / sr;
            const double y = std::log(std::max(env[static_cast<size_t>(ip + A + k)], 1e-12));
            sx += x;
            sy += y;
            sxy += x * y;
            sxx += x * x;
        }
        const double den = double(Bn) * sxx - sx * sx;
        // Least-squares slope of the log level per second. A slope of -50 gives 1000 / 50 = 20 ms;
        // a level that does not fall gives the cap of 1000.
        const double slope = den > 0.0 ? (double(Bn) * sxy - sx * sy) / den : 0.0;
        C = slope < 0.0 ? std::min(1000.0, -1000.0 / slope) : 1000.0;
    }
    const long long q30 = nearest(0.03 * sr);
    const long long a = std::max<long long>(0, ip - q30), b = std::min(n, ip + q30);
    double dh = 0.0;
    for (long long i = a; i < b; ++i)
        if (env[static_cast<size_t>(i)] >= 0.5 * P)
            dh += 1.0;
    // Sums squared smoothed levels per band over [x, y). The range is cut to the window here, so
    // callers may pass ends outside it, and an empty range gives zeros.
    auto energies = [&](long long x, long long y) {
        std::vector<double> e(6, 0.0);
        for (size_t k = 0; k < 6; ++k)
            for (long long i = std::max<long long>(x, 0); i < std::min(n, y); ++i)
                e[k] += B[k][static_cast<size_t>(i)] * B[k][static_cast<size_t>(i)];
        return e;
    };
    auto sum = [](const std::vector<double> &e) {
        double s = 0.0;
        for (double v : e)
            s += v;
        return s;
    };
    const auto E = energies(ip - nearest(0.005 * sr), b);
    const double T = sum(E);
    if (!(T > 0.0))
        return std::nullopt;
    const long long F = ip + nearest(0.05 * sr), F2 = std::min(n, ip + nearest(0.1 * sr));
    const auto Lt = energies(F, F2);
    const double lateSum = sum(Lt);
    const double lowLate = lateSum > 0.0 ? (Lt[0] + Lt[1]) / lateSum : 0.0;
    double I = 0.0;
    if (F < F2) {
        for (long long i = F; i < F2; ++i)
            I += env[static_cast<size_t>(i)];
        I = I / double(F2 - F) / P;
    }
    const long long J = nearest(0.02 * sr);
    const long long H = F2 - F;
    double hum = 0.0, humHz = 0.0;
    if (H > J) {
        // Filtering begins at the start of the window, not at F, so the filters have settled
        // before the stretch that is examined.
        ClassifierBiquad hp(ClassifierFilterType::highpass, 60.0, sr);
        ClassifierBiquad lp(ClassifierFilterType::lowpass, 400.0, sr);
        std::vector<double> y(static_cast<size_t>(F2));
        for (long long i = 0; i < F2; ++i)
            y[static_cast<size_t>(i)] = lp.process(hp.process((*seg)[static_cast<size_t>(i)]));
        const auto d = centred(y, F, F2);
        double V = 0.0;
        for (double v : d)
            V += v * v;
        if (V > 1e-20) {
            // The same measure as periodicity, written out because the winning lag is needed too.
            // Lags run from about 2.5 ms (400 Hz) to one 60 Hz period; lag 441 at 44100 Hz reports
            // 100 Hz.
            for (long long lag = nearest(0.0025 * sr); lag <= std::min<long long>(nearest(sr / 60.0), H - 1); ++lag) {
                double r = 0.0;
                for (long long u = 0; u + lag < H; ++u)
                    r += d[static_cast<size_t>(u)] * d[static_cast<size_t>(u + lag)];
                r /= V;
                if (r > hum) {
                    hum = r;
                    humHz = sr / double(lag);
                }
            }
        }
    }
    // Background level from about 120 to 30 ms before the peak, relative to the peak.
    const long long a2 = std::max<long long>(0, ip - nearest(0.12 * sr));
    double npre = 0.0;
    if (a2 < a) {
        double s2 = 0.0;
        for (long long i = a2; i < a; ++i)
            s2 += env[static_cast<size_t>(i)] * env[static_cast<size_t>(i)];
        npre = std::sqrt(s2 / double(a - a2)) / P;
    }
    // P cancels, leaving (I + 0.0001) / (npre + 0.0001); the addend keeps the logarithm finite
    // when either side is silent. With 0.1 after and 0.01 before, the result is about 1.
    const double logRatio = log10Of((I * P + 1e-4 * P) / (npre * P + 1e-4 * P));
    auto highShare = [&](long long x, long long y) {
        const auto e = energies(x, y);
        const double total = sum(e);
        return total > 0.0 ? (e[4] + e[5]) / total : 0.0;
    };
    const double hs1 = highShare(ip - nearest(0.002 * sr), std::min(n, ip + nearest(0.008 * sr)));
    const double hs2 = highShare(ip + J, std::min(n, F));
    double S = 0.0;
    const long long x0 = std::max<long long>(0, ip - nearest(0.005 * sr)), x1 = std::min(n, ip + nearest(0.055 * sr));
    if (x1 - x0 > 128)
        S = periodicity(centred(*seg, x0, x1), std::max<long long>(1, nearest(0.001 * sr)),
                        std::min<long long>(x1 - x0 - 1, nearest(0.015 * sr)));
    // Converts the peak back to recording time. The patch is taken around it and not around t, so
    // the peak falls at the same place in the patch even when t is some milliseconds off.
    const double U = double(start) / sr + double(ip) / sr;
    const auto patch = EventFeatures::melPatch(samples, sampleRate, U);
    if (!patch)
        return std::nullopt;
    BownessWindow out;
    out.peakTime = U;
    out.dipRatio = dip;
    out.features = {double(ip - i20) * 1000.0 / sr, C, dh * 1000.0 / sr, npre};
    for (double e : E)
        out.features.push_back(e / T);
    out.features.insert(out.features.end(), {I, lowLate, hum, humHz, hs1, hs2, S, logRatio});
    out.features.insert(out.features.end(), patch->begin(), patch->end());
    return out;
}
} // namespace BownessFeatures

/*
 * Searches the stretch after a release for the moment of impact. Samples are cut into frames of
 * about 1 ms and filtered into bands, which give a strength that is high for sudden rises spread
 * over several bands. Peaks of that strength become candidates, scored by strength and kurtosis.
 * One is chosen, may give way to an earlier look-alike, and may be overruled by the optional
 * classifier. The chosen frame is then walked back towards the point where the sound leaves the
 * noise.
 */
#include "features/chrono/impact_resolver.h"

#include "features/chrono/models/chrono_reading.h"
#include "features/chrono/signal/dsp.h"

#include <algorithm>
#include <cmath>
#include <limits>

using ChronoPhysics::nearest;

// out[i] is the sum of the first i values, so the sum over [a, b) is out[b] - out[a]. {2, 3, 5}
// becomes {0, 2, 5, 10}, and the last two values add up to 10 - 2 = 8.
std::vector<double> ImpactResolver::prefix(const std::vector<double> &values)
{
    std::vector<double> out(values.size() + 1, 0.0);
    for (size_t i = 0; i < values.size(); ++i)
        out[i + 1] = out[i] + values[i];
    return out;
}

// Returns nothing for unusable input, too short a range, no rise, or no convincing candidate when
// there is no classifier to ask. The cache is keyed by time alone, so it may be shared only
// between calls on the same recording.
std::optional<ImpactResult> ImpactResolver::resolve(const ImpactClassifier &classifier, int sampleRate,
                                                    std::span<const int16_t> samples, std::optional<int> scoreBudget,
                                                    ImpactCache *cache, double releaseSec, double recallThreshold,
                                                    double maxGap, double minGap)
{
    if (sampleRate <= 0 || !std::isfinite(releaseSec) || !std::isfinite(maxGap) || !std::isfinite(minGap))
        return std::nullopt;
    const double fs = sampleRate;
    const long long total = static_cast<long long>(samples.size());
    const long long n = std::max<long long>(1, nearest(0.001 * fs));
    // The real frame length, which need not be 1 ms: 44 samples at 44100 Hz last 0.9977 ms, and
    // counting them as 1 ms would make times drift.
    const double K = double(n) / fs;
    const long long F = total / n;
    const double from = std::max(0.0, releaseSec + minGap - 0.02);
    const double to = std::min(double(total) / fs - 0.02, releaseSec + maxGap);
    if (to - from < 0.01)
        return std::nullopt;
    const long long L = static_cast<long long>(std::floor(from / K));
    const long long E = static_cast<long long>(std::ceil(to / K));
    // Later frame numbers are relative to base. The 14 frames in front leave room for the 12-frame
    // look-back, and the 72 behind for the decay after a candidate.
    const long long base = std::max<long long>(L - 14, 0);
    const long long M = std::min(F - 1, E + 72) - base;
    if (M < 36)
        return std::nullopt;

    // Bands too near half the sample rate are left out: at 8000 Hz the limit is 3600 Hz and four
    // remain.
    std::vector<BandFilter> bands;
    for (double c : {600.0, 1000.0, 1600.0, 2500.0, 4000.0, 6000.0, 9000.0})
        if (c < 0.45 * fs)
            bands.emplace_back(1, fs, c);
    if (bands.size() < 3)
        return std::nullopt;
    const size_t nb = bands.size();
    Biquad hp = Biquad::highPass(fs);

    // Up to 50 ms ahead of base runs through the filters with the output discarded, so their
    // start-up transient does not look like a rise in the first frames.
    for (long long i = std::max<long long>(0, base * n - static_cast<long long>(std::floor(fs / 20.0))); i < base * n;
         ++i) {
        const double x = samples[static_cast<size_t>(i)] / 32768.0;
        hp.process(x);
        for (BandFilter &b : bands)
            b.process(x);
    }

    // high keeps single samples for the kurtosis, broad the mean square per frame, and bandE the
    // mean magnitude per band and frame. The filters carry state, so the loop must visit samples
    // once and in order.
    std::vector<double> high(static_cast<size_t>((M + 1) * n), 0.0);
    std::vector<double> broad(static_cast<size_t>(M + 1), 0.0);
    std::vector<std::vector<double>> bandE(nb, std::vector<double>(static_cast<size_t>(M + 1), 0.0));
    std::vector<double> sums(nb);
    for (long long k = 0; k <= M; ++k) {
        double sumY = 0.0;
        std::fill(sums.begin(), sums.end(), 0.0);
        for (long long i = 0; i < n; ++i) {
            const long long idx = (base + k) * n + i;
            if (idx >= total)
                break;
            const double x = samples[static_cast<size_t>(idx)] / 32768.0;
            const double y = hp.process(x);
            high[static_cast<size_t>(k * n + i)] = y;
            sumY += y * y;
            for (size_t b = 0; b < nb; ++b)
                sums[b] += std::abs(bands[b].process(x));
        }
        broad[static_cast<size_t>(k)] = sumY / double(n);
        for (size_t b = 0; b < nb; ++b)
            bandE[b][static_cast<size_t>(k)] = sums[b] / double(n);
    }
    const std::vector<double> W = prefix(broad);
    std::vector<std::vector<double>> C;
    for (const auto &e : bandE)
        C.push_back(prefix(e));

    struct Frame
    {
        long long k;
        double strength;
        double dominance;
        std::vector<double> vec;
    };
    std::vector<Frame> frames;
    // Keeps k - 12 and k + 12 inside the measured frames. Near the start of the recording base is
    // 0, and L - base alone could be under 12.
    const long long k0 = std::max<long long>(L - base, 12);
    const long long k1 = std::min<long long>(M - 12, E - base);
    for (long long k = k0; k <= k1; ++k) {
        Frame f{k, 0.0, 0.0, std::vector<double>(nb)};
        double totalE = 0.0, flux = 0.0, top = 0.0;
        for (size_t b = 0; b < nb; ++b) {
            // Compares the 12 frames from k on with the 12 before it. Only growing bands add to
            // flux, so a fall in one does not cancel a rise in another.
            const double next = C[b][static_cast<size_t>(k + 12)] - C[b][static_cast<size_t>(k)];
            const double prev = C[b][static_cast<size_t>(k)] - C[b][static_cast<size_t>(k - 12)];
            f.vec[b] = next;
            totalE += next;
            flux += std::max(0.0, next - prev);
            top = std::max(top, next);
        }
        f.dominance = totalE <= 1e-12 ? 0.0 : top / totalE;
        // Full weight up to a dominance of 0.35 and none from 0.80 on; 0.575 halves the strength.
        // This holds down sounds that sit in a single band.
        f.strength = flux * (1.0 - std::clamp((f.dominance - 0.35) / 0.45, 0.0, 1.0));
        frames.push_back(std::move(f));
    }
    if (frames.size() < 3)
        return std::nullopt;
    double D = 0.0;
    for (const Frame &f : frames)
        D = std::max(D, f.strength);
    if (!(D > 0.0))
        return std::nullopt;

    // Running average with a memory of 40 frames. It is stored before the present frame is added,
    // so a rise is not measured against itself.
    const double rate = 1.0 - std::exp(-0.025);
    std::vector<double> baseline(frames.size());
    double avg = frames[0].strength;
    for (size_t i = 0; i < frames.size(); ++i) {
        baseline[i] = avg;
        avg += rate * (frames[i].strength - avg);
    }

    std::vector<ImpactCandidate> cands;
    double S = 0.0;
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
        const Frame &f = frames[i];
        // With >= on the left and > on the right, a flat top yields one candidate, its last frame.
        // It must also reach 5% of the strongest frame and 2.2 times the running average.
        if (!(f.strength >= frames[i - 1].strength && f.strength > frames[i + 1].strength && f.strength >= 0.05 * D &&
              f.strength >= 2.2 * baseline[i]))
            continue;
        const long long U = f.k;
        const double kurt = Dsp::kurtosis(high, n * (U - 12), n * (U + 12));
        // early averages 12 frames from the peak on and late up to 48 after those, so a sustain
        // near 1 means the sound rings on.
        const double early = (W[static_cast<size_t>(U + 12)] - W[static_cast<size_t>(U)]) / 12.0;
        const long long end = std::min(M + 1, U + 60);
        const double late = U + 12 < end ? (W[static_cast<size_t>(end)] - W[static_cast<size_t>(U + 12)]) /
                                               double(end - U - 12)
                                         : 0.0;
        const double sustain = early > 1e-18 ? std::clamp(late / early, 0.0, 1.0) : 0.0;
        const double tonal = std::clamp((f.dominance - 0.3) / 0.5, 0.0, 1.0);
        // Sustain 0.5 and dominance 0.5 give 0.25 + 0.2 = 0.45, which counts as metallic. The
        // score then drops to a tenth, but the candidate stays in the list.
        const bool metallic = 0.5 * sustain + 0.5 * tonal >= 0.42;
        double score = std::max(0.0, kurt) * f.strength;
        if (metallic)
            score *= 0.1;
        S = std::max(S, score);
        cands.push_back({double(base + U) * K, f.strength, kurt, metallic, score, f.vec});
    }
    if (cands.empty() || !(S > 0.0))
        return std::nullopt;

    // The earliest candidate with at least half the top score wins, so a somewhat higher score
    // later on does not displace it.
    std::optional<size_t> choice;
    for (size_t i = 0; i < cands.size(); ++i)
        if (cands[i].score >= 0.5 * S && cands[i].kurtosis >= 1.0) {
            choice = i;
            break;
        }
    if (!choice) {
        if (!classifier)
            return std::nullopt;
        // With a classifier to judge it, the top score serves as a starting choice even though no
        // candidate passed.
        size_t best = 0;
        for (size_t i = 1; i < cands.size(); ++i)
            if (cands[i].score > cands[best].score)
                best = i;
        choice = best;
    }

    ImpactResult result;
    double B = 0.0;
    for (const auto &c : cands)
        B = std::max(B, c.strength);
    // A strong peak 12 to 40 ms earlier with a similar band pattern is taken as the source, and
    // the first choice as its echo.
    for (size_t i = 0; i < *choice; ++i) {
        const double before = cands[*choice].timeSec - cands[i].timeSec;
        if (before >= 0.012 && before <= 0.04 && cands[i].strength >= 0.45 * B &&
            Dsp::cosine(cands[i].bandEnergies, cands[*choice].bandEnergies) >= 0.68) {
            choice = i;
            result.echo = true;
            break;
        }
    }

    std::optional<double> ratio;
    std::optional<double> p;
    if (classifier) {
        int budget = scoreBudget.value_or(1 << 30);
        ImpactCache localCache;
        ImpactCache &store = cache ? *cache : localCache;
        auto probability = [&](const ImpactCandidate &c) -> std::optional<double> {
            // Half-millisecond steps: 1.25 s becomes 2500. A stored empty answer counts as a hit,
            // and hits cost no budget. Once the budget is spent nothing is stored, so a later call
            // can still ask.
            const long long key = nearest(c.timeSec * 2000.0);
            if (auto it = store.find(key); it != store.end())
                return it->second;
            if (budget < 1)
                return std::nullopt;
            --budget;
            const std::optional<double> answer = classifier(c.timeSec);
            store[key] = answer;
            return answer;
        };
        p = probability(cands[*choice]);
        // A doubtful choice gives way to the first candidate rated 0.9 or more. The scan starts at
        // the beginning, so the new choice can lie before or after the old one.
        if (p && *p < 0.75) {
            for (size_t i = 0; i < cands.size(); ++i) {
                const std::optional<double> q = probability(cands[i]);
                if (q && *q >= 0.9) {
                    choice = i;
                    result.clearerLater = true;
                    p = q;
                    break;
                }
            }
        }
        if (p) {
            result.unlikeImpact = *p < recallThreshold;
            double top = 0.0;
            int looked = 0;
            // Rivals lie 3 to 100 ms away, and at most 16 are looked at, which limits the
            // classifier calls made here.
            for (size_t i = 0; i < cands.size() && looked < 16; ++i) {
                if (i == *choice)
                    continue;
                const double dt = std::abs(cands[i].timeSec - cands[*choice].timeSec);
                if (dt < 0.003 || dt > 0.1)
                    continue;
                ++looked;
                if (const auto q = probability(cands[i]))
                    top = std::max(top, *q);
            }
            // A best rival of 0.6 against a choice of 0.8 gives 0.75; a choice rated 0 gives
            // infinity.
            ratio = *p <= 0.0 ? std::numeric_limits<double>::infinity() : top / *p;
        }
    }
    const ImpactCandidate &chosen = cands[*choice];
    if (ratio) {
        result.margin = *ratio;
    } else {
        // Without a rating for the choice the scores are compared, with rivals taken from any
        // distance of 3 ms or more.
        double top = 0.0;
        for (const auto &c : cands)
            if (std::abs(c.timeSec - chosen.timeSec) >= 0.003)
                top = std::max(top, c.score);
        result.margin = chosen.score <= 0.0 ? 0.0 : top / chosen.score;
    }

    const long long X = std::clamp<long long>(nearest(chosen.timeSec / K) - base, 0, M);
    // Background power from 150 to 20 frames before the impact, which keeps its own rise out. The
    // clamps leave at least one frame near the start.
    const double noise = Dsp::quantile(broad.data() + std::max<long long>(X - 150, 0),
                                       broad.data() + std::max<long long>(X - 20, 1), 0.25);
    long long g = X;
    // broad is a mean square, so 2.25 in power is 1.5 times the noise in amplitude. The walk goes
    // back at most 10 frames.
    while (g > std::max<long long>(X - 10, 0) && broad[static_cast<size_t>(g - 1)] > 2.25 * noise)
        --g;
    result.impactSec = double(base + g) * K;
    result.impactness = p;
    result.metallic = chosen.metallic;
    return result;
}

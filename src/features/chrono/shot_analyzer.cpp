/*
 * Turns recorded samples into graded shots by pairing a bow release with the impact that follows
 * it. analyze() detects band onsets over the whole recording, then pass() takes them in time
 * order: acceptRelease() decides whether an onset is a release, and assess() finds its impact,
 * subtracts the sound's return path and grades the result. With models, their scores judge both
 * sounds; without them, bowScore() judges the release from its envelope.
 */
#include "features/chrono/shot_analyzer.h"

#include <algorithm>
#include <cmath>

using ChronoPhysics::nearest;

namespace {
const double defaultRecall = 0.2532;

// Takes loudMin before scoreMin, the reverse of acceptRelease(); both are doubles, so a swapped
// call would still compile.
std::vector<ShotAnalysis> pass(const ChronoModels *models, const BandOnsetResult &result, int fs,
                               std::span<const int16_t> samples, const SearchWindow &window, double d, double t,
                               double tip, double loudMin, double scoreMin)
{
    std::vector<ShotAnalysis> out;
    double nextAllowed = -1.0;
    for (const BandOnset &onset : result.onsets) {
        if (onset.startSec < nextAllowed)
            continue;
        const auto candidate =
            ShotAnalyzer::acceptRelease(models, onset, result, fs, samples, window.minGap, scoreMin, loudMin);
        if (!candidate)
            continue;
        if (auto analysis = ShotAnalyzer::assess(models, *candidate, result, fs, samples, window, d, t, tip)) {
            // Onsets starting less than one second after the impact are skipped, so the impact is
            // not taken for the next release: an impact at 3.2 s blocks starts before 4.2 s. A
            // candidate that fails leaves the limit alone.
            nextAllowed = analysis->impactSec + 1.0;
            out.push_back(std::move(*analysis));
        }
    }
    return out;
}
} // namespace

double ShotAnalyzer::returnPathSec(double distanceM, double celsius)
{
    return std::max(0.0, distanceM - 0.1524) / ChronoPhysics::speedOfSound(celsius);
}

SearchWindow ShotAnalyzer::searchWindow(double d, double celsius)
{
    const double r = returnPathSec(d, celsius);
    // The divisors are 80, 500 and 140 fps in m/s, in the field order of SearchWindow. At 20 m
    // with sound at 343 m/s the return takes 0.058 s, giving 0.878, 0.189 and 0.527 s.
    return {d / 24.384 + r, d / 152.4 + r, d / 42.672 + r};
}

std::vector<ShotAnalysis> ShotAnalyzer::analyze(std::optional<double> arrowLengthM, const ChronoModels *models,
                                                int sampleRate, std::span<const int16_t> samples, double d,
                                                double celsius)
{
    // Written as !(d > 1.0) so that NaN is refused too. Less than half a second of sound gives an
    // empty result.
    if (!(d > 1.0) || !ChronoPhysics::usable(d, celsius) || sampleRate <= 0 ||
        static_cast<long long>(samples.size()) < sampleRate / 2)
        return {};
    const BandOnsetResult result = BandOnsetDetector::detect(samples, sampleRate);
    const SearchWindow window = searchWindow(d, celsius);
    const double tip = ChronoPhysics::flightDistance(d, arrowLengthM);
    // The more sensitive second pass runs only when the strict one finds nothing, so faint onsets
    // do not compete with a clear shot. A shot graded bad still counts as found and prevents it.
    auto found = pass(models, result, sampleRate, samples, window, d, celsius, tip, 0.02, 8.0);
    if (found.empty())
        found = pass(models, result, sampleRate, samples, window, d, celsius, tip, 0.008, 4.0);
    return found;
}

std::optional<ShotAnalysis> ShotAnalyzer::best(const std::vector<ShotAnalysis> &analyses)
{
    std::optional<ShotAnalysis> kept;
    // Relies on ShotQuality rising from bad to high; equal grades go to the earlier release, and
    // an empty list gives none.
    for (const ShotAnalysis &a : analyses)
        if (!kept || a.quality > kept->quality ||
            (a.quality == kept->quality && a.releaseSec < kept->releaseSec))
            kept = a;
    return kept;
}

std::optional<ReleaseCandidate> ShotAnalyzer::acceptRelease(const ChronoModels *models, const BandOnset &onset,
                                                            const BandOnsetResult &result, int sampleRate,
                                                            std::span<const int16_t> samples, double minGap,
                                                            double scoreMin, double loudMin)
{
    if (!(onset.strength >= scoreMin && onset.amplitude >= loudMin))
        return std::nullopt;
    double peak = result.refinePeak(onset.peakSec);
    std::optional<BownessVerdict> verdict;
    if (models) {
        try {
            verdict = models->bownessAt(samples, sampleRate, peak);
        } catch (const ChronoModelError &) {
            // A model failure here falls back to the envelope score below, unlike in assess(),
            // where it drops the shot.
            verdict.reset();
        }
        if (verdict) {
            if (verdict->score < 0.5)
                return std::nullopt;
            // The classifier's peak replaces the onset's when it lies more than 15 ms earlier, or
            // more than 15 ms later with a dipRatio under 0.1. It is snapped to the fine trace
            // again because the times below are measured from it.
            if (verdict->peakTime < peak - 0.015 || (verdict->peakTime > peak + 0.015 && verdict->dipRatio < 0.1))
                peak = result.refinePeak(verdict->peakTime);
        }
    }
    ReleaseCandidate c;
    c.onset = onset;
    c.peakSec = peak;
    c.energyOnsetSec = result.energyOnset(peak);
    c.lowShapeSec = result.lowShapeHalfRise(peak);
    // The low-band half rise is used only within the 20 ms up to the energy onset. With an energy
    // onset at 2.000 s, 1.985 is taken, while 1.970, 2.003 or NaN leaves 2.000.
    c.releaseSec = (!std::isnan(c.lowShapeSec) && c.lowShapeSec >= c.energyOnsetSec - 0.02 &&
                    c.lowShapeSec <= c.energyOnsetSec)
                       ? c.lowShapeSec
                       : c.energyOnsetSec;
    if (verdict) {
        c.score = verdict->score;
    } else {
        // The tail checked for sustained sound ends at least 10 ms before the earliest possible
        // impact, and at most 100 ms after the peak, so a fast arrow's landing is not counted as
        // the release ringing on.
        c.score = bowScore(onset, result, peak, std::min(minGap - 0.01, 0.1));
        if (c.score < 0.35)
            return std::nullopt;
    }
    c.classified = verdict.has_value();
    // A conditional release is kept by assess() only if the shot grades high. The limit depends on
    // which of the two scores was used.
    c.conditional = verdict ? c.score < 0.999 : c.score < 0.6;
    return c;
}

// Scores from 0 to 1 how far the fine envelope looks like a release: a short rise, a short length
// and many bands raise it. A peak under five times the noise, or a loud tail, gives 0 at once.
double ShotAnalyzer::bowScore(const BandOnset &onset, const BandOnsetResult &result, double t, double w)
{
    const auto &fp = result.finePeaks;
    const long long count = static_cast<long long>(fp.size());
    const double s = result.fineStepSec;
    if (count == 0 || !(s > 0.0))
        return 0.0;
    const long long e = std::clamp<long long>(nearest(t / s), 0, count - 1);
    const double P = fp[static_cast<size_t>(e)];
    if (!(P > 0.0))
        return 0.0;
    const long long nFrom = std::max<long long>(e - nearest(0.3 / s), 0);
    const long long nTo = std::max<long long>(e - nearest(0.04 / s), 1);
    const double N = Dsp::quantile(fp.data() + nFrom, fp.data() + std::max(nFrom, nTo), 0.25);
    if (N > 0.0 && P / N < 5.0)
        return 0.0;
    auto lead = [&](double level) {
        long long k = e;
        const long long stop = std::max<long long>(e - nearest(0.05 / s), 0);
        while (k > stop && fp[static_cast<size_t>(k - 1)] > level)
            --k;
        return double(e - k) * s;
    };
    const double lead10 = lead(N + 0.1 * (P - N));
    const double lead90 = lead(N + 0.9 * (P - N));
    const double rise = std::max(0.0, lead10 - lead90);
    const double level30 = N + 0.3 * (P - N);
    long long m = e;
    // Searching backwards from 400 ms after the peak finds the last step still above 30 % of the
    // rise, so dips in between do not end the sound early.
    for (long long j = std::min(count - 1, e + nearest(0.4 / s)); j > e; --j)
        if (fp[static_cast<size_t>(j)] > level30) {
            m = j;
            break;
        }
    const long long tFrom = e + nearest(0.04 / s);
    const long long tTo = std::min<long long>(e + nearest(w / s), count);
    if (tTo - tFrom > 4) {
        double sum = 0.0;
        for (long long i = tFrom; i < tTo; ++i)
            sum += fp[static_cast<size_t>(i)];
        if (sum / double(tTo - tFrom) > level30)
            return 0.0;
    }
    // Rise counts from 8 to 30 ms, length from 60 to 220 ms and bands from 2 to 5. A 19 ms rise,
    // 140 ms length and 4 bands give 0.2 + 0.15 + 0.2 = 0.55: above the 0.35 limit, yet
    // conditional below 0.6.
    const double riseTerm = std::clamp((rise * 1000.0 - 8.0) / 22.0, 0.0, 1.0);
    const double lengthTerm = std::clamp((double(m - e) * s * 1000.0 + lead10 * 1000.0 - 60.0) / 160.0, 0.0, 1.0);
    const double bandTerm = std::clamp((onset.bands - 2) / 3.0, 0.0, 1.0);
    return std::clamp(0.4 * (1.0 - riseTerm) + 0.3 * (1.0 - lengthTerm) + 0.3 * bandTerm, 0.0, 1.0);
}

// Returns the weaker of the release and impact peaks over the noise before the release, so one
// loud sound cannot hide a faint one. Peaks of 0.4 and 0.09 over noise of 0.01 give 9.
double ShotAnalyzer::snr(const BandOnsetResult &result, double t, double u)
{
    const auto &fp = result.finePeaks;
    const long long count = static_cast<long long>(fp.size());
    const double s = result.fineStepSec;
    if (count == 0 || !(s > 0.0))
        return 0.0;
    const long long d = std::max<long long>(nearest((t - 0.6) / s), 0);
    const long long from = std::min(d, count - 1);
    const long long to = std::min(std::max(d + 1, nearest((t - 0.05) / s)), count);
    const double N = std::max(Dsp::quantile(fp.data() + from, fp.data() + std::max(from, to), 0.25), 1e-6);
    auto peakNear = [&](double x, double y) {
        const long long a = std::clamp<long long>(nearest(x / s), 0, count - 1);
        const long long b = std::min(count, a + nearest(y / s));
        double p = 0.0;
        for (long long i = a; i < b; ++i)
            p = std::max(p, fp[static_cast<size_t>(i)]);
        return p;
    };
    return std::min(peakNear(t - 0.005, 0.015), peakNear(u, 0.02)) / N;
}

std::optional<ShotAnalysis> ShotAnalyzer::assess(const ChronoModels *models, const ReleaseCandidate &candidate,
                                                 const BandOnsetResult &result, int sampleRate,
                                                 std::span<const int16_t> samples, const SearchWindow &window,
                                                 double d, double celsius, double tip, ImpactCache *impactCache,
                                                 std::optional<int> scoreBudget)
{
    ImpactClassifier classifier;
    double recall = defaultRecall;
    if (models) {
        // Captures the sample view and the models pointer, not copies, so both must stay alive
        // through resolve(). Without models the classifier stays empty.
        classifier = [models, samples, sampleRate](double t) { return models->impactnessAt(samples, sampleRate, t); };
        recall = models->impactness().thresholds.value(QStringLiteral("recall99"), defaultRecall);
    }
    std::optional<ImpactResult> impact;
    try {
        impact = ImpactResolver::resolve(classifier, sampleRate, samples, scoreBudget, impactCache,
                                         candidate.releaseSec, recall, window.maxGap, window.minGap);
    } catch (const ChronoModelError &) {
        return std::nullopt;
    }
    if (!impact)
        return std::nullopt;
    // The impact is heard late by the return path, so that time is taken off; what is left must be
    // positive, as the speed is divided by it.
    const double flight = impact->impactSec - candidate.releaseSec - returnPathSec(d, celsius);
    if (!(flight > 0.0))
        return std::nullopt;
    ShotAnalysis a;
    a.snr = snr(result, candidate.peakSec, impact->impactSec);
    int points = 0;
    if (a.snr >= 8.0) {
        points += 2;
    } else if (a.snr >= 4.0) {
        points += 1;
    } else {
        a.reasons << QStringLiteral("The release or impact barely rose above the background.");
    }
    if (impact->margin <= 0.5) {
        points += 2;
    } else if (impact->margin <= 1.0) {
        points += 1;
    } else {
        a.reasons << QStringLiteral("Another sound in the window was louder than the one chosen as the impact.");
    }
    if ((candidate.classified && !candidate.conditional) || (!candidate.classified && candidate.score >= 0.75))
        points += 1;
    if (impact->impactness) {
        if (*impact->impactness >= 0.9)
            points += 2;
        else if (*impact->impactness >= 0.5)
            points += 1;
        if (impact->unlikeImpact)
            a.reasons << QStringLiteral("The sound chosen as the impact did not sound like an arrow landing.");
        if (impact->clearerLater)
            a.reasons << QStringLiteral("A clearer sound later in the window was taken as the impact.");
    }
    if (impact->metallic) {
        points -= 2;
        a.reasons << QStringLiteral("The impact rang like metal rather than thudding into a target.");
    }
    if (impact->echo) {
        points -= 1;
        a.reasons << QStringLiteral("An echo followed the impact; the first sound was used.");
    }
    ShotQuality q = points >= 5 ? ShotQuality::high
                    : points >= 3 ? ShotQuality::med
                    : points >= 1 ? ShotQuality::low
                                  : ShotQuality::bad;
    const double fps = tip / flight / ChronoPhysics::metresPerFoot;
    // The gap limit comes from the full distance and fps from the tip's path, so a gap inside the
    // limit can still work out under 140 fps when the tip travels less; that case becomes low
    // rather than bad.
    if (impact->impactSec - candidate.releaseSec > window.reportableMaxGap) {
        a.reasons << QStringLiteral("The gap implies a speed under 140 fps.");
        q = ShotQuality::bad;
    } else if (fps < 140.0 && q >= ShotQuality::med) {
        a.reasons << QStringLiteral("Slower than 140 fps is unusual; check the distance.");
        q = ShotQuality::low;
    }
    if (fps > 500.0) {
        a.reasons << QStringLiteral("That speed is beyond any arrow.");
        q = ShotQuality::bad;
    }
    if (impact->unlikeImpact)
        q = ShotQuality::bad;
    // Checked after all the downgrades. A conditional release earns no release point, so without
    // an impactness value it reaches at most 4 points and is dropped.
    if (candidate.conditional) {
        if (q != ShotQuality::high)
            return std::nullopt;
        a.reasons << QStringLiteral("The release only partly sounded like a bow.");
    }
    a.releaseSec = candidate.releaseSec;
    a.energyOnsetSec = candidate.energyOnsetSec;
    a.lowShapeSec = candidate.lowShapeSec;
    a.impactSec = impact->impactSec;
    a.flightSec = flight;
    a.averageFps = fps;
    a.quality = q;
    a.coincidence = candidate.onset.bands;
    a.bowScore = candidate.score;
    a.margin = impact->margin;
    a.echo = impact->echo;
    a.metallic = impact->metallic;
    a.conditional = candidate.conditional;
    a.tipDistanceM = tip;
    return a;
}

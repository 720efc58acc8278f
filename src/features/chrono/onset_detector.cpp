/*
 * Finds release and impact sounds in a recording and turns the time between them into an arrow
 * speed. EnvelopeBuilder condenses the samples into one filtered loudness level per frame, and
 * build() scales these levels and adds a global and a recent background floor. OnsetDetector then
 * looks for frames that jump above both their neighbours and the floor, walks each back to where
 * the sound began, and pairs two of them. The pair's gap, less the time sound needs to cover the
 * distance, is the flight time. autoAnalyze drives this search with steadily lower thresholds.
 */
#include "features/chrono/onset_detector.h"

#include "features/chrono/classify/classifier_features.h"

#include <algorithm>
#include <cmath>

using ChronoPhysics::nearest;

// At least 8 samples go into a frame. At 44100 Hz a 1 ms frame rounds to 44 samples, so times must
// be computed from the resulting step and not from frameMs.
EnvelopeBuilder::EnvelopeBuilder(const OnsetDetector &detector, int sampleRate)
    : _highPassHz(detector.highPassHz), _sampleRate(sampleRate),
      _frameLen(std::max<long long>(8, nearest(double(sampleRate) * detector.frameMs / 1000.0)))
{
}

// Defined here, where ClassifierBiquad is a complete type, because the unique_ptr needs that to
// delete the filter.
EnvelopeBuilder::~EnvelopeBuilder() = default;
EnvelopeBuilder::EnvelopeBuilder(EnvelopeBuilder &&) noexcept = default;
EnvelopeBuilder &EnvelopeBuilder::operator=(EnvelopeBuilder &&) noexcept = default;

// Expects the whole recording from its first sample on every call, not just the new part. Frames
// already in _rms are passed over, and a partial frame at the end waits for a later call: with
// 44-sample frames, 100 samples give 2 frames and leave 12.
void EnvelopeBuilder::feed(std::span<const int16_t> samples)
{
    if (_sampleRate <= 0 || samples.empty())
        return;
    // Created once and kept between calls, since its state must run on from frame to frame. The
    // cut-off is held to 0.45 of the sample rate, below the Nyquist limit; at 8000 Hz that is 3600
    // Hz.
    if (!_filter)
        _filter = std::make_unique<ClassifierBiquad>(ClassifierFilterType::highpass,
                                                     std::min(_highPassHz, 0.45 * _sampleRate), _sampleRate,
                                                     samples[0]);
    const long long frames = static_cast<long long>(samples.size()) / _frameLen;
    for (auto f = static_cast<long long>(_rms.size()); f < frames; ++f) {
        double sumY = 0.0, sumX = 0.0;
        const long long base = f * _frameLen;
        for (long long i = 0; i < _frameLen; ++i) {
            const double x = samples[static_cast<size_t>(base + i)];
            const double y = _filter->process(x);
            sumY += y * y;
            sumX += x * x;
        }
        const double rms = std::sqrt(sumY / double(_frameLen));
        _rms.push_back(static_cast<float>(rms));
        _maxHp = std::max(_maxHp, rms);
        _maxRaw = std::max(_maxRaw, std::sqrt(sumX / double(_frameLen)));
    }
}

// Changes nothing in the builder, so it can be called after each feed. Levels are relative to the
// loudest filtered frame so far, which means the level of an old frame can drop when a louder one
// arrives.
Envelope EnvelopeBuilder::build() const
{
    Envelope env;
    // One silent frame with a step of 0; the searches refuse an envelope this short before they
    // divide by the step.
    if (_sampleRate <= 0) {
        env.levels.assign(1, 0.0f);
        return env;
    }
    const double fs = _sampleRate;
    const auto n = static_cast<long long>(_rms.size());
    env.levels.assign(static_cast<size_t>(std::max<long long>(n, 1)), 0.0f);
    const double duration = double(_frameLen * n) / fs;
    // The first 1.5 s are left out of the floors only if at least 0.4 s remains, so a 1.8 s
    // recording is used whole and a 3 s one is not.
    const bool skip = duration - 1.5 >= 0.4;
    const long long skipped = skip ? std::min<long long>(nearest(1.5 * fs / double(_frameLen)), n - 1) : 0;
    env.skipSec = double(_frameLen * skipped) / fs;
    for (long long f = 0; f < n; ++f)
        env.levels[static_cast<size_t>(f)] = static_cast<float>(_rms[static_cast<size_t>(f)] / _maxHp);

    // Works on a copy because nth_element reorders its input. The lower quartile follows the quiet
    // stretches, so a short loud shot hardly moves it.
    std::vector<float> rest(env.levels.begin() + skipped, env.levels.end());
    double quartile = 0.0;
    if (!rest.empty()) {
        std::nth_element(rest.begin(), rest.begin() + static_cast<long>(rest.size() / 4), rest.end());
        quartile = rest[rest.size() / 4];
    }
    // The lower limit keeps ratios to the floor finite in a silent recording.
    env.floor = std::max(0.0001, quartile);
    // Taken from the unfiltered frames, as a share of 16-bit full scale.
    env.rawPeak = std::min(_maxRaw / 32768.0, 1.0);
    env.recentFloor = OnsetDetector::recentFloorOf(env.levels, static_cast<int>(skipped));
    env.stepSec = double(_frameLen) / fs;
    env.blockFrames = 20;
    return env;
}

Envelope OnsetDetector::envelope(int sampleRate, std::span<const int16_t> samples) const
{
    EnvelopeBuilder builder(*this, sampleRate);
    builder.feed(samples);
    return builder.build();
}

// Gives each 20-frame block the lower quartile of earlier block means. The window ends 5 blocks
// before the block itself, so a sound does not raise the floor it is measured against: block 100
// uses blocks 35 to 94. A result of 0 means no recent floor, and floorAt then falls back to the
// global one.
std::vector<float> OnsetDetector::recentFloorOf(const std::vector<float> &levels, int skippedFrames)
{
    const int frames = static_cast<int>(levels.size());
    const int blocks = (frames + 19) / 20;
    std::vector<double> means(static_cast<size_t>(blocks), 0.0);
    for (int b = 0; b < blocks; ++b) {
        const int from = 20 * b, to = std::min(20 * b + 20, frames);
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += levels[static_cast<size_t>(i)];
        means[static_cast<size_t>(b)] = to > from ? sum / (to - from) : 0.0;
    }
    std::vector<float> out(static_cast<size_t>(blocks), 0.0f);
    std::vector<double> window;
    for (int i = 0; i < blocks; ++i) {
        const int from = std::max(skippedFrames / 20, i - 65);
        const int to = i - 5;
        // With fewer than 20 blocks of history the value stays 0; if nothing is skipped, block 25
        // is the first to get a floor.
        if (to - from < 20)
            continue;
        window.assign(means.begin() + from, means.begin() + to);
        std::nth_element(window.begin(), window.begin() + window.size() / 4, window.end());
        out[static_cast<size_t>(i)] = static_cast<float>(window[window.size() / 4]);
    }
    return out;
}

// Needs i to be at least 1, as it reads the frame before. Using the quieter of the two previous
// frames lets a rise spread over two frames still count.
bool OnsetDetector::rises(const Envelope &env, int i, double ratio) const
{
    const auto &lv = env.levels;
    const double level = lv[static_cast<size_t>(i)];
    // The rise against the previous frames is the cheaper test and fails almost everywhere.
    const double before = i == 1 ? lv[0] : std::min(lv[static_cast<size_t>(i - 1)], lv[static_cast<size_t>(i - 2)]);
    if (!(level > riseRatio * before))
        return false;
    // Levels reach 1 at most, so with a floor of 0.1 and a ratio of 20 the limit of 2 could not be
    // met; the cap of 0.9 keeps the loudest sounds detectable.
    return level > std::min(0.9, ratio * env.floorAt(i));
}

// Returns the first rising frame before end, or -1. The start frame itself cannot be an onset.
int OnsetDetector::firstOnset(const Envelope &env, int from, int start, int end) const
{
    for (int i = std::max({from, start + 1, 1}); i < end; ++i)
        if (rises(env, i, thresholdRatio))
            return i;
    return -1;
}

// A frame that passes the threshold lies later than the start of its sound. This steps back from g
// while the previous frame is above 1.5 times the floor at g, for at most 30 ms and not past
// lowerBound. With a floor of 0.01 and levels 0.005, 0.02, 0.05 and 0.3 at g, it returns g - 2.
int OnsetDetector::walkBack(const Envelope &env, int g, int lowerBound) const
{
    const int lookback = static_cast<int>(std::max<long long>(1, nearest(0.03 / env.stepSec)));
    const int bound = std::max(g - lookback, lowerBound);
    const double limit = 1.5 * env.floorAt(g);
    int r = g;
    while (r > bound && env.levels[static_cast<size_t>(r - 1)] > limit)
        --r;
    return r;
}

std::vector<OnsetCandidate> OnsetDetector::findAllOnsets(const Envelope &env, double floorRatio, int maxCandidates)
{
    std::vector<OnsetCandidate> found;
    // Also turns away the one-frame envelope whose step is 0, before the divisions below.
    if (env.frames() < 20)
        return found;
    const OnsetDetector det;
    const int jump = static_cast<int>(std::max<long long>(1, nearest(0.015 / env.stepSec)));
    int g = static_cast<int>(std::max<long long>(nearest(env.skipSec / env.stepSec), 1));
    while (g < env.frames()) {
        if (det.rises(env, g, floorRatio)) {
            found.push_back({det.walkBack(env, g, 0) * env.stepSec, env.levels[static_cast<size_t>(g)]});
            // Moves on 15 ms so that one attack is not reported frame after frame.
            g += jump;
        } else {
            ++g;
        }
    }
    // Keeps the loudest candidates, the earlier one on a tie, then sorts the indices to restore
    // time order. A negative maxCandidates keeps them all.
    if (maxCandidates >= 0 && static_cast<int>(found.size()) > maxCandidates) {
        std::vector<size_t> order(found.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return found[a].level > found[b].level; });
        order.resize(static_cast<size_t>(maxCandidates));
        std::sort(order.begin(), order.end());
        std::vector<OnsetCandidate> kept;
        for (size_t i : order)
            kept.push_back(found[i]);
        found = std::move(kept);
    }
    return found;
}

// The weaker of the two sounds decides: 15 ms peaks of 0.8 and 0.2 over a floor of 0.01 give 20.
// The impact frame comes first in the arguments.
double OnsetDetector::onsetSnr(const Envelope &env, int impactFrame, int releaseFrame)
{
    const int k = static_cast<int>(std::max<long long>(1, nearest(0.015 / env.stepSec)));
    auto peak = [&](int from) {
        double p = 0.0;
        for (int i = std::max(from, 0); i < std::min(env.frames(), from + k); ++i)
            p = std::max(p, double(env.levels[static_cast<size_t>(i)]));
        return p;
    };
    return std::min(peak(releaseFrame), peak(impactFrame)) / env.floor;
}

// Takes the first onset as the release and the next one at least 60 ms later as the impact, with
// no second try if that pair fails. plausiblePair is the variant that tries others.
std::optional<ChronoReading> OnsetDetector::analyzeEnvelope(const Envelope &env, double distanceM, double celsius,
                                                            std::optional<double> searchStartSec,
                                                            std::optional<double> searchEndSec,
                                                            std::optional<double> arrowLengthM) const
{
    const int frames = env.frames();
    if (frames < 20 || !ChronoPhysics::usable(distanceM, celsius))
        return std::nullopt;
    const double step = env.stepSec;
    const int start = searchStartSec
                          ? static_cast<int>(std::clamp<long long>(nearest(*searchStartSec / step), 0, frames - 1))
                          : 0;
    // Start is at most frames - 1, so the lower limit start + 1 never exceeds the upper one, as
    // clamp requires.
    const int end = searchEndSec
                        ? static_cast<int>(std::clamp<long long>(nearest(*searchEndSec / step), start + 1, frames))
                        : frames;
    const double threshold = std::min(0.9, env.floor * thresholdRatio);
    const int p = firstOnset(env, 0, start, end);
    if (p < 0)
        return std::nullopt;
    const int q = firstOnset(env, p + static_cast<int>(nearest(0.06 / step)), start, end);
    if (q < 0)
        return std::nullopt;
    const double releaseT = walkBack(env, p, start) * step;
    const double impactT = walkBack(env, q, start) * step;
    // The impact is heard only after its sound has crossed the distance. Over 18 m at 20 °C that
    // takes 0.052 s, so a gap of 0.352 s is a flight of about 0.300 s, or 197 fps without an arrow
    // length.
    const double flight = impactT - releaseT - distanceM / speedOfSound(celsius);
    if (!(flight > 0.0))
        return std::nullopt;
    const double fps = ChronoPhysics::flightDistance(distanceM, arrowLengthM) / flight / ChronoPhysics::metresPerFoot;
    return ChronoReading(releaseT, impactT, flight, fps, threshold, onsetSnr(env, q, p));
}

// Tries up to 4 releases with up to 6 impacts each and accepts speeds from 80 to 500 fps. Without
// a positive expected speed the first such pair is returned at once; with one, all the pairs are
// compared and the closest is kept.
std::optional<ChronoReading> OnsetDetector::plausiblePair(std::optional<double> scopeEndSec, const Envelope &env,
                                                          std::optional<double> expectedFps, double distanceM,
                                                          double searchStartSec, double celsius,
                                                          std::optional<double> arrowLengthM) const
{
    const int frames = env.frames();
    if (frames < 20 || !ChronoPhysics::usable(distanceM, celsius))
        return std::nullopt;
    const double step = env.stepSec;
    const int start = static_cast<int>(std::clamp<long long>(nearest(searchStartSec / step), 0, frames - 1));
    const int end = scopeEndSec
                        ? static_cast<int>(std::clamp<long long>(nearest(*scopeEndSec / step), start + 1, frames))
                        : frames;
    const double threshold = std::min(0.9, env.floor * thresholdRatio);
    const int gap = static_cast<int>(nearest(0.06 / step));
    const int k = static_cast<int>(std::max<long long>(1, nearest(0.015 / step)));
    const double returnSec = distanceM / speedOfSound(celsius);
    const double flightM = ChronoPhysics::flightDistance(distanceM, arrowLengthM);
    auto peakFrom = [&](int from) {
        double p = 0.0;
        for (int i = from; i < std::min(frames, from + k); ++i)
            p = std::max(p, double(env.levels[static_cast<size_t>(i)]));
        return p;
    };
    const bool scored = expectedFps && *expectedFps > 0.0;
    std::optional<ChronoReading> kept;
    double keptScore = 0.0;
    int release = -1;
    for (int r = 0; r < 4; ++r) {
        release = firstOnset(env, r == 0 ? start : release + gap, start, end);
        if (release < 0)
            break;
        int impact = -1;
        for (int m = 0; m < 6; ++m) {
            impact = firstOnset(env, m == 0 ? release + gap : impact + 1, start, end);
            if (impact < 0)
                break;
            const double releaseT = walkBack(env, release, start) * step;
            const double impactT = walkBack(env, impact, start) * step;
            const double flight = impactT - releaseT - returnSec;
            // A later impact means a longer flight, so the search goes on with the same release.
            if (!(flight > 0.0))
                continue;
            const double fps = flightM / flight / ChronoPhysics::metresPerFoot;
            if (fps < 80.0 || fps > 500.0)
                continue;
            const double snr = std::min(peakFrom(release), peakFrom(impact)) / env.floor;
            ChronoReading reading(releaseT, impactT, flight, fps, threshold, snr);
            if (!scored)
                return reading;
            // The logarithm weighs ratios evenly: against an expected 200 fps, 100 and 400 both
            // score 0.69. On a tie the earlier pair stays.
            const double score = std::abs(std::log(fps / *expectedFps));
            if (!kept || score < keptScore) {
                kept = reading;
                keptScore = score;
            }
        }
    }
    return kept;
}

std::optional<ChronoReading> OnsetDetector::autoAnalyze(const Envelope &env, std::optional<double> expectedFps,
                                                        double distanceM, double celsius, const AutoOptions &options)
{
    std::vector<double> starts;
    // Without a scope, the part after the skipped opening is searched first, and the whole
    // recording only if that fails and graceOnly is off. A scope with just an end starts at 0.
    if (!options.scopeStartSec && !options.scopeEndSec) {
        if (!(env.skipSec > 0.0))
            starts = {0.0};
        else if (options.graceOnly)
            starts = {env.skipSec};
        else
            starts = {env.skipSec, 0.0};
    } else {
        starts = {options.scopeStartSec.value_or(0.0)};
    }
    for (double start : starts) {
        // Begins strict and lowers the ratio one step at a time, so clear onsets win over faint
        // ones. The first ratio that yields a reading ends the search, so the expected speed only
        // chooses among pairs found at that ratio.
        for (int r = 20; r >= options.minFloorRatio; --r) {
            const OnsetDetector det(r);
            if (auto reading = det.plausiblePair(options.scopeEndSec, env, expectedFps, distanceM, start, celsius,
                                                 options.arrowLengthM))
                return reading;
        }
    }
    return std::nullopt;
}

// Computes a reading from onset times the caller already has; the envelope serves only for the
// signal-to-noise ratio, and the threshold is passed through.
std::optional<ChronoReading> OnsetDetector::fromOnsets(const Envelope &env, double distanceM, double impactSec,
                                                       double releaseSec, double celsius, double threshold,
                                                       std::optional<double> arrowLengthM)
{
    if (!ChronoPhysics::usable(distanceM, celsius) || env.frames() < 1 || !(env.stepSec > 0.0))
        return std::nullopt;
    const double flight = impactSec - releaseSec - distanceM / speedOfSound(celsius);
    if (!(flight > 0.0))
        return std::nullopt;
    const double fps = ChronoPhysics::flightDistance(distanceM, arrowLengthM) / flight / ChronoPhysics::metresPerFoot;
    const int last = env.frames() - 1;
    // Times outside the recording use its first or last frame for the ratio, while the reading
    // keeps them unchanged.
    const int a = static_cast<int>(std::clamp<long long>(nearest(impactSec / env.stepSec), 0, last));
    const int b = static_cast<int>(std::clamp<long long>(nearest(releaseSec / env.stepSec), 0, last));
    return ChronoReading(releaseSec, impactSec, flight, fps, threshold, onsetSnr(env, a, b));
}

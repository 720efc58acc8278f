/*
 * Follows a recording as it grows and decides when a shot is complete. MultibandLiveTracker judges
 * sound onsets once, remembers accepted and clearly rejected releases, and looks for an impact
 * after an accepted one. LiveShotWatcher weighs that analysis against a release and impact pair
 * found from loudness. Both read the length of the samples as the present time, so callers must
 * pass the whole recording so far. SpikePairDetector works apart from them, on single level
 * readings with a time in milliseconds.
 */
#include "features/chrono/live/live_shot_watcher.h"

#include "features/chrono/onset_detector.h"

#include <algorithm>
#include <cmath>

using ChronoPhysics::nearest;

namespace {
// Sample counts are turned into seconds with this rate, so the buffers must be recorded at it.
constexpr int liveRate = 44100;
QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }
} // namespace

// models may be null, which shortens the wait in update. The pointer is used again by later
// updates, so it must stay valid as long as the tracker is in use.
MultibandLiveTracker::MultibandLiveTracker(std::optional<double> arrowLengthM, const ChronoModels *models,
                                           double distanceM, double celsius)
    : _distance(distanceM), _temperature(celsius), _models(models), _stream(liveRate),
      _window(ShotAnalyzer::searchWindow(distanceM, celsius)),
      _flightDistance(ChronoPhysics::flightDistance(distanceM, arrowLengthM))
{
}

// A time within 60 ms of either the release or the peak of an accepted onset counts as near.
bool MultibandLiveTracker::acceptedNear(double t) const
{
    return std::any_of(_accepted.begin(), _accepted.end(), [t](const ReleaseCandidate &c) {
        return std::abs(c.releaseSec - t) <= 0.06 || std::abs(c.peakSec - t) <= 0.06;
    });
}

bool MultibandLiveTracker::rejectedNear(double t) const
{
    return std::any_of(_rejected.begin(), _rejected.end(), [t](double p) { return std::abs(p - t) <= 0.06; });
}

// Releases are tried in the order they were accepted, so an older one holds its place until half a
// second after its largest gap.
std::optional<ReleaseCandidate> MultibandLiveTracker::releasePending(double now) const
{
    for (const ReleaseCandidate &c : _accepted)
        if (now <= c.releaseSec + _window.maxGap + 0.5)
            return c;
    return std::nullopt;
}

// Returns the latest analysis, which may stem from an earlier call. Nothing is recomputed while no
// release is pending, until 0.05 s past the smallest gap, or within 4410 samples (0.1 s) of the
// last assessment.
std::optional<ShotAnalysis> MultibandLiveTracker::update(std::span<const int16_t> samples)
{
    const auto n = static_cast<long long>(samples.size());
    if (n < 22050 || !ChronoPhysics::usable(_distance, _temperature))
        return std::nullopt;
    const double now = double(n) / liveRate;
    _stream.feed(samples);
    const BandOnsetResult snap = _stream.snapshot();
    for (const BandOnset &onset : snap.onsets) {
        // The start in whole milliseconds identifies an onset, so one that a later snapshot lists
        // again is not judged twice.
        const long long key = nearest(onset.startSec * 1000.0);
        if (_judged.count(key))
            continue;
        // An onset that is too fresh is left unmarked, so a later update returns to it when more
        // sound has followed the peak.
        if (now < onset.peakSec + (_models ? 0.25 : 0.06))
            continue;
        const auto c = ShotAnalyzer::acceptRelease(_models, onset, snap, liveRate, samples, _window.minGap);
        _judged[key] = c;
        // Only strong, loud onsets are remembered as rejected, because that memory blocks a
        // loudness pair in checkMultiband; turning down a faint one leaves the pair free.
        if (c)
            _accepted.push_back(*c);
        else if (onset.strength >= 8.0 && onset.amplitude >= 0.02)
            _rejected.push_back(onset.peakSec);
    }
    const auto candidate = releasePending(now);
    if (!candidate)
        return _lastAnalysis;
    if (now < candidate->releaseSec + _window.minGap + 0.05 || n - _assessedAt < 4410)
        return _lastAnalysis;
    _assessedAt = n;
    _lastAnalysis = ShotAnalyzer::assess(_models, *candidate, snap, liveRate, samples, _window, _distance,
                                         _temperature, _flightDistance, &_impactCache, 6);
    return _lastAnalysis;
}

LiveShotWatcher::LiveShotWatcher(MultibandLiveTracker tracker, double distanceM, double celsius,
                                 std::optional<double> expectedFps)
    : _tracker(std::move(tracker)), _envelope(OnsetDetector(), liveRate), _distance(distanceM), _temperature(celsius), _expected(expectedFps)
{
}

// Latest time at which an impact could still be heard: flight at a slow speed, the sound's way
// back and 0.35 s to spare. The speed is half the expected one but at least 80 fps, so an expected
// 200 fps gives 100. Over 18.288 m at 20 °C without an expected speed, that is about 0.75 + 0.05 +
// 0.35 = 1.15 s after r.
double LiveShotWatcher::deadline(double r) const
{
    double v = 80.0;
    if (_expected)
        v = std::max(80.0, *_expected / 2.0);
    return r + _distance / (v * ChronoPhysics::metresPerFoot) +
           _distance / (331.3 * std::sqrt(1.0 + _temperature / 273.15)) + 0.35;
}

LiveVerdict LiveShotWatcher::check(std::span<const int16_t> samples)
{
    ++_checks;
    const double x = double(samples.size()) / liveRate;
    // Neither the envelope nor the tracker is fed before 1.8 s; the first feed then receives
    // everything recorded until that point.
    if (x < 1.8)
        return {false, false, std::nullopt, QStringLiteral("warming up (%1 s)").arg(fixed(x, 1))};
    _envelope.feed(samples);
    const Envelope env = _envelope.build();
    OnsetDetector::AutoOptions options;
    options.graceOnly = true;
    options.minFloorRatio = 6.0;
    const auto pair = OnsetDetector::autoAnalyze(env, _expected, _distance, _temperature, options);
    return checkMultiband(samples, x, pair);
}

// Tries its sources in order: a multi-band analysis, an expired flight time, then the loudness
// pair. The second flag is set by a confirmed analysis, by the expired flight time and by a
// loudness pair that has held; the first flag is set by the expired flight time alone.
LiveVerdict LiveShotWatcher::checkMultiband(std::span<const int16_t> samples, double x,
                                            const std::optional<ChronoReading> &pair)
{
    const auto analysis = _tracker.update(samples);
    if (analysis && analysis->quality != ShotQuality::bad) {
        // Both times must stay within 20 ms of the previous check to count as agreement; otherwise
        // the count starts again at 1.
        if (_lastMultiband && std::abs(_lastMultiband->releaseSec - analysis->releaseSec) <= 0.02 &&
            std::abs(_lastMultiband->impactSec - analysis->impactSec) <= 0.02)
            ++_agreed;
        else
            _agreed = 1;
        _lastMultiband = analysis;
        const double tail = x - analysis->impactSec;
        const QString log = QStringLiteral("multiband %1→%2 s (%3 fps, %4), agreed %5×, tail %6 s")
                                .arg(fixed(analysis->releaseSec, 2), fixed(analysis->impactSec, 2))
                                .arg(nearest(analysis->averageFps))
                                .arg(shotQualityName(analysis->quality))
                                .arg(_agreed)
                                .arg(fixed(tail, 2));
        const ChronoReading reading = analysis->toReading();
        if (tail >= 0.35 && _agreed >= 2)
            return {false, true, reading, log};
        return {false, false, reading, log + (tail >= 0.35 ? QStringLiteral(" -- confirming")
                                                           : QStringLiteral(" -- waiting for the tail"))};
    }
    // A check without a usable analysis breaks the run, so agreement has to be built up anew.
    _lastMultiband.reset();
    _agreed = 0;
    const auto accepted = _tracker.acceptedReleases();
    if (!accepted.empty()) {
        const double r = accepted.front().releaseSec;
        if (x >= deadline(r))
            return {true, true, pair,
                    QStringLiteral("release at %1 s, no impact heard -- flight time is up").arg(fixed(r, 2))};
    }
    if (!pair) {
        _lastEnvelope.reset();
        _firstSeen.reset();
        return {false, false, std::nullopt, QStringLiteral("no plausible pair yet")};
    }
    // The stored pair is replaced only when a time moves more than 20 ms from it. Small shifts are
    // thus measured from the first sighting and do not restart the one-second wait.
    if (!_lastEnvelope || std::abs(_lastEnvelope->releaseSec - pair->releaseSec) > 0.02 ||
        std::abs(_lastEnvelope->impactSec - pair->impactSec) > 0.02) {
        _lastEnvelope = pair;
        _firstSeen = x;
    }
    const double a = pair->releaseSec;
    // Either kind of multi-band verdict on this release holds the loudness pair back; it can
    // finish only where the tracker has recorded none nearby.
    if (_tracker.rejectedNear(a))
        return {false, false, pair,
                QStringLiteral("loudness pair at %1 s, but the multi-band side turned that release down")
                    .arg(fixed(a, 2))};
    if (_tracker.acceptedNear(a))
        return {false, false, pair,
                QStringLiteral("release at %1 s accepted, multi-band side still looking for the impact")
                    .arg(fixed(a, 2))};
    // The pair must have stood for a second and its impact must be 0.35 s old. _firstSeen is set
    // together with _lastEnvelope, so it holds a value here.
    if (x - pair->impactSec >= 0.35 && x - *_firstSeen >= 1.0)
        return {false, true, pair,
                QStringLiteral("loudness pair %1→%2 s (%3 fps), multi-band side silent about it")
                    .arg(fixed(a, 2), fixed(pair->impactSec, 2))
                    .arg(nearest(pair->averageFps))};
    return {false, false, pair,
            QStringLiteral("loudness pair at %1 s, multi-band side has not judged it yet").arg(fixed(a, 2))};
}

// Distances of 1 m or less, and NaN, fall back to 18.288 m.
SpikePairDetector::SpikePairDetector(double distanceM) : _distance(distanceM > 1.0 ? distanceM : 18.288) {}

// Shortest believable flight, at 152.4 m/s: 18.288 m gives 120 ms.
long long SpikePairDetector::minGapMs() const { return nearest(_distance / 152.4 * 1000.0); }

// Slowest flight plus the sound's way back plus 250 ms: 18.288 m gives 750 + 53 + 250, about 1053
// ms.
long long SpikePairDetector::maxGapMs() const
{
    const double soundReturnMs = _distance / 343.21462268256795 * 1000.0;
    return nearest(_distance / 24.384 * 1000.0 + soundReturnMs + 250.0);
}

// The level a fifth of the way up the sorted history, which a few loud readings hardly move. With
// 40 readings the index is floor(39 × 0.2) = 7. Sorting works on a copy because feed drops the
// oldest reading from the front.
std::optional<double> SpikePairDetector::quietLevel() const
{
    if (_history.size() < 8)
        return std::nullopt;
    std::vector<double> sorted = _history;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<size_t>(std::floor(double(sorted.size() - 1) * 0.2))];
}

// Takes one reading and reports a release, a pair or nothing. Readings must come in time order.
// After a pair the release stays set, so another spike within the largest gap reports a pair
// again.
SpikeEvent SpikePairDetector::feed(long long t, double level)
{
    const std::optional<double> prev = _previous;
    _previous = level;
    // Taken before the new level joins the history, so a spike does not raise its own baseline.
    // After a release the frozen value is used, which keeps that loud sound out of the comparison.
    const std::optional<double> quiet = _frozenQuiet ? _frozenQuiet : quietLevel();
    _history.push_back(level);
    if (_history.size() > 40)
        _history.erase(_history.begin());
    if (t < 1500 || !quiet)
        return SpikeEvent::none;
    if (_releaseAtMs && t - *_releaseAtMs > maxGapMs()) {
        _releaseAtMs.reset();
        _frozenQuiet.reset();
    }
    // The second spike needs less rise than the first. With a quiet level of -50, a release must
    // exceed -35, but a following impact only -40.
    const double rise = _releaseAtMs ? 10.0 : 15.0;
    const bool crossed = !prev || *prev < *quiet + rise;
    // A spike counts when the level crosses the threshold upwards, not while it stays above, and
    // only more than 60 ms after the last one.
    if (!(level > *quiet + rise) || !crossed || t - _lastSpikeAt <= 60)
        return SpikeEvent::none;
    _lastSpikeAt = t;
    if (!_releaseAtMs) {
        _releaseAtMs = t;
        _frozenQuiet = quiet;
        return SpikeEvent::release;
    }
    // A spike sooner than the shortest flight reports nothing, yet it has already renewed
    // _lastSpikeAt and so delays the next one.
    return t - *_releaseAtMs >= minGapMs() ? SpikeEvent::pair : SpikeEvent::none;
}

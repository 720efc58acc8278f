/*
 * Finds sudden sounds by following how fast each frequency band rises above its own running
 * background. feed() walks the recording hop by hop; processHop() filters the samples, updates
 * traces and background, and opens or closes an onset as bands rise together or fall quiet.
 * snapshot() copies onsets and traces out, and the BandOnsetResult methods then place peaks and
 * starts on those traces. Filters and floors carry over between hops, so each hop must be
 * processed once and in order.
 */
#include "features/chrono/signal/band_onset_stream.h"

#include "features/chrono/models/chrono_reading.h"

#include <algorithm>
#include <cmath>

using ChronoPhysics::nearest;

BandOnsetStream::BandOnsetStream(int sampleRate) : _sampleRate(sampleRate)
{
    const double fs = sampleRate;
    // Bands at or above 0.45 of the sample rate are left out, as they come too near the half-rate
    // limit: at 16000 Hz, those from 7200 Hz up.
    for (double c : _config.centersHz)
        if (c < 0.45 * fs)
            _centers.push_back(c);
    std::vector<double> lowCenters;
    for (double c : _config.lowCentersHz)
        if (c < 0.45 * fs)
            lowCenters.push_back(c);
    for (double c : _centers)
        _filters.emplace_back(_config.sections, fs, c);
    for (double c : lowCenters)
        _lowFilters.emplace_back(_config.sections, fs, c);
    _wide = Biquad::highPass(fs);
    _hop = std::max<long long>(1, nearest(_config.hopSec * fs));
    _fineHop = std::max<long long>(1, nearest(_config.fineHopSec * fs));
    // The steps come from the rounded hop sizes, so an index times its step stays on the true
    // sample time.
    _envStep = double(_hop) / fs;
    _fineStep = double(_fineHop) / fs;
    _env.assign(_centers.size(), 0.0);
    _prev = _floorBase = _floorDev = _env;
    _seen.assign(_centers.size(), 0);
    _lowMax.assign(lowCenters.size(), 0.0);
    _alpha = 1.0 - std::exp(-_envStep / _config.floorTauSec);
    _calStart = std::max<long long>(0, nearest(1.5 / _envStep));
    // No onset opens before this hop, 1.5 s plus the calibration time in; until then the floors
    // only learn.
    _calEnd = _calStart + nearest(_config.calibrationSec / _envStep);
    _maxHops = std::max<long long>(1, nearest(_config.maxOnsetSec / _envStep));
    _minHops = _centers.empty() ? 0 : std::max<long long>(1, nearest(_config.quietSec / _envStep));
    _fineTrace.reserve(static_cast<size_t>(std::max(2 * sampleRate, 0)));
    _lowTrace.reserve(2048);
}

// Expects the whole recording so far on each call, not just the new part, since hops are indexed
// from sample 0. A trailing part hop waits: with a hop of 100, 250 samples give two hops and leave
// 50 for later.
void BandOnsetStream::feed(std::span<const int16_t> samples)
{
    const long long hops = static_cast<long long>(samples.size()) / _hop;
    if (hops <= _hopsDone)
        return;
    const auto fineNeeded = static_cast<size_t>(static_cast<long long>(samples.size()) / _fineHop + 2);
    if (_fineTrace.size() < fineNeeded)
        _fineTrace.resize(fineNeeded, 0.0); // capacity grows geometrically
    const auto lowNeeded = static_cast<size_t>(hops + 2);
    if (_lowTrace.size() < lowNeeded)
        _lowTrace.resize(lowNeeded, 0.0);
    for (; _hopsDone < hops; ++_hopsDone)
        processHop(samples, _hopsDone);
}

void BandOnsetStream::processHop(std::span<const int16_t> samples, long long h)
{
    std::fill(_env.begin(), _env.end(), 0.0);
    std::fill(_lowMax.begin(), _lowMax.end(), 0.0);
    double amp = 0.0;
    const size_t bands = _centers.size();
    const size_t lows = _lowMax.size();
    for (long long i = 0; i < _hop; ++i) {
        const long long k = h * _hop + i;
        const double x = samples[static_cast<size_t>(k)] / 32768.0;
        amp = std::max(amp, std::abs(x));
        _fineMax = std::max(_fineMax, std::abs(_wide.process(x)));
        // Fine blocks follow the absolute sample index and may straddle two hops, which is why
        // _fineMax is cleared here and not at the start of a hop.
        if ((k + 1) % _fineHop == 0) {
            const long long pos = (k + 1) / _fineHop;
            _fineTrace[static_cast<size_t>(pos - 1)] = _fineMax;
            _fineCount = std::max(_fineCount, pos);
            _fineMax = 0.0;
        }
        for (size_t b = 0; b < bands; ++b)
            _env[b] = std::max(_env[b], std::abs(_filters[b].process(x)));
        for (size_t b = 0; b < lows; ++b)
            _lowMax[b] = std::max(_lowMax[b], std::abs(_lowFilters[b].process(x)));
    }
    double lowSum = 0.0;
    for (double v : _lowMax)
        lowSum += v;
    _lowTrace[static_cast<size_t>(h)] = lowSum;
    _lowCount = h + 1;

    const bool calibrating = h < _calEnd;
    int fired = 0;
    double strength = 0.0;
    for (size_t b = 0; b < bands; ++b) {
        const double d = std::max(0.0, _env[b] - _prev[b]);
        _prev[b] = _env[b];
        const double z = std::max(0.0, (d - _floorBase[b]) / std::max(_floorDev[b], _config.minFlux));
        double rho;
        if (!calibrating && d > _config.minFlux && z > _config.zThreshold) {
            ++fired;
            strength += z;
            // While a band fires, its floor learns ten times slower, so a loud sound hardly raises
            // its own threshold.
            rho = _alpha * 0.1;
        } else {
            // Begins as a plain average (weights 1, 1/2, 1/3) and settles at _alpha, so the first
            // hops set the floor quickly.
            rho = std::max(_alpha, 1.0 / (double(_seen[b]) + 1.0));
            _seen[b] += 1;
        }
        // The deviation goes first because it needs the old base.
        _floorDev[b] += (std::abs(d - _floorBase[b]) - _floorDev[b]) * rho;
        _floorBase[b] += rho * (d - _floorBase[b]);
    }
    if (calibrating)
        return;

    auto open = [&] {
        _startHop = _peakHop = _lastStrongHop = h;
        _peakStrength = strength;
        _peakAmp = amp;
        _maxBands = fired;
        _active = true;
    };
    if (!_active) {
        if (fired >= _config.minBands)
            open();
        return;
    }
    // A strength over four times the peak, at least 5 hops in, starts a new onset, so a weak noise
    // does not swallow a louder sound behind it. Closing must come first, as open() overwrites the
    // fields.
    if (fired >= _config.minBands && strength > 4.0 * _peakStrength && h - _startHop >= 5) {
        closeOnset();
        open();
        return;
    }
    _peakAmp = std::max(_peakAmp, amp);
    _maxBands = std::max(_maxBands, fired);
    if (strength > _peakStrength) {
        _peakStrength = strength;
        _peakHop = h;
    }
    if (fired > 0 && strength > _config.strongFraction * _peakStrength)
        _lastStrongHop = h;
    // Ends after enough hops without a strong one, or at the length limit, so steady noise cannot
    // hold an onset open.
    if (h - _lastStrongHop >= _minHops || h - _startHop >= _maxHops) {
        closeOnset();
        _active = false;
    }
}

BandOnset BandOnsetStream::openOnset() const
{
    return {double(_startHop) * _envStep, double(_peakHop) * _envStep, _peakStrength, _peakAmp, _maxBands};
}

void BandOnsetStream::closeOnset()
{
    _onsets.push_back(openOnset());
}

BandOnsetResult BandOnsetStream::snapshot(bool includeActive) const
{
    BandOnsetResult r;
    r.onsets = _onsets;
    if (includeActive && _active)
        r.onsets.push_back(openOnset());
    // The trace buffers are longer than what has been measured; the counts cut off the unused
    // zeros.
    r.finePeaks.assign(_fineTrace.begin(), _fineTrace.begin() + _fineCount);
    r.fineStepSec = _fineStep;
    r.lowEnergy.assign(_lowTrace.begin(), _lowTrace.begin() + _lowCount);
    r.lowStepSec = _envStep;
    return r;
}

BandOnsetResult BandOnsetDetector::detect(std::span<const int16_t> samples, int sampleRate)
{
    BandOnsetStream stream(sampleRate);
    stream.feed(samples);
    // Passing true keeps an onset that is still open when the recording ends.
    return stream.snapshot(true);
}

// Takes the loudest fine step within about 5 ms of t; equal peaks keep the earliest.
double BandOnsetResult::refinePeak(double t) const
{
    const long long count = static_cast<long long>(finePeaks.size());
    const long long lo = std::max<long long>(static_cast<long long>(std::floor((t - 0.005) / fineStepSec)), 0);
    const long long hi = std::min<long long>(count - 1, static_cast<long long>(std::ceil((t + 0.005) / fineStepSec)));
    if (hi < lo)
        return double(lo) * fineStepSec;
    long long best = lo;
    for (long long i = lo + 1; i <= hi; ++i)
        if (finePeaks[static_cast<size_t>(i)] > finePeaks[static_cast<size_t>(best)])
            best = i;
    return double(best) * fineStepSec;
}

double BandOnsetResult::energyOnset(double t) const
{
    const long long count = static_cast<long long>(finePeaks.size());
    if (count == 0)
        return 0.0;
    const double s = fineStepSec;
    long long p = std::clamp<long long>(nearest(t / s), 0, count - 1);
    const double peak = finePeaks[static_cast<size_t>(p)];
    const long long lower = std::max<long long>(p - nearest(0.03 / s), 0);
    const long long noiseStart = std::max<long long>(lower - nearest(0.2 / s), 0);
    const double noise = Dsp::quantile(finePeaks.data() + noiseStart, finePeaks.data() + lower, 0.25);
    // Noise of 0.01 and a peak of 0.41 give a level of 0.05. The walk back from the peak stops
    // where the trace drops to it, or after 30 ms.
    const double level = noise + 0.1 * (peak - noise);
    while (p > lower && finePeaks[static_cast<size_t>(p - 1)] > level)
        --p;
    return double(p) * s;
}

// NaN means no clear low-band rise around t, which callers must test for.
double BandOnsetResult::lowShapeHalfRise(double t) const
{
    const long long count = static_cast<long long>(lowEnergy.size());
    const double s = lowStepSec;
    if (count == 0 || !(s > 0.0))
        return std::nan("");
    const long long c = nearest(t / s);
    const long long from = std::max<long long>(c - nearest(0.05 / s), 0);
    const long long to = std::min<long long>(count - 1, c + nearest(0.01 / s));
    if (!(from < to))
        return std::nan("");
    double v = 0.0;
    for (long long i = from; i <= to; ++i)
        v = std::max(v, lowEnergy[static_cast<size_t>(i)]);
    const double noise = Dsp::quantile(lowEnergy.data() + std::max<long long>(from - 100, 0),
                                       lowEnergy.data() + from + 1, 0.25);
    if (!(v > 1.5 * noise + 1e-9))
        return std::nan("");
    // Noise of 0.02 and a peak of 0.10 give 0.06; the first hop at or above it is the answer.
    const double half = noise + 0.5 * (v - noise);
    for (long long k = from; k <= to; ++k)
        if (lowEnergy[static_cast<size_t>(k)] >= half)
            return double(k) * s;
    return std::nan("");
}

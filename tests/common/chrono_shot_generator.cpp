/*
 * Synthesises a recording as doubles, starting from hiss, mixes release and impact bursts into it,
 * and converts to 16-bit when samples are asked for. Hiss and bursts draw from one random state,
 * so the order and number of calls decide the exact samples. addShot turns a speed into event
 * times and relies on the snapped times that addRelease and addImpact store.
 */
#include "chrono_shot_generator.h"

#include "features/chrono/models/chrono_reading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The length is fixed here: 5 s make 220500 samples, and bursts running past the end are cut.
ChronoShotGenerator::ChronoShotGenerator(double durationSec, uint64_t seed)
    : _state(seed), _signal(static_cast<size_t>(std::llround(durationSec * rate)), 0.0)
{
    for (double &s : _signal)
        s = 0.002 * gaussian();
}

double ChronoShotGenerator::next()
{
    // splitmix64: the same stream on every platform.
    uint64_t z = (_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly; dividing by 2^52 gives [0, 2), shifted to [-1, 1).
    return double(z >> 11) / double(1ULL << 52) - 1.0;
}

double ChronoShotGenerator::gaussian()
{
    // Box-Muller, using two draws per value. The small offset keeps the logarithm finite when
    // next() returns -1.
    const double u1 = (next() + 1.0) / 2.0 + 1e-12;
    const double u2 = (next() + 1.0) / 2.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

// For t = 1, 44100 / 44 rounds to 1002 frames, or sample 44088, about 0.99977 s. The shift is at
// most half a frame, 0.5 ms.
double ChronoShotGenerator::snap(double t)
{
    return double(std::llround(t * rate / frame) * frame) / rate;
}

void ChronoShotGenerator::addRelease(double t)
{
    const auto start = std::llround(snap(t) * rate);
    const auto length = static_cast<long long>(0.08 * rate);
    // Adds to what is there, so overlapping events mix. Just the end is checked, so t must not be
    // negative.
    for (long long i = 0; i < length && start + i < static_cast<long long>(_signal.size()); ++i) {
        const double s = double(i) / rate;
        _signal[static_cast<size_t>(start + i)] += next() * 0.5 * std::exp(-s / 0.006) +
                                                   0.2 * std::sin(2.0 * std::numbers::pi * 180.0 * s) *
                                                       std::exp(-s / 0.015);
    }
    _lastRelease = snap(t);
}

void ChronoShotGenerator::addImpact(double t, double level)
{
    const auto start = std::llround(snap(t) * rate);
    const auto length = static_cast<long long>(0.12 * rate);
    for (long long i = 0; i < length && start + i < static_cast<long long>(_signal.size()); ++i) {
        const double s = double(i) / rate;
        _signal[static_cast<size_t>(start + i)] += next() * 0.12 * level * std::exp(-s / 0.008);
    }
    _lastImpact = snap(t);
}

double ChronoShotGenerator::addShot(double releaseSec, double distanceM, double celsius, double fps,
                                    std::optional<double> arrowLengthM, bool echo)
{
    const double flightM = ChronoPhysics::flightDistance(distanceM, arrowLengthM);
    // Sound returns over the whole distance, while the arrow flies the shorter flightM.
    const double back = distanceM / ChronoPhysics::speedOfSound(celsius);
    addRelease(releaseSec);
    const double release = _lastRelease;
    addImpact(release + flightM / (fps * ChronoPhysics::metresPerFoot) + back);
    const double impact = _lastImpact;
    if (echo)
        addImpact(impact + 0.02, 0.5);
    // The echo went through addImpact and overwrote the stored time; put the real impact back.
    _lastImpact = impact;
    // Inverts the timing above with the snapped times. On a 0.2 s flight the rounding shifts the
    // speed by about 0.25 % at most.
    return flightM / (impact - release - back) / ChronoPhysics::metresPerFoot;
}

std::vector<int16_t> ChronoShotGenerator::samples() const
{
    return samples(double(_signal.size()) / rate);
}

std::vector<int16_t> ChronoShotGenerator::samples(double seconds) const
{
    const auto n = std::min<size_t>(_signal.size(), static_cast<size_t>(std::llround(seconds * rate)));
    std::vector<int16_t> out(n);
    // Overlapping bursts can exceed full scale; without the clamp the cast would wrap them.
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(_signal[i] * 32767.0), -32768L, 32767L));
    return out;
}

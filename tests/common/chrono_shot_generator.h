#pragma once
// Deterministic synthetic chronograph recordings: 44.1 kHz mono int16 with a
// background hiss, bow-release clicks and arrow impacts placed on 44-sample frames.

#include <cstdint>
#include <optional>
#include <vector>

// Twenty yards in metres, the distance most generated shots are placed at.
inline constexpr double yd20 = 18.288;

class ChronoShotGenerator
{
public:
    static constexpr int rate = 44100;
    static constexpr int frame = 44;

    explicit ChronoShotGenerator(double durationSec = 5.0, uint64_t seed = 0x5eed1234abcdULL);

    // A release click (decaying noise burst plus a 180 Hz thump) starting on the frame nearest t.
    void addRelease(double t);
    // An impact (quieter, longer noise burst) at t, `level` times the usual loudness.
    void addImpact(double t, double level = 1.0);
    // A release at t and its impact after the flight over (distance − arrow length)
    // at `fps` plus the sound's return over the whole distance. Returns the speed
    // the placed frames really imply (frame rounding moves it slightly).
    double addShot(double releaseSec, double distanceM, double celsius, double fps,
                   std::optional<double> arrowLengthM = std::nullopt, bool echo = false);

    std::vector<int16_t> samples() const;
    // Only the first `seconds` of the recording.
    std::vector<int16_t> samples(double seconds) const;
    std::vector<int16_t> silence() const { return std::vector<int16_t>(_signal.size(), 0); }

    double lastReleaseSec() const { return _lastRelease; }
    double lastImpactSec() const { return _lastImpact; }

private:
    double next();    // uniform in [-1, 1)
    double gaussian();
    static double snap(double t);

    uint64_t _state;
    std::vector<double> _signal; // full-scale units
    double _lastRelease = 0.0;
    double _lastImpact = 0.0;
};

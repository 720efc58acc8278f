#pragma once

#include "features/chrono/signal/dsp.h"

#include <cstdint>
#include <span>
#include <vector>

struct BandOnsetConfig
{
    std::vector<double> centersHz{1500, 3000, 4500, 6000, 9000};
    std::vector<double> lowCentersHz{300, 600, 1000, 1400};
    double q = 1.8;
    int sections = 2;
    double hopSec = 0.001;
    double fineHopSec = 0.00025;
    double floorTauSec = 0.2;
    double zThreshold = 3.0;
    double minFlux = 0.0006;
    int minBands = 3;
    double quietSec = 0.02;
    double strongFraction = 0.2;
    double calibrationSec = 1.0;
    double maxOnsetSec = 0.25;
};

// A moment where several bands jumped together.
struct BandOnset
{
    double startSec = 0.0;
    double peakSec = 0.0;
    double strength = 0.0;
    double amplitude = 0.0;
    int bands = 0;
};

struct BandOnsetResult
{
    std::vector<BandOnset> onsets;
    std::vector<double> finePeaks;
    double fineStepSec = 0.0;
    std::vector<double> lowEnergy;
    double lowStepSec = 0.0;

    // Time of the largest fine peak within 5 ms of t.
    double refinePeak(double t) const;
    // Start of the rise to the fine peak at t.
    double energyOnset(double t) const;
    // Half-rise time of the low-band energy before t, or not a number.
    double lowShapeHalfRise(double t) const;
};

// Multiband onsets over a growing recording: each feed processes only the hops
// not yet seen, so any chunking gives the same result as one pass.
class BandOnsetStream
{
public:
    explicit BandOnsetStream(int sampleRate);

    void feed(std::span<const int16_t> samples);
    BandOnsetResult snapshot(bool includeActive = false) const;
    long long hopsDone() const { return _hopsDone; }

private:
    void processHop(std::span<const int16_t> samples, long long h);
    BandOnset openOnset() const;
    void closeOnset();

    int _sampleRate;
    BandOnsetConfig _config;
    std::vector<double> _centers;
    std::vector<BandFilter> _filters;
    std::vector<BandFilter> _lowFilters;
    Biquad _wide;
    long long _hop, _fineHop;
    long long _calStart, _calEnd, _maxHops, _minHops;
    double _envStep, _fineStep, _alpha;
    std::vector<double> _env, _prev, _floorBase, _floorDev, _lowMax;
    std::vector<int32_t> _seen;
    std::vector<double> _fineTrace, _lowTrace;
    long long _fineCount = 0, _lowCount = 0;
    double _fineMax = 0.0;
    long long _hopsDone = 0;
    std::vector<BandOnset> _onsets;
    bool _active = false;
    long long _startHop = 0, _peakHop = 0, _lastStrongHop = 0;
    int _maxBands = 0;
    double _peakStrength = 0.0, _peakAmp = 0.0;
};

struct BandOnsetDetector
{
    static BandOnsetResult detect(std::span<const int16_t> samples, int sampleRate);
};

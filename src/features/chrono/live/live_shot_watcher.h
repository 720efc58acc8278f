#pragma once

#include "features/chrono/onset_detector.h"
#include "features/chrono/shot_analyzer.h"

#include <QString>

#include <map>
#include <optional>

// The multiband side of the live auto-stop: fed the growing recording, it judges
// each band onset once and assesses the first release whose impact may still come.
class MultibandLiveTracker
{
public:
    MultibandLiveTracker(std::optional<double> arrowLengthM, const ChronoModels *models, double distanceM,
                         double celsius);

    std::optional<ShotAnalysis> update(std::span<const int16_t> samples);
    bool acceptedNear(double t) const;
    bool rejectedNear(double t) const;
    std::optional<ReleaseCandidate> releasePending(double now) const;
    std::vector<ReleaseCandidate> acceptedReleases() const { return _accepted; }

private:
    double _distance, _temperature;
    const ChronoModels *_models;
    int _sampleRate = 44100;
    BandOnsetStream _stream;
    SearchWindow _window;
    double _flightDistance;
    std::map<long long, std::optional<ReleaseCandidate>> _judged;
    std::vector<ReleaseCandidate> _accepted;
    std::vector<double> _rejected;
    ImpactCache _impactCache;
    std::optional<ShotAnalysis> _lastAnalysis;
    long long _assessedAt = 0;
};

struct LiveVerdict
{
    bool byFlightTime = false;
    bool stop = false;
    std::optional<ChronoReading> reading;
    QString log;
};

// Decides, every live check, whether a shot has been heard and recording may stop.
// It is fed the same growing recording every time.
class LiveShotWatcher
{
public:
    LiveShotWatcher(MultibandLiveTracker tracker, double distanceM, double celsius, std::optional<double> expectedFps);

    LiveVerdict check(std::span<const int16_t> samples);
    int checks() const { return _checks; }
    // Latest time a first accepted release at r may still be followed by its impact.
    double deadline(double releaseSec) const;

private:
    LiveVerdict checkMultiband(std::span<const int16_t> samples, double x, const std::optional<ChronoReading> &pair);

    MultibandLiveTracker _tracker;
    EnvelopeBuilder _envelope;
    double _distance, _temperature;
    std::optional<double> _expected;
    std::optional<ShotAnalysis> _lastMultiband;
    int _agreed = 0;
    std::optional<ChronoReading> _lastEnvelope;
    std::optional<double> _firstSeen;
    int _checks = 0;
};

enum class SpikeEvent { none, release, pair };

// Release and impact spikes from 50 ms peak levels in dBFS.
class SpikePairDetector
{
public:
    explicit SpikePairDetector(double distanceM);

    SpikeEvent feed(long long ms, double levelDb);
    std::optional<long long> releaseAtMs() const { return _releaseAtMs; }
    long long minGapMs() const;
    long long maxGapMs() const;

private:
    std::optional<double> quietLevel() const;

    double _distance;
    std::vector<double> _history;
    std::optional<double> _previous;
    std::optional<double> _frozenQuiet;
    std::optional<long long> _releaseAtMs;
    long long _lastSpikeAt = -1073741824LL;
};

#pragma once

#include "features/chrono/models/shot_analysis.h"

#include <QString>

#include <cmath>
#include <optional>

// One chronograph reading of a shot, from either detector. Times are seconds from
// the start of the recording, speeds feet per second.
class ChronoReading
{
public:
    ChronoReading(double releaseSec, double impactSec, double flightSec, double averageFps, double threshold,
                  double snr, std::optional<ShotQuality> quality = std::nullopt,
                  std::optional<ShotAnalysis> analysis = std::nullopt, std::optional<QString> provenance = std::nullopt,
                  std::optional<double> otherSpeedFps = std::nullopt,
                  std::optional<double> launchSpeedFps = std::nullopt);

    std::optional<QString> provenance;
    std::optional<double> otherSpeedFps;
    std::optional<ShotQuality> quality;
    std::optional<ShotAnalysis> analysis;
    double releaseSec;
    double impactSec;
    double flightSec;
    double averageFps;
    double threshold;
    std::optional<double> launchSpeedFps;
    double snr;

    double confidencePercent() const;
    AcousticsRating acoustics() const;
    ChronoReading withLaunchSpeed(std::optional<double> fps) const;
    ChronoReading withProvenance(const QString &provenance, std::optional<double> otherSpeedFps = std::nullopt) const;
};

// Speed physics shared by both detectors. Distances in metres, temperatures in °C.
namespace ChronoPhysics {
constexpr double metresPerFoot = 0.3048;

// Speed of sound in m/s; not a number for a temperature at or below absolute zero
// or not finite.
double speedOfSound(double celsius);
// The distance the arrow tip flies: the distance less an arrow length strictly
// between 0.3 and 1.3 m, otherwise the whole distance.
double flightDistance(double distanceM, std::optional<double> arrowLengthM);
// True when distance and temperature allow any reading at all.
bool usable(double distanceM, double celsius);
// Nearest integer, halves away from zero.
inline long long nearest(double x) { return static_cast<long long>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5)); }
} // namespace ChronoPhysics

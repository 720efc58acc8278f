/*
 * Holds the arithmetic behind a chronograph reading and the sound and distance formulas that both
 * detectors use. A ShotAnalysis becomes a ChronoReading that carries the analysis with it.
 * Confidence then follows the grade where there is one and the signal-to-noise ratio otherwise,
 * while the acoustics rating looks at the ratio alone. The two with-methods return changed copies
 * and leave the reading they are called on as it was.
 */
#include "features/chrono/models/chrono_reading.h"

#include <algorithm>
#include <cmath>

QString shotQualityName(ShotQuality quality)
{
    switch (quality) {
    case ShotQuality::bad: return QStringLiteral("bad");
    case ShotQuality::low: return QStringLiteral("low");
    case ShotQuality::med: return QStringLiteral("med");
    case ShotQuality::high: return QStringLiteral("high");
    }
    // Reached only by a value outside the four grades; the result is then a null string.
    return {};
}

ChronoReading ShotAnalysis::toReading() const
{
    // The analysis has no envelope threshold, so that field is passed as 0.
    return ChronoReading(releaseSec, impactSec, flightSec, averageFps, 0.0, snr, quality, *this);
}

ChronoReading::ChronoReading(double releaseSec, double impactSec, double flightSec, double averageFps,
                             double threshold, double snr, std::optional<ShotQuality> quality,
                             std::optional<ShotAnalysis> analysis, std::optional<QString> provenance,
                             std::optional<double> otherSpeedFps, std::optional<double> launchSpeedFps)
    : provenance(std::move(provenance)), otherSpeedFps(otherSpeedFps), quality(quality), analysis(std::move(analysis)),
      releaseSec(releaseSec), impactSec(impactSec), flightSec(flightSec), averageFps(averageFps),
      threshold(threshold), launchSpeedFps(launchSpeedFps), snr(snr)
{
}

double ChronoReading::confidencePercent() const
{
    if (quality) {
        switch (*quality) {
        case ShotQuality::bad: return 10.0;
        case ShotQuality::low: return 45.0;
        case ShotQuality::med: return 75.0;
        case ShotQuality::high: return 100.0;
        }
    }
    // A NaN would pass through the clamp below and come out as the percentage.
    if (std::isnan(snr))
        return 0.0;
    // Linear up to a ratio of 15: a ratio of 6 gives 40 percent, 15 or more gives 100.
    return std::clamp(snr / 15.0, 0.0, 1.0) * 100.0;
}

AcousticsRating ChronoReading::acoustics() const
{
    // The limits are tested from the highest down; a NaN ratio fails all three and rates poor.
    if (snr >= 15.0)
        return AcousticsRating::excellent;
    if (snr >= 8.0)
        return AcousticsRating::good;
    if (snr >= 4.0)
        return AcousticsRating::fair;
    return AcousticsRating::poor;
}

ChronoReading ChronoReading::withLaunchSpeed(std::optional<double> fps) const
{
    ChronoReading copy = *this;
    copy.launchSpeedFps = fps;
    return copy;
}

ChronoReading ChronoReading::withProvenance(const QString &provenanceText, std::optional<double> otherFps) const
{
    ChronoReading copy = *this;
    copy.provenance = provenanceText;
    copy.otherSpeedFps = otherFps;
    return copy;
}

namespace ChronoPhysics {
double speedOfSound(double celsius)
{
    // At absolute zero the speed would be 0 and a later division by it infinite; below it the root
    // has no real value.
    if (!std::isfinite(celsius) || celsius <= -273.15)
        return std::nan("");
    // At 20 °C this gives about 343.2 m/s.
    return 331.3 * std::sqrt(1.0 + celsius / 273.15);
}

double flightDistance(double distanceM, std::optional<double> arrowLengthM)
{
    // Over 18 m, a 0.7 m arrow leaves 17.3 m of flight.
    if (arrowLengthM && *arrowLengthM > 0.3 && *arrowLengthM < 1.3)
        return distanceM - *arrowLengthM;
    return distanceM;
}

bool usable(double distanceM, double celsius)
{
    return std::isfinite(distanceM) && std::isfinite(speedOfSound(celsius));
}
} // namespace ChronoPhysics

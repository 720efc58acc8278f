#pragma once

#include "data/models/acoustics_rating.h"

#include <QStringList>

class ChronoReading;

// Grade of a multiband shot; the order is the ranking, lowest first.
enum class ShotQuality { bad, low, med, high };


QString shotQualityName(ShotQuality quality);

// The multiband analyzer's view of one shot.
struct ShotAnalysis
{
    double releaseSec = 0.0;
    double energyOnsetSec = 0.0;
    double lowShapeSec = 0.0;
    double impactSec = 0.0;
    double flightSec = 0.0;
    double averageFps = 0.0;
    ShotQuality quality = ShotQuality::bad;
    QStringList reasons;
    double snr = 0.0;
    int coincidence = 0;
    double bowScore = 0.0;
    double margin = 0.0;
    bool echo = false;
    bool metallic = false;
    bool conditional = false;
    double tipDistanceM = 0.0;

    ChronoReading toReading() const;
};

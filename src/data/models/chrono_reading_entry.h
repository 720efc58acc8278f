#pragma once

#include "data/models/acoustics_rating.h"
#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>


// excellent at 15 or more, good at 8, fair at 4, else poor (also for a ratio that is not a number).
AcousticsRating acousticsRatingOf(double snr);

// An arrow speed saved from the chronograph.
struct ChronoReadingEntry
{
    std::optional<qint64> id;
    qint64 bowId = 0;
    std::optional<qint64> arrowId;
    double speedFps = 0;
    std::optional<double> launchSpeedFps;
    double distance = 0;
    bool metric = false; // stored as unit "m"; otherwise "yd"
    double temperatureC = 0;
    double flightMs = 0;
    QDateTime recordedAt;
    std::optional<double> acousticsSnr;

    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static ChronoReadingEntry fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    // None when the recording has no ratio.
    std::optional<AcousticsRating> acoustics() const;
};

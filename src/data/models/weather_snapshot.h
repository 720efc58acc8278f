#pragma once

#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The conditions at a round, as the weather capture delivered them (kept as JSON
// in `rounds.weather_json`).
struct WeatherSnapshot
{
    double tempF = 0;
    double feelsLikeF = 0;
    double humidity = 0;    // percent relative humidity
    double windMph = 0;
    double gustMph = 0;
    double windDirDeg = 0;  // where the wind comes from
    double precipIn = 0;
    double cloudPct = 0;
    double pressureHpa = 0;
    int code = 0;           // WMO weather interpretation code
    QDateTime capturedAt;

    // "tempF" is required (a RowReadError otherwise); other missing keys take their
    // defaults, and a missing or unreadable "capturedAt" the time of reading.
    static WeatherSnapshot fromJson(const QJsonObject &json, const Clock &clock = Clock::system());
    QJsonObject toJson() const;
    // toJson as stored text, its eleven keys in the order of the fields above.
    QString encode() const;

    // Eight-point compass label of `windDirDeg`.
    QString windCompass() const;
    // Text of `code`.
    QString description() const;
    // One line: description, temperature, wind and humidity.
    QString summary() const;

    bool operator==(const WeatherSnapshot &) const = default;
};

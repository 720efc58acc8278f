#pragma once

#include "data/models/weather_snapshot.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Clock;
class HttpClient;
class PositionSource;

// Where the weather and location services live, how long each may take, and the
// client, position source and clock the calls go through.
struct WeatherServices
{
    QUrl forecastUrl;
    QUrl geocoderUrl;
    QUrl ipLocationUrl;
    int forecastTimeoutMs = 12000;
    int geocoderTimeoutMs = 10000;
    int ipTimeoutMs = 8000;
    int positionTimeoutMs = 12000;
    HttpClient *http = nullptr;          // the shared client when null
    PositionSource *positions = nullptr; // the system source when null
    const Clock *clock = nullptr;        // the system clock when null

    // The addresses of the build settings with the usual time-outs.
    static WeatherServices fromBuild();
};

// Where the archer is and what the weather is there. Every operation is asynchronous
// on the UI thread, keeps no state between calls and never throws: any failure is an
// empty answer. Answers are dropped when their caller object is gone.
class WeatherService
{
public:
    static constexpr const char *userAgent = "Quivora/1.0 (archery app; shoot weather)";

    // Station air for density altitude: humidity as a fraction 0..1, surface pressure
    // in hPa, temperature in °C.
    struct Air
    {
        double humidity = 0;
        double stationHpa = 0;
        double tempC = 0;
        bool operator==(const Air &) const = default;
    };
    struct Position
    {
        double lat = 0;
        double lon = 0;
        bool operator==(const Position &) const = default;
    };
    // A position and whether it came only from the network address.
    struct Location
    {
        bool approximate = false;
        double lat = 0;
        double lon = 0;
        bool operator==(const Location &) const = default;
    };

    using SnapshotHandler = std::function<void(std::optional<WeatherSnapshot>)>;
    using AirHandler = std::function<void(std::optional<Air>)>;
    using LocationHandler = std::function<void(std::optional<Location>)>;
    using PositionHandler = std::function<void(std::optional<Position>)>;

    // Current conditions at (lat, lon) in °F, mph and inches.
    static void fetch(double lat, double lon, const QObject *caller, SnapshotHandler done);
    // Current station air at (lat, lon).
    static void fetchAir(double lat, double lon, const QObject *caller, AirHandler done);
    // The device position, else the typed place, else the network address (approximate).
    static void locateDetailed(const QObject *caller, LocationHandler done, const QString &placeText = QString());
    // locateDetailed without the flag.
    static void locate(const QObject *caller, PositionHandler done, const QString &placeText = QString());

    // The services every call uses; tests point them at loopback servers and fakes.
    static const WeatherServices &services();
    static void setServices(const WeatherServices &services);

    // The snapshot of a forecast reply's "current" object; nothing when a required
    // value is missing or any value is not a number.
    static std::optional<WeatherSnapshot> _snapshot(const QJsonObject &current, const QDateTime &capturedAt);
    // The air of an air reply's "current" object.
    static std::optional<Air> _air(const QJsonObject &current);
    // A coordinate as its shortest decimal text, a whole number with ".0".
    static QString coordinateText(double value);
};

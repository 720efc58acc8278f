/*
 * Reads weather from JSON, writes it back, and turns it into text for display. Only the
 * temperature is required; other readings have fallbacks, so sparse data still gives a full
 * snapshot. The summary combines the rounded readings with the texts that windCompass and
 * description derive from the wind direction and the weather code.
 */
#include "data/models/weather_snapshot.h"

#include "data/row_reader.h"

#include <QJsonValue>

#include <cmath>

WeatherSnapshot WeatherSnapshot::fromJson(const QJsonObject &json, const Clock &clock)
{
    const QJsonValue temp = json.value(QStringLiteral("tempF"));
    if (!temp.isDouble())
        throw RowReadError("weather without \"tempF\"");
    const auto number = [&](const char *key, double fallback) {
        // The fallback also applies when the key is present but not a number.
        return json.value(QLatin1String(key)).toDouble(fallback);
    };
    WeatherSnapshot w;
    w.tempF = temp.toDouble();
    // Needs `tempF` to be set first, because a missing "feelsLikeF" takes the actual temperature.
    w.feelsLikeF = number("feelsLikeF", w.tempF);
    w.humidity = number("humidity", 0);
    w.windMph = number("windMph", 0);
    w.gustMph = number("gustMph", 0);
    w.windDirDeg = number("windDirDeg", 0);
    w.precipIn = number("precipIn", 0);
    w.cloudPct = number("cloudPct", 0);
    w.pressureHpa = number("pressureHpa", 0);
    // A missing code becomes 0, which description() shows as "Clear".
    w.code = int(std::trunc(number("code", 0)));
    w.capturedAt = QDateTime::fromString(json.value(QStringLiteral("capturedAt")).toString(), Qt::ISODateWithMs);
    // Missing or unreadable times become the present, so reading such JSON again later gives a
    // different `capturedAt`.
    if (!w.capturedAt.isValid())
        w.capturedAt = clock.now();
    return w;
}

QJsonObject WeatherSnapshot::toJson() const
{
    return {{QStringLiteral("tempF"), tempF},
            {QStringLiteral("feelsLikeF"), feelsLikeF},
            {QStringLiteral("humidity"), humidity},
            {QStringLiteral("windMph"), windMph},
            {QStringLiteral("gustMph"), gustMph},
            {QStringLiteral("windDirDeg"), windDirDeg},
            {QStringLiteral("precipIn"), precipIn},
            {QStringLiteral("cloudPct"), cloudPct},
            {QStringLiteral("pressureHpa"), pressureHpa},
            {QStringLiteral("code"), code},
            {QStringLiteral("capturedAt"), capturedAt.toString(Qt::ISODateWithMs)}};
}

// QJsonObject sorts its keys, so the wanted order is listed here. Keep the list in step with
// toJson when a field is added.
QString WeatherSnapshot::encode() const
{
    return orderedJsonText(toJson(), {"tempF", "feelsLikeF", "humidity", "windMph", "gustMph", "windDirDeg",
                                      "precipIn", "cloudPct", "pressureHpa", "code", "capturedAt"});
}

QString WeatherSnapshot::windCompass() const
{
    static const char *const points[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // Adding half of a 45-degree sector centres each point on its direction: 350 turns to 12.5 and
    // gives index 0, "N"; 100 turns to 122.5 and gives index 2, "E".
    double turned = std::fmod(windDirDeg + 22.5, 360.0);
    // fmod keeps the sign: -90 gives -67.5, then 292.5, index 6, "W".
    if (turned < 0)
        turned += 360.0;
    // A tiny negative value plus 360 can round to exactly 360, which is index 8; the remainder
    // brings it back to "N".
    const int index = int(std::floor(turned / 45.0)) % 8;
    return QLatin1String(points[index]);
}

QString WeatherSnapshot::description() const
{
    // Codes with no case, such as 4, end up as "Unknown".
    switch (code) {
    case 0: return QStringLiteral("Clear");
    case 1: return QStringLiteral("Mostly clear");
    case 2: return QStringLiteral("Partly cloudy");
    case 3: return QStringLiteral("Overcast");
    case 45: case 48: return QStringLiteral("Fog");
    case 51: case 53: case 55: return QStringLiteral("Drizzle");
    case 56: case 57: return QStringLiteral("Freezing drizzle");
    case 61: case 63: case 65: return QStringLiteral("Rain");
    case 66: case 67: return QStringLiteral("Freezing rain");
    case 71: case 73: case 75: case 77: return QStringLiteral("Snow");
    case 80: case 81: case 82: return QStringLiteral("Showers");
    case 85: case 86: return QStringLiteral("Snow showers");
    case 95: return QStringLiteral("Thunderstorm");
    case 96: case 99: return QStringLiteral("Thunderstorm with hail");
    default: return QStringLiteral("Unknown");
    }
}

// Each arg call fills the lowest marker left, so the calls must follow the order of the numbers. A
// temperature of 71.6 shows as 72.
QString WeatherSnapshot::summary() const
{
    return QStringLiteral("%1 · %2°F · wind %3 mph %4 · %5% RH")
        .arg(description())
        .arg(std::lround(tempF))
        .arg(std::lround(windMph))
        .arg(windCompass())
        .arg(std::lround(humidity));
}

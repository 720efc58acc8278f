#pragma once

#include <QString>

struct WeatherSnapshot;

// Plain advice for the shot from the wind and the temperature.
namespace weather_advice {

// From the wind and gust speed in mph; gusts not above the wind are not named.
QString wind(double windMph, double gustMph);
// From the temperature in °F.
QString temperature(double tempF);
// "68°F (20°C)".
QString temperatureLine(double tempF);
// "12 mph (20 km/h) NW", followed by ", gusting 19" when gusts exceed the wind by more than 3.
QString windRow(const WeatherSnapshot &weather);
// The precipitation row's value, or empty when none fell.
QString precipitationRow(double precipIn);

inline const QString noLocation =
    QStringLiteral("Couldn't determine a location -- allow location access or type a place below.");
inline const QString noWeather = QStringLiteral(
    "Couldn't get the weather right now. Check your connection and tap Refresh, or try again in a moment.");

} // namespace weather_advice

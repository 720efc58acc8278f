#pragma once

#include <optional>

// Air from weather-station values.
class Atmosphere
{
public:
    // Density altitude in feet from the station pressure (hPa), the air temperature
    // (°C) and, when given and above 0, the relative humidity as a fraction of 1.
    // Not a number when the temperature in kelvin or the pressure is not positive.
    static double densityAltitudeFtFromStation(std::optional<double> relativeHumidity, double stationPressureHpa,
                                               double temperatureC);
};

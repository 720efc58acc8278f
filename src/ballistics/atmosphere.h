#pragma once

#include <optional>

// Air from weather readings: International Standard Atmosphere troposphere,
// dry-air and water-vapour gas constants and the Magnus saturation formula.
// Pressures in hPa, humidity as a fraction 0..1, density in kg/m^3.
class Atmosphere
{
public:
    static constexpr double seaLevelTemperatureK = 288.15;
    static constexpr double lapseRate = 0.0065;
    static constexpr double pressureExponent = 5.25578774055217;
    static constexpr double seaLevelPressureHpa = 1013.25;
    static constexpr double dryAirGasConstant = 287.0578986618055;
    static constexpr double vapourGasConstant = 461.495;
    static constexpr double seaLevelDensity = 1.2249785586527613;
    static constexpr double densityExponent = 0.23497412487734984;
    static constexpr double scaleHeightM = 44330.76923076923;
    static constexpr double zeroCelsiusK = 273.15;

    // Density from station pressure and temperature in kelvin; NaN unless both are above 0.
    static double densityFromStation(std::optional<double> relativeHumidity, double stationPressureHpa,
                                     double temperatureK);

    // Standard pressure at an elevation over sea-level pressure; NaN where the
    // standard temperature is not above 0.
    static double _pressureRatio(double elevationM);
    static double stationPressureFromSeaLevel(double elevationM);

    // Density altitude in feet from a station reading (temperature in Celsius), or NaN.
    static double densityAltitudeFtFromStation(std::optional<double> relativeHumidity, double stationPressureHpa,
                                               double temperatureC);

    // Density altitude in feet of air with density ratio rho / rho0.
    static double densityAltitudeFtFromRatio(double densityRatio);
};

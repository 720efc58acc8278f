/*
 * Turns weather readings into air density and density altitude. densityAltitudeFtFromStation()
 * converts to kelvin, gets the density and passes its ratio to sea-level density on to
 * densityAltitudeFtFromRatio(). Unusable readings give NaN, not an exception, so callers must test
 * for it.
 */
#include "ballistics/atmosphere.h"

#include "ballistics/ballistics_units.h"

#include <algorithm>
#include <cmath>

double Atmosphere::densityFromStation(std::optional<double> relativeHumidity, double stationPressureHpa,
                                      double temperatureK)
{
    const double p = stationPressureHpa;
    const double t = temperatureK;
    if (!(t > 0) || !(p > 0))
        return std::nan("");
    if (relativeHumidity && *relativeHumidity > 0) {
        const double c = t - zeroCelsiusK;
        const double saturation = 6.1094 * std::exp(17.625 * c / (c + 243.04));
        // Vapour pressure is capped at the total pressure, or the dry share p - e would turn
        // negative.
        const double e = std::clamp(*relativeHumidity * saturation, 0.0, p);
        // Each gas adds its density at its own partial pressure; the factor 100 turns hPa into
        // pascals.
        return e * 100 / (vapourGasConstant * t) + (p - e) * 100 / (dryAirGasConstant * t);
    }
    return p * 100 / (dryAirGasConstant * t);
}

double Atmosphere::_pressureRatio(double elevationM)
{
    const double t = seaLevelTemperatureK - lapseRate * elevationM;
    // The linear temperature reaches 0 at about 44,331 m.
    if (!(t > 0))
        return std::nan("");
    return std::pow(t / seaLevelTemperatureK, pressureExponent);
}

double Atmosphere::stationPressureFromSeaLevel(double elevationM)
{
    return seaLevelPressureHpa * _pressureRatio(elevationM);
}

double Atmosphere::densityAltitudeFtFromRatio(double densityRatio)
{
    const double metres = (1 - std::pow(densityRatio, densityExponent)) * scaleHeightM;
    return metres / BallisticsUnits::metresPerFoot;
}

double Atmosphere::densityAltitudeFtFromStation(std::optional<double> relativeHumidity, double stationPressureHpa,
                                                double temperatureC)
{
    const double rho = densityFromStation(relativeHumidity, stationPressureHpa, temperatureC + zeroCelsiusK);
    // A NaN density fails this test too.
    if (rho > 0)
        return densityAltitudeFtFromRatio(rho / seaLevelDensity);
    return std::nan("");
}

#include "ballistics/atmosphere.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double dryAirGasConstant = 287.0578986618055;  // J/(kg·K)
constexpr double waterVapourGasConstant = 461.495;       // J/(kg·K)
constexpr double standardDensity = 1.2249785586527613;   // kg/m³ at sea level
constexpr double densityExponent = 0.23497412487734984;
constexpr double altitudeScaleM = 44330.76923076923;
constexpr double metresPerFoot = 0.3048;

} // namespace

double Atmosphere::densityAltitudeFtFromStation(std::optional<double> relativeHumidity, double stationPressureHpa,
                                                double temperatureC)
{
    const double kelvin = temperatureC + 273.15;
    if (!(kelvin > 0) || !(stationPressureHpa > 0))
        return std::numeric_limits<double>::quiet_NaN();
    double density = stationPressureHpa * 100 / (dryAirGasConstant * kelvin);
    if (relativeHumidity && *relativeHumidity > 0) {
        const double saturation = 6.1094 * std::exp(17.625 * temperatureC / (temperatureC + 243.04));
        const double vapourHpa = std::clamp(saturation * *relativeHumidity, 0.0, stationPressureHpa);
        density = (stationPressureHpa - vapourHpa) * 100 / (dryAirGasConstant * kelvin) +
                  vapourHpa * 100 / (waterVapourGasConstant * kelvin);
    }
    return (1 - std::pow(density / standardDensity, densityExponent)) * altitudeScaleM / metresPerFoot;
}

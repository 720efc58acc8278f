/*
 * Chains two asynchronous weather service calls, position first and then the air at that position,
 * and passes an empty result on as soon as either step yields nothing.
 */
#include "features/sight_tape/weather_air_source.h"

#include "features/weather/weather_service.h"

#include <QPointer>

void WeatherAirSource::fetchAir(std::function<void(std::optional<TapeAir>)> done)
{
    // Both calls get this member as their context, and the lambdas capture no pointer to the
    // source itself.
    QObject *context = &_context;
    WeatherService::locateDetailed(context, [context, done](std::optional<WeatherService::Location> where) {
        if (!where) {
            done(std::nullopt);
            return;
        }
        // Copied out because the position is gone by the time the second answer arrives.
        const bool approximate = where->approximate;
        WeatherService::fetchAir(where->lat, where->lon, context,
                                 [done, approximate](std::optional<WeatherService::Air> air) {
                                     if (!air) {
                                         done(std::nullopt);
                                         return;
                                     }
                                     done(TapeAir{air->humidity, air->stationHpa, air->tempC, approximate});
                                 });
    });
}

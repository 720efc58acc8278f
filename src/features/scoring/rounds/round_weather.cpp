/*
 * Chains two asynchronous steps, locating and then fetching the weather, and writes the result to
 * the round by id. Without a position the chain ends early; without weather the position is still
 * stored.
 */
#include "features/scoring/rounds/round_weather.h"

#include "data/shoot_repository.h"
#include "data/store_error.h"
#include "features/weather/weather_service.h"

void WeatherServiceCapture::capture(QObject *guard, qint64 roundId, const QString &place)
{
    // The callbacks hold the repository's address and not this object, so the repository must
    // outlive a pending request, while this object need not.
    ShootRepository *rounds = &_rounds;
    WeatherService::locate(
        guard,
        [guard, rounds, roundId](std::optional<WeatherService::Position> position) {
            if (!position)
                return;
            WeatherService::fetch(position->lat, position->lon, guard,
                                  [rounds, roundId, position](std::optional<WeatherSnapshot> weather) {
                                      // A round deleted meanwhile keeps nothing; any other store
                                      // failure goes on to the handler of uncaught errors.
                                      try {
                                          rounds->setWeather(roundId, weather, position->lat, position->lon);
                                      } catch (const StoreError &error) {
                                          if (error.kind() != StoreError::Kind::Deleted)
                                              throw;
                                      }
                                  });
        },
        place);
}

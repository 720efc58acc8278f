#pragma once

#include <QString>

class QObject;
class ShootRepository;

// Takes the position and weather of a new round and stores them with the round.
// Start-up registers the program's one; without it new rounds get no weather.
class RoundWeatherCapture
{
public:
    virtual ~RoundWeatherCapture() = default;
    // Runs without blocking; stops quietly once `guard` is gone.
    virtual void capture(QObject *guard, qint64 roundId, const QString &place) = 0;
};

// Locates the round (device, then its place text, then the network address) and
// stores the position with the current weather there, when the weather service has
// any. Without a position nothing is stored.
class WeatherServiceCapture final : public RoundWeatherCapture
{
public:
    explicit WeatherServiceCapture(ShootRepository &rounds) : _rounds(rounds) {}
    void capture(QObject *guard, qint64 roundId, const QString &place) override;

private:
    ShootRepository &_rounds;
};

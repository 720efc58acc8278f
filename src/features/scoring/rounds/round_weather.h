#pragma once

#include <QString>

class QObject;

// Takes the position and weather of a new round and stores them with the round.
// Start-up registers the program's one; without it new rounds get no weather.
class RoundWeatherCapture
{
public:
    virtual ~RoundWeatherCapture() = default;
    // Runs without blocking; stops quietly once `guard` is gone.
    virtual void capture(QObject *guard, qint64 roundId, const QString &place) = 0;
};

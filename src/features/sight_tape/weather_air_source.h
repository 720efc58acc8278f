#pragma once

#include "features/sight_tape/sight_tape_controller.h"

#include <QObject>

// The air at the device's position through the weather service: locate, then the
// station air there. Answers arriving after this source is gone are dropped.
class WeatherAirSource final : public TapeAirSource
{
public:
    void fetchAir(std::function<void(std::optional<TapeAir>)> done) override;

private:
    QObject _context;
};

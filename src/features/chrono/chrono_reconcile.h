#pragma once

#include "features/chrono/models/chrono_reading.h"

#include <optional>

// Picks between the envelope and the multiband reading of one recording.
class ChronoReconcile
{
public:
    static std::optional<ChronoReading> choose(const std::optional<ChronoReading> &envelope,
                                               std::optional<double> expectedFps,
                                               const std::optional<ChronoReading> &multiband);
    static std::optional<QString> disagreement(const ChronoReading &reading);
};

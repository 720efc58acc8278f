#pragma once

#include <optional>

// Heart rate at one recorded shot, beats per minute at the draw and at the release.
struct ShotHeartRate
{
    std::optional<double> bpmDraw;
    std::optional<double> bpmRelease;

    bool operator==(const ShotHeartRate &) const = default;
};

#pragma once

#include <vector>

// The 1 ms loudness envelope of one recording with its background floors.
struct Envelope
{
    std::vector<float> recentFloor;
    int blockFrames = 20;
    std::vector<float> levels;
    double stepSec = 0.0;
    double floor = 0.0001;
    double skipSec = 0.0;
    double rawPeak = 0.0;

    int frames() const { return static_cast<int>(levels.size()); }
    // The floor in force at a frame: the global floor, raised by the recent floor.
    double floorAt(int frame) const;
};

/*
 * Gives the background floor for a frame, taking the higher of the global and recent floors.
 */
#include "features/chrono/models/envelope.h"

#include <algorithm>

double Envelope::floorAt(int frame) const
{
    if (recentFloor.empty())
        return floor;
    const int blocks = static_cast<int>(recentFloor.size());
    // Frame 45 in 20-frame blocks reads block 2.
    const int b = std::clamp(frame / blockFrames, 0, blocks - 1);
    return std::max(floor, static_cast<double>(recentFloor[b]));
}

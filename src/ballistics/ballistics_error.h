#pragma once

#include <stdexcept>

// Why a ballistics computation refused its arguments. Screens map each kind to
// a fixed sentence; the exception text is for logs only.
enum class BallisticsFailure {
    notANumber,          // an argument or engine field is NaN or infinite
    speedNotPositive,    // launch or measured speed at or below 0
    weightNotPositive,   // arrow weight at or below 0
    diameterNotPositive, // shaft diameter at or below 0
    dragNegative,        // drag coefficient below 0
    distanceNotPositive, // a distance at or below 0 where a flight needs one
    timeNotPositive,     // a flight time at or below 0
    sightNotPositive,    // sight radius at or below 0, or peep height below 0
    noMarks,             // a calibration from marks without any mark
    outOfRange,          // no launch angle of the set-up reaches that distance
    cancelled,           // the caller cancelled a long computation
};

class BallisticsError : public std::invalid_argument
{
public:
    explicit BallisticsError(BallisticsFailure kind);
    BallisticsFailure kind() const { return _kind; }

private:
    BallisticsFailure _kind;
};

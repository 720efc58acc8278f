/*
 * Gives each failure kind a fixed text. The constructor hands that text to std::invalid_argument,
 * so what() returns it, and keeps the kind for callers that choose their own wording.
 */
#include "ballistics/ballistics_error.h"

namespace {

const char *describe(BallisticsFailure kind)
{
    // Without a default branch a compiler can warn about a kind that has no text; the return after
    // the switch covers values outside the enum.
    switch (kind) {
    case BallisticsFailure::notANumber: return "ballistics: a value is not a finite number";
    case BallisticsFailure::speedNotPositive: return "ballistics: speed must be above 0";
    case BallisticsFailure::weightNotPositive: return "ballistics: arrow weight must be above 0";
    case BallisticsFailure::diameterNotPositive: return "ballistics: arrow diameter must be above 0";
    case BallisticsFailure::dragNegative: return "ballistics: drag coefficient must not be below 0";
    case BallisticsFailure::distanceNotPositive: return "ballistics: distance must be above 0";
    case BallisticsFailure::timeNotPositive: return "ballistics: flight time must be above 0";
    case BallisticsFailure::sightNotPositive: return "ballistics: sight radius must be above 0 and peep height not below 0";
    case BallisticsFailure::noMarks: return "ballistics: no sight marks to calibrate from";
    case BallisticsFailure::cancelled: return "ballistics: cancelled";
    case BallisticsFailure::outOfRange: return "ballistics: the arrow cannot reach that distance";
    }
    return "ballistics: invalid input";
}

} // namespace

// The base is initialised before _kind, so describe() must read the parameter and not the member.
BallisticsError::BallisticsError(BallisticsFailure kind)
    : std::invalid_argument(describe(kind))
    , _kind(kind)
{
}

#pragma once

#include "ballistics/ballistics_error.h"

#include <cmath>
#include <initializer_list>

// Argument checks shared by the ballistics entry points.
struct BallisticsChecks
{
    static void finite(std::initializer_list<double> values)
    {
        for (double v : values)
            if (!std::isfinite(v))
                throw BallisticsError(BallisticsFailure::notANumber);
    }

    // Finite and above 0, else the given failure.
    static void positive(double value, BallisticsFailure kind)
    {
        finite({value});
        if (!(value > 0))
            throw BallisticsError(kind);
    }

    static void distance(double value) { positive(value, BallisticsFailure::distanceNotPositive); }

    // Finite and not below 0 (a distance whose 0 has a defined answer).
    static void distanceOrZero(double value)
    {
        finite({value});
        if (value < 0)
            throw BallisticsError(BallisticsFailure::distanceNotPositive);
    }
};

#pragma once

#include <cmath>

// How a sight moves its pin: a geared dial and a tilted track turn vertical pin
// travel into travel along the track (track travel = vertical travel x factor).
struct SightGeometry
{
    double dialRatio = 1;
    double inverseSlope = 0;

    bool valid() const { return std::isfinite(dialRatio) && dialRatio > 1e-9 && std::isfinite(inverseSlope); }
    double factor() const { return dialRatio * std::sqrt(inverseSlope * inverseSlope + 1); }

    // This geometry when valid, otherwise the plain sight (1, 0).
    SightGeometry orDefault() const { return valid() ? *this : SightGeometry{}; }
};

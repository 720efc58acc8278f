#pragma once

#include "ballistics/ballistics_types.h"
#include "ballistics/tape_style.h"

#include <QString>

#include <vector>

// A dial sight carries its tape round a wheel: one inch of pin travel passes
// turns-per-inch x pi x diameter inches of tape.
class DialTape
{
public:
    static double wheelFactor(const TapeStyle &style);
    static double lengthIn(const std::vector<TapeMark> &marks, const TapeStyle &style);
    static bool fits(const std::vector<TapeMark> &marks, const TapeStyle &style);
    static std::vector<TapeMark> scaleMarks(const std::vector<TapeMark> &marks, const TapeStyle &style);
    // The note under the checks: the stretch, the tape's length and one trip round the wheel.
    static QString note(const std::vector<TapeMark> &marks, const TapeStyle &style);
};

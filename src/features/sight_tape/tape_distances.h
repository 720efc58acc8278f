#pragma once

#include <optional>
#include <vector>

// The answer of `checkDragFit` when a calibration cannot be trusted.
struct FitProblem
{
};

// A problem when the calibrated drag coefficient is below 0.05, 9.9 or more, or not a number.
std::optional<FitProblem> checkDragFit(double dragCoefficient);

class TapeDistances
{
public:
    // The distances to mark: the stepped marks from the zero, the ones from the
    // switch-to-ones distance, and the close-range marks below the zero, ascending.
    static std::vector<double> build(const std::vector<double> &shortRange, std::optional<double> switchAt,
                                     double farthest, double zero, double step);
};

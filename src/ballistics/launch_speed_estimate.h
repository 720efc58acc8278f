#pragma once

#include <optional>

enum class LaunchSpeedProblem { invalidInput, tooLight, outOfRange };

// A launch speed worked out from a bow's rated speed, or the reason there is none.
// Exactly one of the two fields is set.
struct LaunchSpeedEstimate
{
    std::optional<double> speedFps;
    std::optional<LaunchSpeedProblem> problem;

    static LaunchSpeedEstimate fromRating(double arrowGrains, double drawLengthIn, double drawWeightLb,
                                          double ratedFps);
    // Bow efficiency gain for heavier arrows: 0 up to 5 grains per pound,
    // rising to 0.03 at 10 and staying there.
    static double efficiency(double grainsPerPound);

    static LaunchSpeedEstimate _scale(double arrowGrains, double drawWeightLb, double referenceFps,
                                      double referenceGrains);
    static bool _pos(double v);
};

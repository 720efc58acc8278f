/*
 * Estimates arrow speed from a bow's rating by first correcting the rated speed for draw length,
 * then scaling it from the reference arrow weight to the real one. Each stage can stop with a
 * problem code instead of a speed.
 */
#include "ballistics/launch_speed_estimate.h"

#include <algorithm>
#include <cmath>

namespace {

LaunchSpeedEstimate failed(LaunchSpeedProblem p)
{
    return {std::nullopt, p};
}

} // namespace

bool LaunchSpeedEstimate::_pos(double v)
{
    return std::isfinite(v) && v > 0;
}

double LaunchSpeedEstimate::efficiency(double grainsPerPound)
{
    return std::clamp((grainsPerPound - 5) * 0.03 / 5, 0.0, 0.03);
}

LaunchSpeedEstimate LaunchSpeedEstimate::fromRating(double arrowGrains, double drawLengthIn, double drawWeightLb,
                                                    double ratedFps)
{
    if (!_pos(ratedFps) || !_pos(drawLengthIn) || !_pos(drawWeightLb) || !_pos(arrowGrains))
        return failed(LaunchSpeedProblem::invalidInput);
    // The rating is taken at 30 inches and 5 grains per pound, with 10 fps per inch of draw. Rated
    // 300 at 28 inches and 70 lb gives 280 fps for 350 grains.
    return _scale(arrowGrains, drawWeightLb, ratedFps + (drawLengthIn - 30) * 10, 5 * drawWeightLb);
}

LaunchSpeedEstimate LaunchSpeedEstimate::_scale(double arrowGrains, double drawWeightLb, double referenceFps,
                                                double referenceGrains)
{
    double s = referenceFps;
    if (!_pos(s))
        return failed(LaunchSpeedProblem::outOfRange);
    if (arrowGrains / drawWeightLb < 4 || referenceGrains / drawWeightLb < 4)
        return failed(LaunchSpeedProblem::tooLight);
    if (arrowGrains != referenceGrains) {
        // Kinetic energy is held constant apart from the efficiency gain, so speed goes with the
        // root of the weight ratio: 280 fps at 350 grains becomes about 256 at 420.
        s *= std::sqrt((referenceGrains / arrowGrains) * (1 + efficiency(arrowGrains / drawWeightLb))
                       / (1 + efficiency(referenceGrains / drawWeightLb)));
    }
    if (!std::isfinite(s) || s < 80 || s > 1000)
        return failed(LaunchSpeedProblem::outOfRange);
    return {s, std::nullopt};
}

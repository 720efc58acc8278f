/*
 * Sums shaft, point and remaining parts, all in grains.
 */
#include "ballistics/arrow_estimates.h"

double estimateArrowWeight(double grainsPerInch, double lengthIn, double pointGrains, const ArrowWeightParts &parts)
{
    return grainsPerInch * lengthIn + pointGrains + parts.grains();
}

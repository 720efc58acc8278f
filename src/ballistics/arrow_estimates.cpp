#include "ballistics/arrow_estimates.h"

double estimateArrowWeight(double grainsPerInch, double lengthIn, double pointGrains, const ArrowWeightParts &parts)
{
    return grainsPerInch * lengthIn + pointGrains + parts.insertGrains.value_or(20) + parts.collarGrains.value_or(0)
           + parts.nockGrains.value_or(8) + parts.vaneGrains.value_or(6) * parts.vaneCount.value_or(3)
           + parts.wrapGrains.value_or(0);
}

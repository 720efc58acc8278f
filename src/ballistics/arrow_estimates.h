#pragma once

#include "support/arrow_weight_parts.h"

// Estimated finished arrow weight in grains: grains per inch x length + point +
// insert + collar + nock + vane grains x vane count + wrap. No input checks.
// The arrow row model's weight estimate is this function.
double estimateArrowWeight(double grainsPerInch, double lengthIn, double pointGrains,
                           const ArrowWeightParts &parts = {});

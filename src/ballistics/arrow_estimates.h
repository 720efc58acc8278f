#pragma once

#include <optional>

// The parts of a finished arrow besides shaft and point; an absent part takes
// its usual weight (insert 20, collar 0, nock 8, three vanes of 6, wrap 0 grains).
struct ArrowWeightParts
{
    std::optional<double> insertGrains = std::nullopt;
    std::optional<double> collarGrains = std::nullopt;
    std::optional<double> nockGrains = std::nullopt;
    std::optional<double> vaneGrains = std::nullopt;
    std::optional<int> vaneCount = std::nullopt;
    std::optional<double> wrapGrains = std::nullopt;
};

// Estimated finished arrow weight in grains: grains per inch x length + point +
// insert + collar + nock + vane grains x vane count + wrap. No input checks.
// The arrow row model's weight estimate is this function.
double estimateArrowWeight(double grainsPerInch, double lengthIn, double pointGrains,
                           const ArrowWeightParts &parts = {});

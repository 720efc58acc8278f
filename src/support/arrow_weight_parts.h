#pragma once

#include <optional>

// The parts of a finished arrow besides shaft and point. A blank insert, nock or
// vane counts at its typical weight, a blank collar or wrap as none: every total
// worked out from an arrow's parts (the row's estimate, the builder, the spine
// engine) counts them so.
struct ArrowWeightParts
{
    static constexpr double typicalInsertGrains = 20;
    static constexpr double typicalNockGrains = 8;
    static constexpr double typicalVaneGrains = 6; // one vane
    static constexpr int typicalVaneCount = 3;

    std::optional<double> insertGrains{};
    std::optional<double> collarGrains{};
    std::optional<double> nockGrains{};
    std::optional<double> vaneGrains{}; // one vane
    std::optional<int> vaneCount{};
    std::optional<double> wrapGrains{};

    // The weight of these parts in grains, blanks counted as above.
    double grains() const
    {
        return insertGrains.value_or(typicalInsertGrains) + collarGrains.value_or(0)
               + nockGrains.value_or(typicalNockGrains)
               + vaneGrains.value_or(typicalVaneGrains) * vaneCount.value_or(typicalVaneCount)
               + wrapGrains.value_or(0);
    }
};

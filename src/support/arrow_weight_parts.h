#pragma once

#include <QString>

#include <optional>

// The parts of a finished arrow besides shaft and point, each blank or a weight. One
// rule holds wherever an arrow's parts are typed, shown, stored or added up (the arrow
// form, the arrow builder, the spine selector, the row's estimate): a blank part, stored
// as nothing, counts at its typical weight; a weight counts as it is, and a weight of 0
// is an arrow without that part. So 0 and blank are two answers for the insert, the
// nock and the vanes; a blank collar or wrap counts as 0 too, and still stays blank.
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

    // Each part as it counts, blanks at their typical weight.
    double insert() const { return insertGrains.value_or(typicalInsertGrains); }
    double collar() const { return collarGrains.value_or(0); }
    double nock() const { return nockGrains.value_or(typicalNockGrains); }
    double vane() const { return vaneGrains.value_or(typicalVaneGrains); }
    int count() const { return vaneCount.value_or(typicalVaneCount); }
    double wrap() const { return wrapGrains.value_or(0); }

    // The weight of these parts in grains, blanks counted as above.
    double grains() const { return insert() + collar() + nock() + vane() * count() + wrap(); }

    // A part as input text: blank only where the part is, "0" for an arrow without it,
    // and every other weight as it reads back exactly.
    static QString text(std::optional<double> grains);

    bool operator==(const ArrowWeightParts &) const = default;
};

// An arrow's parts as the user gives them, the arrow form to the arrow builder and
// back: the shaft's length and grains per inch and the point, each blank or a number,
// the other parts as ArrowWeightParts holds them, a measured balance point, and the
// finished arrow's weight where it was weighed rather than worked out from the parts.
// A blank point counts at its typical weight, as the other blank parts do.
struct ArrowParts
{
    static constexpr double typicalPointGrains = 100;

    std::optional<double> lengthIn;
    std::optional<double> gpi;
    std::optional<double> pointGrains;
    ArrowWeightParts weights;
    std::optional<double> balancePointIn; // from the nock groove
    // The finished arrow as weighed: it holds for these parts only.
    std::optional<double> weighedGrains{};

    double point() const { return pointGrains.value_or(typicalPointGrains); }

    // A length or point as input text: blank for nothing and for 0, which no arrow
    // has; any other value with at least `minDecimals` decimals, reading back exactly.
    static QString measureText(std::optional<double> value, int minDecimals = 0);
    // Grains per inch as input text: blank for nothing, else with at least one decimal.
    static QString gpiText(std::optional<double> gpi);

    bool operator==(const ArrowParts &) const = default;
};

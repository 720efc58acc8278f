// One rule for an arrow's parts: a blank part counts at its typical weight, a part of 0
// is an arrow without it, and every part reads back from its text as it was given.

#include "ballistics/arrow_build.h"
#include "data/models/arrow_profile.h"
#include "features/tools/calculators/arrow_builder_rules.h"
#include "support/arrow_weight_parts.h"
#include "support/number_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Parts = ArrowWeightParts;

// Blank, 0 and typed parts: the row's estimate, the builder's arithmetic and the total
// the builder stores all count them alike.
TEST(SoundArrowParts, BlankAndZeroCountTheSameEverywhere)
{
    struct Case
    {
        const char *name;
        Parts parts;
        double grains; // of the parts besides shaft and point
    };
    const Case cases[] = {
        {"every part blank", {}, 20 + 8 + 3 * 6},
        {"collar and wrap 0 count as blank ones", {.collarGrains = 0, .wrapGrains = 0}, 20 + 8 + 3 * 6},
        {"no insert", {.insertGrains = 0}, 8 + 3 * 6},
        {"no nock and no vanes", {.nockGrains = 0, .vaneGrains = 0, .vaneCount = 4}, 20},
        {"every part 0", {0, 0, 0, 0, 3, 0}, 0},
        {"every part typed", {16, 12.5, 10, 5.5, 4, 7}, 16 + 12.5 + 10 + 4 * 5.5 + 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.parts.grains(), c.grains);
        // 9 gr/in x 28.75 in + 100 gr point.
        const double total = 9 * 28.75 + 100 + c.grains;
        EXPECT_DOUBLE_EQ(ArrowProfile::estimateWeight(9, 28.75, 100, c.parts), total);
        const ArrowParts given{28.75, 9, 100, c.parts, std::nullopt};
        EXPECT_DOUBLE_EQ(ArrowBuild::of(given).totalGrains(), total);

        // The builder writes the parts as given, blank ones as nothing, and their total.
        ArrowProfile arrow;
        arrow.name = QStringLiteral("Stored");
        arrow.totalWeightGrains = 999;
        const ArrowProfile saved = arrow_builder::applied(arrow, given);
        EXPECT_EQ(saved.parts(), given);
        EXPECT_EQ(saved.totalWeightGrains, std::round(total));
        // An arrow stored so gives back the same row when the builder changes nothing.
        EXPECT_EQ(arrow_builder::applied(saved, saved.parts()), saved);
    }
}

// Each part's text reads back as the part: blank as nothing, "0" as 0, and every other
// weight or length exactly, however many decimals it has.
TEST(SoundArrowParts, EveryPartReadsBackFromItsText)
{
    struct Case
    {
        std::optional<double> value;
        const char *part;    // ArrowWeightParts::text
        const char *measure; // ArrowParts::measureText: a length or a point
        const char *gpi;     // ArrowParts::gpiText
    };
    const Case cases[] = {
        {std::nullopt, "", "", ""},
        {0, "0", "", "0.0"},
        {9, "9", "9", "9.0"},
        {5.7, "5.7", "5.7", "5.7"},
        {28.75, "28.75", "28.75", "28.75"},
        {27.875, "27.875", "27.875", "27.875"},
        {9.04, "9.04", "9.04", "9.04"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(ArrowWeightParts::text(c.value), QString::fromUtf8(c.part));
        EXPECT_EQ(ArrowParts::measureText(c.value), QString::fromUtf8(c.measure));
        EXPECT_EQ(ArrowParts::gpiText(c.value), QString::fromUtf8(c.gpi));
        EXPECT_EQ(parseDecimal(ArrowWeightParts::text(c.value)), c.value);
        EXPECT_EQ(parseDecimal(ArrowParts::gpiText(c.value)), c.value);
    }
    // The form's length keeps its two decimals, and more where the length has them.
    EXPECT_EQ(ArrowParts::measureText(28, 2), "28.00");
    EXPECT_EQ(ArrowParts::measureText(27.875, 2), "27.875");
    EXPECT_EQ(exactText(0.1 + 0.2), "0.30000000000000004");
}

} // namespace

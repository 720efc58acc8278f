/*
 * Checks the arithmetic that turns sight travel into a number on the scale. A scale holds marks
 * per unit of travel, clicks per mark and a flag for click notation, in which the digits after the
 * point count clicks instead of decimal fractions. Finding a new mark means decoding the old one
 * to decimal, adding the scaled travel, rounding and encoding again. Unusable input gives NaN,
 * while an invalid sight geometry can be swapped for a default with factor 1.
 */
#include "common/test_support.h"
#include "ballistics/sight_geometry.h"
#include "ballistics/sight_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {


TEST(BallisticsSightScale, ClickNotationConversions)
{
    struct Case { int steps; double decimal; double click; };
    const Case toClick[] = {
        {10, 3.45, 3.5}, {4, 3.75, 3.3}, {20, 3.45, 3.09}, {20, 3.99, 3.20}, {10, -3.45, -3.5}, {100, 1.5, 1.50},
    };
    // With 20 steps, 3.45 is 0.45 * 20 = 9 clicks, written 3.09. 3.99 rounds to 20 clicks and
    // stays 3.20 instead of carrying to 4. Negative values round by size, so -3.45 mirrors 3.45.
    for (const Case &c : toClick)
        EXPECT_NEAR((SightScale{1, c.steps, true}).decimalToClick(c.decimal), c.click, 1e-12)
            << c.steps << " " << c.decimal;
    const Case toDecimal[] = {
        {10, 3.5, 3.5}, {4, 3.75, 3.3}, {20, 4.0, 3.20}, {10, -3.5, -3.5}, {20, 3.45, 3.09},
    };
    // The way back accepts a full count of clicks: 3.20 with 20 steps is 3 + 20/20 = 4.0.
    for (const Case &c : toDecimal)
        EXPECT_NEAR((SightScale{1, c.steps, true}).clickToDecimal(c.click), c.decimal, 1e-12)
            << c.steps << " " << c.click;

    EXPECT_TRUE(std::isnan((SightScale{1, 0, true}).decimalToClick(1)));
    EXPECT_TRUE(std::isnan((SightScale{1, 0, true}).clickToDecimal(1)));
    // Without click notation the number passes through untouched; with it, 3.3 at 4 steps means 3
    // + 3/4.
    EXPECT_EQ(SightScale({1, 3, false}).toDecimal(3.3), 3.3);
    EXPECT_NEAR(SightScale({1, 4, true}).toDecimal(3.3), 3.75, 1e-12);
}

TEST(BallisticsSightScale, ClickDigitsAndValidity)
{
    struct Case { int steps; int digits; };
    // The width matches the digits of steps - 1: 100 steps need two (99), 101 need three (100).
    for (const Case c : {Case{1, 1}, Case{10, 1}, Case{11, 2}, Case{20, 2}, Case{100, 2}, Case{101, 3}})
        EXPECT_EQ(SightScale({1, c.steps, true})._clickDigits(), c.digits) << c.steps;

    EXPECT_TRUE(SightScale({4, 10, false}).valid());
    // A negative factor is valid and reverses the scale's direction; zero, or a value as close to
    // it as 1e-10, is not.
    EXPECT_TRUE(SightScale({-4, 1, false}).valid());
    EXPECT_FALSE(SightScale({0, 10, false}).valid());
    EXPECT_FALSE(SightScale({1e-10, 10, false}).valid());
    EXPECT_FALSE(SightScale({kNaN, 10, false}).valid());
    EXPECT_FALSE(SightScale({4, 0, false}).valid());
}

TEST(BallisticsSightScale, RoundTo)
{
    struct Case { double value; double step; double expected; };
    const Case cases[] = {
        {2.25, 0.5, 2.5}, {-2.25, 0.5, -2.5}, {2.2, 0.5, 2.0}, {0, 0.1, 0}, {1.05, 0.1, 1.1},
    };
    // Halves round away from zero: 2.25 / 0.5 = 4.5 becomes 5 steps, or 2.5, and -2.25 gives -2.5.
    for (const Case &c : cases)
        EXPECT_NEAR(SightScale::roundTo(c.value, c.step), c.expected, 1e-12) << c.value << " " << c.step;
    for (double step : {0.0, -1.0, kNaN})
        EXPECT_TRUE(std::isnan(SightScale::roundTo(1, step)));
    EXPECT_TRUE(std::isnan(SightScale::roundTo(kNaN, 1)));
    EXPECT_TRUE(std::isnan(SightScale::roundTo(std::numeric_limits<double>::infinity(), 1)));
}

TEST(BallisticsSightScale, MarkAfterTravel)
{
    struct Case { SightScale scale; double zero; double travel; double expected; };
    const Case cases[] = {
        {{4, 10, false}, 2.0, 0.5, 4.0},
        {{4, 10, false}, 2.0, 0.51, 4.0},  // 4.04 to the nearest tenth
        {{4, 10, true}, 2.0, 0.3625, 3.5}, // 3.45 decimal = 3 marks and 5 clicks
        {{1, 20, true}, 3.09, 0.9, 4.07},  // 3.45 + 0.9 = 4.35 = 4 marks 7 clicks
        {{1, 4, true}, 3.3, 0.25, 4.0},    // 3.75 + 0.25 = 4
        {{2, 10, true}, -1.5, 0.25, -1.0},
    };
    // The travel is multiplied by the scale's first value before it is added: 2.0 + 0.51 * 4 =
    // 4.04, which rounds to 4.0.
    for (const Case &c : cases)
        EXPECT_NEAR(c.scale.markAfter(c.zero, c.travel), c.expected, 1e-12) << c.zero << " " << c.travel;
    EXPECT_TRUE(std::isnan(SightScale({0, 10, false}).markAfter(1, 1)));
}

TEST(BallisticsSightGeometry, FactorAndDefault)
{
    EXPECT_EQ(SightGeometry{}.factor(), 1);
    // The slope enters as sqrt(1 + slope²): for 0.75 that is 1.25, multiplied by the dial value 2.
    EXPECT_NEAR((SightGeometry{2, 0.75}).factor(), 2 * 1.25, 1e-15);
    struct Case { double dial; double slope; bool valid; };
    for (const Case c : {Case{1, 0, true}, Case{0, 0, false}, Case{kNaN, 0, false}, Case{1e-10, 0, false},
                         Case{1, kNaN, false}, Case{1.5, -2, true}}) {
        const SightGeometry geometry{c.dial, c.slope};
        // The slope may be negative but not NaN.
        EXPECT_EQ(geometry.valid(), c.valid) << c.dial << " " << c.slope;
        if (!c.valid) {
            EXPECT_EQ(geometry.orDefault().factor(), 1);
        }
    }
}

} // namespace

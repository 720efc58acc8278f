/*
 * Pins down how typed text turns into a number or an exact error message. A table pairs each text
 * with limits and the expected result, where nullopt means the text is accepted. A second test
 * covers the parsing, rounding and input filtering used around that check.
 */
#include "support/number_rules.h"

#include <gtest/gtest.h>

namespace {

struct CheckCase
{
    const char *text;
    NumberRules rules;
    std::optional<QString> expected;
};

// Fixes the name, so messages begin with "Draw weight" where they name the field; an empty min or
// max means no limit on that side.
NumberRules rules(bool required, std::optional<double> min, std::optional<double> max,
                  const char *unit = "lbs")
{
    return NumberRules{QStringLiteral("Draw weight"), QString::fromUtf8(unit), required, min, max};
}

TEST(NumberRules, CheckGivesTheFirstMatchingMessage)
{
    // The rows also fix the order of the checks. "-1000001" with a minimum of -5 is reported as
    // too large, so size comes before the minimum. Zero passes with a minimum of 0 or with just a
    // maximum, but with a minimum of 0.5 it gets the zero message instead of "too small". A
    // positive minimum says "too small"; a negative one, as with "-6" against -5, does not.
    const std::vector<CheckCase> cases = {
        {"", rules(false, 10, 90), std::nullopt},
        {"   ", rules(true, 10, 90), QStringLiteral("Required")},
        {"abc", rules(false, {}, {}), QStringLiteral("Enter a number")},
        {"1,234.5", rules(false, {}, {}), QStringLiteral("Enter a number")},
        {"nan", rules(false, {}, {}), QStringLiteral("Enter a number")},
        {"inf", rules(false, {}, {}), QStringLiteral("Enter a number")},
        {"1000000", rules(false, {}, {}), std::nullopt},
        {"1000000.5", rules(false, {}, {}), QStringLiteral("That number is too large")},
        {"-1000001", rules(false, -5, {}), QStringLiteral("That number is too large")},
        {"0", rules(false, 0, {}), std::nullopt},
        {"0", rules(false, 0.5, {}), QStringLiteral("Draw weight can't be zero lbs")},
        {"0", rules(false, {}, 90), std::nullopt},
        {"0", rules(false, {}, {}), QStringLiteral("Draw weight can't be zero lbs")},
        {"-0", rules(false, {}, {}), QStringLiteral("Draw weight can't be zero lbs")},
        {"-6", rules(false, -5, {}), QStringLiteral("Draw weight must be at least -5 lbs")},
        {"5", rules(false, 10, 90), QStringLiteral("Draw weight is too small; must be at least 10 lbs")},
        {"0.2", rules(false, 0.5, {}), QStringLiteral("Draw weight is too small; must be at least 0.5 lbs")},
        {"95", rules(false, 10, 90), QStringLiteral("Draw weight must be at most 90 lbs")},
        {"3", rules(false, {}, 2.25), QStringLiteral("Draw weight must be at most 2.25 lbs")},
        {"95", rules(false, 10, 90, "   "), QStringLiteral("Draw weight must be at most 90")},
        {" 55,5 ", rules(true, 10, 90), std::nullopt},
        {"90", rules(true, 10, 90), std::nullopt},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(checkNumber(QString::fromUtf8(c.text), c.rules), c.expected);
    }
}

TEST(NumberRules, ParseFormatAndFilter)
{
    EXPECT_EQ(parseDecimal(QStringLiteral("1,5")), 1.5);
    EXPECT_EQ(parseDecimal(QStringLiteral(" 1.5 ")), 1.5);
    EXPECT_EQ(parseDecimal(QStringLiteral("12 ft")), std::nullopt);
    EXPECT_EQ(fmt(12.345, 1), QStringLiteral("12.3"));
    EXPECT_EQ(fmt(2), QStringLiteral("2.00"));
    // Unlike fmt, which pads 2 to "2.00", a bound is shown without trailing zeros.
    EXPECT_EQ(formatBound(10.0), QStringLiteral("10"));
    EXPECT_EQ(formatBound(0.1), QStringLiteral("0.1"));

    // A minus survives just at the front, a comma becomes a point, and a second separator is
    // dropped: "5,,2" gives "5.2".
    const std::vector<std::pair<const char *, const char *>> filtered = {
        {"5-", "5"}, {"--5", "-5"}, {"5..2", "5.2"}, {"5,,2", "5.2"}, {"12 ft", "12"}, {"1,5", "1.5"},
    };
    for (const auto &[typed, kept] : filtered)
        EXPECT_EQ(filterDecimalInput(QString::fromUtf8(typed), true), QString::fromUtf8(kept)) << typed;
    EXPECT_EQ(filterDecimalInput(QStringLiteral("-5"), false), QStringLiteral("5"));
}

} // namespace

/*
 * Checks the sight tape from typed input to printed geometry. Text is parsed into distances and
 * ranges, a list of distances to mark is built from the zero and step, and marks with positions in
 * inches are laid out as ticks, labels, columns and highlight bands. A dial tape takes the same
 * marks but stretches them to the wheel's rim and must fit within one trip round it. Expected
 * values are worked out by hand, so changing a margin or default style breaks them on purpose.
 */
#include "features/sight_tape/dial_tape.h"
#include "features/sight_tape/tape_distances.h"
#include "features/sight_tape/tape_input.h"
#include "features/sight_tape/tape_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The zero defaults to 20, which decides which tick labelZero governs and where close-range marks
// end.
TapeLayout layoutOf(std::vector<TapeMark> marks, TapeStyle style = {}, double zero = 20, QStringList headers = {})
{
    return TapeLayout(std::move(marks), QStringLiteral("yd"), std::move(style), zero, std::move(headers));
}

} // namespace

TEST(SightTapeLayout, VerticalGeometry)
{
    const TapeLayout empty = layoutOf({});
    EXPECT_EQ(empty.originIn(), 0);
    EXPECT_EQ(empty.travelIn(), 0);
    EXPECT_DOUBLE_EQ(empty.heightIn(), 0.36);
    EXPECT_TRUE(empty.ticks().empty());
    EXPECT_TRUE(empty.highlightBands().empty());
    EXPECT_FALSE(empty.yInForDistance(20));

    // The tape starts at its lowest mark, not at the zero: origin -0.2 and travel 1.5 + 0.2 = 1.7.
    // Position 0 therefore lies 0.2 below the first mark, which with 0.18, half of the 0.36
    // margin, gives the 0.38 below the header.
    const TapeLayout headed = layoutOf({{10, -0.2}, {20, 0}, {60, 1.5}}, {}, 20, {"A", "B"});
    EXPECT_NEAR(headed.headerIn(), 2 * 6 * 1.4 / 72 + 0.06, 1e-12);
    EXPECT_NEAR(headed.originIn(), -0.2, 1e-12);
    EXPECT_NEAR(headed.travelIn(), 1.7, 1e-12);
    EXPECT_NEAR(headed.yIn(0), headed.headerIn() + 0.38, 1e-12);
    EXPECT_NEAR(headed.heightIn(), 1.7 + headed.headerIn() + 0.36, 1e-12);
}

TEST(SightTapeLayout, TickClassesLabelsAndCloseRangeMarks)
{
    TapeStyle style;
    style.labelZero = false;
    // 5.0000001 must still match the mark at 5, so distances are compared with a tolerance and not
    // exactly.
    style.shortRange = {5.0000001, 25};
    const auto ticks = layoutOf({{5, -0.1}, {20, 0}, {22.5, 0.1}, {25, 0.2}, {30, 0.3}}, style).ticks();
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_TRUE(ticks[0].shortRangeMark);
    EXPECT_EQ(ticks[0].label, QStringLiteral("5"));
    EXPECT_EQ(ticks[1].tickClass, TickClass::major);
    EXPECT_FALSE(ticks[1].label);
    EXPECT_EQ(ticks[2].tickClass, TickClass::minor);
    EXPECT_EQ(ticks[3].tickClass, TickClass::medium);
    EXPECT_FALSE(ticks[3].shortRangeMark); // 25 is beyond the zero
    EXPECT_EQ(ticks[4].label, QStringLiteral("30"));

    // A major step of 0 must not be divided by; every tick counts as major instead.
    style.majorEvery = 0;
    for (const TapeTick &t : layoutOf({{22, 0}, {25, 0.1}}, style).ticks())
        EXPECT_EQ(t.tickClass, TickClass::major);
}

TEST(SightTapeLayout, ColumnsAndSpans)
{
    TapeStyle style;
    const TapeLayout labelled = layoutOf({{20, 0}, {100, 1}}, style);
    TapeColumns c = tapeColumns(labelled, 43.2, 6, 4);
    // The two column widths share the 43.2 available: 14.08 + 29.12. With numbers on the left the
    // ticks start where the number column ends, at 14.08.
    EXPECT_NEAR(c.numberWidth, 14.08, 1e-9);
    EXPECT_NEAR(c.tickWidth, 29.12, 1e-9);
    EXPECT_EQ(c.tickX, 0);
    style.numberAlign = TapeNumberAlign::left;
    c = tapeColumns(layoutOf({{20, 0}, {100, 1}}, style), 43.2, 6, 4);
    EXPECT_NEAR(c.tickX, 14.08, 1e-9);

    TapeStyle bare;
    bare.labelZero = false;
    // None of 10, 15 and 20 is a multiple of 7 and the zero is unlabelled, so no numbers remain
    // and the ticks get the full width.
    bare.labelEvery = 7;
    c = tapeColumns(layoutOf({{10, 0}, {15, 0.1}, {20, 0.2}}, bare, 10), 43.2, 6, 4);
    EXPECT_EQ(c.numberWidth, 0);
    EXPECT_EQ(c.tickWidth, 43.2);

    struct Case
    {
        TickClass cls;
        TickStyle tick;
        TickReach reach;
        TickLength length;
        double rightScale;
        double left, right;
        bool full;
    };
    // The right scale shortens only the right-hand tick: 28 * 0.5 = 14. Reaching full width gives
    // one unbroken line for the line style, while a wedge falls back to the two edge ticks. A
    // reach to one side leaves the other at 0.
    for (const Case &k : {Case{TickClass::minor, TickStyle::line, TickReach::edges, TickLength::normal, 0.5, 28, 14, false},
                          Case{TickClass::minor, TickStyle::line, TickReach::edges, TickLength::normal, 1.0, 28, 28, false},
                          Case{TickClass::minor, TickStyle::wedge, TickReach::full, TickLength::normal, 0.5, 28, 14, false},
                          Case{TickClass::minor, TickStyle::line, TickReach::full, TickLength::normal, 0.5, 100, 0, true},
                          Case{TickClass::major, TickStyle::line, TickReach::left, TickLength::long_, 0.5, 75, 0, false},
                          Case{TickClass::medium, TickStyle::dot, TickReach::right, TickLength::short_, 0.5, 0, 26.6, false}}) {
        TapeStyle s;
        s.tick = k.tick;
        s.tickReach = k.reach;
        s.tickLength = k.length;
        const TickSpan span = tickSpan(k.cls, s, 100, k.rightScale);
        EXPECT_NEAR(span.left, k.left, 1e-9);
        EXPECT_NEAR(span.right, k.right, 1e-9);
        EXPECT_EQ(span.full, k.full);
    }
}

TEST(SightTapeLayout, HighlightBandsClampToTheMarks)
{
    TapeStyle style;
    style.highlights = {{15, 35}, {70, 80}, {30, 30}};
    const TapeLayout layout = layoutOf({{20, 0}, {40, 1}, {60, 2}}, style);
    const auto bands = layout.highlightBands();
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_NEAR(bands[0].first, layout.yIn(0), 1e-12);
    // The first band starts at the mark for 20, since nothing lies before it. Its end at 35 is
    // three quarters of the way from 20 to 40, so it falls at 0.75 in.
    EXPECT_NEAR(bands[0].second, layout.yIn(0.75), 1e-12);
    EXPECT_NEAR(bands[1].first, bands[1].second, 1e-12);
}

TEST(SightTapeDial, LengthFitAndDirection)
{
    TapeStyle style;
    EXPECT_EQ(DialTape::lengthIn({}, style), 0);
    EXPECT_TRUE(DialTape::fits({}, style));
    EXPECT_TRUE(DialTape::scaleMarks({}, style).empty());

    // The rim of the default 1.75 in wheel is 5.4978 in long, and 4 in of travel fills it exactly.
    // That still fits; 4.01 does not.
    EXPECT_NEAR(DialTape::lengthIn({{20, 0}, {80, 4}}, style), 5.4978, 1e-4);
    EXPECT_TRUE(DialTape::fits({{20, 0}, {80, 4}}, style));
    EXPECT_FALSE(DialTape::fits({{20, 0}, {80, 4.01}}, style));
    EXPECT_TRUE(DialTape::note({{20, 0}, {80, 4.01}}, style).endsWith(QStringLiteral("or a shorter range.")));
    EXPECT_EQ(DialTape::note({{20, 0}, {60, 3.6}}, style),
              QStringLiteral("1.37x a slider's spacing. The tape is 4.95 in long; one trip round the 1.75 in wheel is "
                             "5.50 in."));
    // Dividing by the wheel factor gives back the travel, which counts from the lowest mark: 3.0 +
    // 0.2 = 3.2.
    EXPECT_NEAR(DialTape::lengthIn({{10, -0.2}, {20, 0}, {60, 3.0}}, style) / DialTape::wheelFactor(style), 3.2, 1e-12);

    TapeStyle unit;
    // 1 / pi turns per inch on a rim of pi inches makes the factor 1, so the marks below can be
    // read as plain inches.
    unit.wheelTurnsPerInch = 1 / 3.141592653589793;
    unit.wheelDiameterIn = 1;
    unit.wheelDirection = WheelDirection::counterClockwise;
    const auto turned = DialTape::scaleMarks({{20, 0}, {30, 1.0}, {40, 2.5}}, unit);
    ASSERT_EQ(turned.size(), 3u);
    // Counter-clockwise reverses the tape: the farthest distance comes first at 0 and each
    // position becomes 2.5 minus the old one, so 30 moves from 1.0 to 1.5.
    EXPECT_EQ(turned[0].distance, 40);
    EXPECT_NEAR(turned[0].markIn, 0, 1e-12);
    EXPECT_NEAR(turned[1].markIn, 1.5, 1e-12);
    EXPECT_NEAR(turned[2].markIn, 2.5, 1e-12);
}

TEST(SightTapeDistances, BuildsTheMarkList)
{
    auto count = [](std::vector<double> v) { return v.size(); };
    const auto plain = TapeDistances::build({}, std::nullopt, 80, 20, 5);
    EXPECT_EQ(count(plain), 13u);
    EXPECT_EQ(plain.front(), 20);
    EXPECT_EQ(plain.back(), 80);
    const auto ones = TapeDistances::build({}, 60.0, 80, 20, 5);
    // Steps of 5 give nine marks from 20 to 60, then single steps add the 20 from 61 to 80, with
    // 60 itself counted once.
    EXPECT_EQ(count(ones), 29u);
    EXPECT_EQ(ones[8], 60);
    EXPECT_EQ(ones[9], 61);
    EXPECT_EQ(count(TapeDistances::build({}, 60.0, 80, 20, 1)), 61u);
    EXPECT_EQ(count(TapeDistances::build({}, 80.0, 80, 20, 5)), 13u);
    const auto seven = TapeDistances::build({}, std::nullopt, 80, 20, 7);
    // 20 + 8 * 7 = 76 is the last step within the range; the end is not added when the step misses
    // it.
    EXPECT_EQ(seven.back(), 76);
    const auto close = TapeDistances::build({5, 10, 20}, std::nullopt, 30, 20, 5);
    // The 20 in the close-range list is also the zero and appears once.
    EXPECT_EQ(close, (std::vector<double>{5, 10, 20, 25, 30}));
    // A zero step or an infinite start gives no marks instead of a loop that cannot end.
    EXPECT_TRUE(TapeDistances::build({}, std::nullopt, 80, 20, 0).empty());
    EXPECT_TRUE(TapeDistances::build({}, std::nullopt, 80, std::numeric_limits<double>::infinity(), 5).empty());

    EXPECT_FALSE(checkDragFit(0.05));
    EXPECT_TRUE(checkDragFit(0.049));
    EXPECT_TRUE(checkDragFit(9.9));
    // NaN fails every comparison, so a plain check for values below or above the limits would let
    // it through.
    EXPECT_TRUE(checkDragFit(std::nan("")));
}

TEST(SightTapeInput, ListsRangesAndSteps)
{
    // Commas, semicolons and spaces all separate. The order typed is kept, a repeated 10 is
    // dropped, and so are negative numbers and words.
    EXPECT_EQ(TapeInput::distances(QStringLiteral("5, 10;7.5  10, -3, x")), (std::vector<double>{5, 10, 7.5}));
    EXPECT_EQ(TapeInput::distancesText({5, 7.5}), QStringLiteral("5, 7.5"));
    const auto r = TapeInput::ranges(QStringLiteral("30-40, 60 to 70; 80, 50\u201345, abc"));
    // A single number becomes a range of no length and reversed ends are swapped, so first is
    // never above second.
    EXPECT_EQ(r, (std::vector<std::pair<double, double>>{{30, 40}, {60, 70}, {80, 80}, {45, 50}}));
    EXPECT_EQ(TapeInput::rangesText({{30, 40}, {80, 80}}), QStringLiteral("30-40, 80"));
    struct Case
    {
        bool toMeters;
        double step, result;
    };
    // Steps of 1, 2, 5 and 10 pass through unchanged when going to metres. An uneven step of 7
    // depends on the direction: 5 towards metres, 10 the other way.
    for (const Case &c : {Case{true, 1, 1}, Case{true, 2, 2}, Case{true, 5, 5}, Case{false, 5, 5}, Case{true, 3, 5},
                          Case{true, 4, 5}, Case{true, 7, 5}, Case{false, 7, 10}, Case{true, 10, 10},
                          Case{false, 25, 25}, Case{false, 1, 1}})
        EXPECT_EQ(convertTapeStep(c.toMeters, c.step), c.result) << c.step;
}

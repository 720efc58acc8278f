/*
 * Fixes the rules of the tape style: how it is stored as JSON, how damaged or partial JSON is
 * read, how distances become labels, and how unusable sizes are replaced before drawing. Storing
 * and drawing are kept apart: toJson and fromJson preserve odd sizes, while forRendering returns a
 * corrected copy. Most checks are small tables or single styles compared with the defaults.
 */
#include "ballistics/tape_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The text is compared exactly, so key order matters, and so does the split between numbers
// written with a decimal point (6.0) and whole ones (10).
TEST(SightTapeStyle, DefaultStyleWritesItsExactJson)
{
    EXPECT_EQ(TapeStyle::defaults().toJson(),
              QStringLiteral("{\"w\":0.6,\"tick\":\"line\",\"font\":\"sans\",\"fs\":6.0,\"le\":10,\"lz\":true,\"me\":10,"
                             "\"ps\":1.0,\"sc\":\"none\",\"na\":\"right\",\"fm\":\"slider\",\"wd\":1.75,\"wt\":0.25,"
                             "\"wr\":\"clockwise\",\"md\":5,\"lf\":\"full\",\"tr\":\"full\",\"hl\":[],\"ha\":\"left\","
                             "\"sr\":[],\"ht\":\"\",\"hd\":false,\"hs\":false,\"tx\":\"edges\",\"tw\":\"normal\","
                             "\"tl\":\"normal\"}"));
    EXPECT_EQ(TapeStyle::fromJson(TapeStyle::defaults().toJson()), TapeStyle::defaults());

    // Departs from the defaults in the value kinds most likely to be lost on the way: lists, a
    // fraction, enum names, and text with quotes and a newline that need escaping.
    TapeStyle changed;
    changed.highlights = {{20, 30}};
    changed.shortRange = {5, 12.5};
    changed.headerText = QStringLiteral("Club \"bow\"\n");
    changed.tickLength = TickLength::long_;
    changed.form = SightForm::wheel;
    EXPECT_EQ(TapeStyle::fromJson(changed.toJson()), changed);
}

TEST(SightTapeStyle, ReadingTakesAllOrNothing)
{
    struct Case
    {
        const char *text;
        bool whole_default;
    };
    // One bad scalar discards the whole object. 10.0 is refused where a whole number is expected,
    // and 3000000000 is beyond a 32-bit int. Because a missing key can read as something other
    // than its default, equality with defaults() shows that the full fallback happened, not that
    // one field was skipped.
    for (const Case &c : {Case{"", true}, Case{"not json", true}, Case{"[1]", true}, Case{"{\"le\":10.0}", true},
                          Case{"{\"tick\":\"square\"}", true}, Case{"{\"lz\":\"yes\"}", true},
                          Case{"{\"le\":3000000000}", true}, Case{"{\"fm\":\"dial\"}", true},
                          Case{"{\"w\":1}", false}}) {
        const TapeStyle style = TapeStyle::fromJson(QString::fromLatin1(c.text));
        EXPECT_EQ(style == TapeStyle::defaults(), c.whole_default) << c.text;
    }
    EXPECT_EQ(TapeStyle::fromJson(std::nullopt), TapeStyle::defaults());
    EXPECT_EQ(TapeStyle::fromJson(QStringLiteral("{\"w\":1}")).widthIn, 1.0);

    // A valid but empty object is not a failed read: mediumEvery becomes 0 when its key is absent,
    // while the other fields keep their defaults.
    const TapeStyle empty = TapeStyle::fromJson(QStringLiteral("{}"));
    EXPECT_EQ(empty.mediumEvery, 0);
    TapeStyle expected = TapeStyle::defaults();
    expected.mediumEvery = 0;
    EXPECT_EQ(empty, expected);

    // Lists are filtered entry by entry instead of failing the whole read. The pair 30, 20 is put
    // in ascending order, the entry without b and the bare 5 are dropped, and short ranges must be
    // positive numbers, so 0, -3 and the string "10" go.
    const TapeStyle lists = TapeStyle::fromJson(
        QStringLiteral("{\"hl\":[{\"a\":30,\"b\":20},{\"a\":1},5],\"sr\":[5,0,-3,12.5,\"10\"]}"));
    ASSERT_EQ(lists.highlights.size(), 1u);
    EXPECT_EQ(lists.highlights[0], (TapeHighlight{20.0, 30.0}));
    EXPECT_EQ(lists.shortRange, (std::vector<double>{5.0, 12.5}));
}

TEST(SightTapeStyle, LabelTextAndMajorMarks)
{
    struct Case
    {
        TapeLabelFormat format;
        double distance;
        const char *text;
    };
    // Distances are rounded first, with halves going up (22.5 gives 23). Two digits keep leading
    // zeros, so 105 gives 05. One digit also drops a final zero, so 110 becomes 10 and then 1.
    // removeLast0 takes off a single zero, so 100 gives 10, and a lone 0 stays.
    for (const Case &c : {Case{TapeLabelFormat::full, 19.6, "20"}, Case{TapeLabelFormat::full, 22.5, "23"},
                          Case{TapeLabelFormat::twoDigit, 95, "95"}, Case{TapeLabelFormat::twoDigit, 105, "05"},
                          Case{TapeLabelFormat::twoDigit, 100, "00"}, Case{TapeLabelFormat::oneDigit, 40, "4"},
                          Case{TapeLabelFormat::oneDigit, 45, "45"}, Case{TapeLabelFormat::oneDigit, 110, "1"},
                          Case{TapeLabelFormat::oneDigit, 105, "05"}, Case{TapeLabelFormat::oneDigit, 5, "5"},
                          Case{TapeLabelFormat::removeLast0, 30, "3"}, Case{TapeLabelFormat::removeLast0, 0, "0"},
                          Case{TapeLabelFormat::removeLast0, 100, "10"}, Case{TapeLabelFormat::removeLast0, 25, "25"}}) {
        TapeStyle style;
        style.labelFormat = c.format;
        EXPECT_EQ(style.labelText(c.distance), QString::fromLatin1(c.text)) << c.distance;
    }
    TapeStyle style;
    EXPECT_TRUE(style.isMajor(20.0));
    EXPECT_FALSE(style.isMajor(25.0));
    // A fractional distance is not major even when its whole part is. An interval of 0 below makes
    // even 27.3 major.
    EXPECT_FALSE(style.isMajor(20.5));
    style.majorEvery = 0;
    EXPECT_TRUE(style.isMajor(27.3));
}

// Zero, negative, NaN and infinite sizes fall back to the defaults when drawn, whereas a finite
// wheel diameter that is too large is limited to 3.5.
TEST(SightTapeStyle, RenderersGetDrawableSizesWhileStoringKeepsThem)
{
    TapeStyle odd;
    odd.widthIn = 0;
    odd.fontSizePt = -3;
    odd.printScale = std::numeric_limits<double>::quiet_NaN();
    odd.wheelDiameterIn = 9;
    odd.wheelTurnsPerInch = std::numeric_limits<double>::infinity();
    const TapeStyle drawn = odd.forRendering();
    EXPECT_EQ(drawn.widthIn, 0.6);
    EXPECT_EQ(drawn.fontSizePt, 6.0);
    EXPECT_EQ(drawn.printScale, 1.0);
    EXPECT_EQ(drawn.wheelDiameterIn, 3.5);
    EXPECT_EQ(drawn.wheelTurnsPerInch, 0.25);
    // Had the NaN or infinity made the stored text unreadable, the defaults 0.6 and 6.0 would come
    // back here instead of 0 and -3.
    EXPECT_EQ(TapeStyle::fromJson(odd.toJson()).widthIn, 0.0);
    EXPECT_EQ(TapeStyle::fromJson(odd.toJson()).fontSizePt, -3.0);
}

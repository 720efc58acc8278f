/*
 * Checks the small text rules of the kit as tables, each row pairing an input with the exact words
 * or values expected. Vane keys, fletching specs, gear hints and waiting remarks depend on their
 * input and settings alone, so the rows can stand in any order. Strings are compared whole, so a
 * change of wording has to be made here as well. Many rows cover odd input, which must give a
 * usable fallback and not fail.
 */
#include "support/kit/gear_nudge.h"
#include "support/kit/vane_style.h"
#include "support/kit/waiting_remarks.h"

#include <gtest/gtest.h>

namespace {

TEST(KitVaneStyle, Keys)
{
    struct Case
    {
        QString key;
        std::optional<QString> kind;
        std::optional<int> angle;
        QString label;
        std::optional<QString> subtitle;
    };
    // Parsing is more lenient than the labels. An angle outside 1 to 3 is dropped while the kind
    // stays, and helicalx still counts as helical, but such keys get themselves as label and no
    // subtitle. helical:2: even keeps its angle 2 without earning the proper label. Keys are
    // case-sensitive: Straight with a capital has no kind, and its label is just the key repeated.
    const Case cases[] = {
        {"", {}, {}, "Not set", {}},
        {"straight", "straight", {}, "Straight", "In line with the shaft: no spin"},
        {"offset", "offset", {}, "Offset", "Straight, set at a slight angle to the shaft"},
        {"helical:1", "helical", 1, "Helical 1°", "Gentle twist around the shaft"},
        {"helical:2", "helical", 2, "Helical 2°", "Medium twist around the shaft"},
        {"helical:3", "helical", 3, "Helical 3°", "Strong twist around the shaft"},
        {"helical", "helical", {}, "Helical (angle not set)", {}},
        {"helical:7", "helical", {}, "helical:7", {}},
        {"helical:0", "helical", {}, "helical:0", {}},
        {"helical:2:", "helical", 2, "helical:2:", {}},
        {"helicalx", "helical", {}, "helicalx", {}},
        {"Straight", {}, {}, "Straight", {}},
        {"spiral", {}, {}, "spiral", {}},
    };
    for (const Case &c : cases) {
        const VaneStyle::Parsed parsed = VaneStyle::parse(c.key);
        EXPECT_EQ(parsed.kind, c.kind) << c.key.toStdString();
        EXPECT_EQ(parsed.angle, c.angle) << c.key.toStdString();
        EXPECT_EQ(VaneStyle::label(c.key), c.label) << c.key.toStdString();
        EXPECT_EQ(VaneStyle::subtitle(c.key), c.subtitle) << c.key.toStdString();
    }
    EXPECT_EQ(VaneStyle::keyFor(QStringLiteral("helical"), 2), "helical:2");
    // Building a key and parsing it must give back the same parts. Parsed lists the angle before
    // the kind, so the order in the braces matters.
    EXPECT_EQ(VaneStyle::parse(VaneStyle::keyFor(QStringLiteral("helical"), 2)), (VaneStyle::Parsed{2, "helical"}));
    EXPECT_EQ(VaneStyle::keyFor(QStringLiteral("helical"), std::nullopt), "helical");
    // offset carries no angle, so the 3 is dropped. An unknown kind gives the empty key, the same
    // as not set.
    EXPECT_EQ(VaneStyle::keyFor(QStringLiteral("offset"), 3), "offset");
    EXPECT_EQ(VaneStyle::keyFor(std::nullopt, std::nullopt), "");
    EXPECT_EQ(VaneStyle::keyFor(QStringLiteral("twisted"), 1), "");

    // The six standard options, with not set first. A current key that is not among them, such as
    // helical without an angle, is added at the end; one already listed is not added twice, and a
    // null string counts as the empty key.
    const QStringList base{"", "straight", "offset", "helical:1", "helical:2", "helical:3"};
    EXPECT_EQ(VaneStyle::optionsFor(QStringLiteral("helical")), base + QStringList{"helical"});
    EXPECT_EQ(VaneStyle::optionsFor(QStringLiteral("helical:2")), base);
    EXPECT_EQ(VaneStyle::optionsFor(QString()), base);
}

TEST(KitFletching, ParseProfiles)
{
    struct Case
    {
        QString spec;
        // The rows give, in this order, whether the spec names a fixed broadhead, the vane count,
        // the length in inches and the style.
        FletchingProfile profile;
    };
    // Each part falls back on its own: a bad count becomes 3 while the length is still read, and a
    // spec without numbers gets 3 and 1.5. Feather wins when vanes and feathers are both named,
    // and upper-case X, IN and Bare are read like lower-case ones.
    const Case cases[] = {
        {"3 x 2 in low profile", {false, 3, 2, "low"}},
        {"4 x 2 in low profile", {false, 4, 2, "low"}},
        {"3 x 3 in vanes", {false, 3, 3, "standard"}},
        {"4 x 3 in vanes", {false, 4, 3, "standard"}},
        {"3 x 4 in vanes / feathers", {false, 3, 4, "feather"}},
        {"3 x 2 in + fixed broadhead", {true, 3, 2, "standard"}},
        {"3X1.75IN Bare Shaft", {false, 3, 1.75, "bare"}},
        {"Blazer vanes", {false, 3, 1.5, "standard"}},
        {"", {false, 3, 1.5, "standard"}},
        // Counts outside 1..8, or too long to read, fall back to 3.
        {"5000 x 2 in", {false, 3, 2, "standard"}},
        {"0 x 2 in", {false, 3, 2, "standard"}},
        {"99999999999999999999 x 2 in", {false, 3, 2, "standard"}},
        {"8 x 2 in", {false, 8, 2, "standard"}},
        {"1 x 5 in feather", {false, 1, 5, "feather"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FletchingRules::parse(c.spec), c.profile) << c.spec.toStdString();
}

TEST(KitGearNudge, EveryRow)
{
    // Starts with a space because it is appended straight to the body.
    const QString hint = " You can also type the numbers in by hand below.";
    struct Case
    {
        // An empty optional and an empty string get the same style of wording, as the last two
        // rows show.
        std::optional<QString> experience;
        bool add;
        const char *what; // "bow", "arrow" or "both"
        QString title;
        QString body;
    };
    const Case cases[] = {
        {"advanced", true, "bow", "No bow set up", ""},
        {"advanced", false, "arrow", "No active arrow", ""},
        {"advanced", true, "both", "No bow and arrow set up", ""},
        {"intermediate", true, "bow", "Add your bow", "Add it under Profile > Gear and this will use it."},
        {"intermediate", false, "both", "Choose your active bow and arrow",
         "Set them under Profile > Gear and this will use them."},
        {"youth", true, "arrow", "Add your arrow first", "Go to Profile > Gear and add it. This will use it after that."},
        {"youth", false, "bow", "Choose your bow", "Pick the bow you shoot in Profile > Gear."},
        {"beginner", true, "both", "Add your bow and arrow to get the most from this",
         "This works from your own bow and arrow. Add them under Profile > Gear (the catalog fills the numbers in for "
         "you) and it will pick them up from then on."},
        {std::nullopt, false, "arrow", "Choose your active arrow",
         "Pick which arrow you are shooting under Profile > Gear and this will use it."},
        {"", false, "bow", "Choose your active bow", "Pick which bow you are shooting under Profile > Gear and this will use it."},
    };
    for (const Case &c : cases) {
        // Each row runs with and without the offer to type numbers, so ten rows make twenty
        // checks.
        for (const bool typed : {false, true}) {
            GearNudgeInput in;
            // "both" differs from "arrow" and from "bow", so it sets the two flags together.
            const bool bow = QString(c.what) != "arrow";
            const bool arrow = QString(c.what) != "bow";
            in.needsBow = bow;
            in.needsArrow = arrow;
            // Owning nothing asks the user to add gear; owning two with none active asks for a
            // choice.
            in.bowCount = c.add ? 0 : 2;
            in.arrowCount = c.add ? 0 : 2;
            in.canTypeNumbers = typed;
            in.experience = c.experience;
            const auto nudge = gearNudge(in);
            ASSERT_TRUE(nudge) << c.title.toStdString();
            EXPECT_EQ(nudge->title, c.title);
            // An empty body stays empty, so the advanced wording gets no typing hint either.
            const QString body = c.body.isEmpty() ? QString() : c.body + (typed ? hint : QString());
            EXPECT_EQ(nudge->body, body) << c.title.toStdString() << typed;
        }
    }

    // Two bows but none active and no arrows at all: the add wording for both.
    GearNudgeInput mixed;
    mixed.needsBow = mixed.needsArrow = true;
    mixed.bowCount = 2;
    mixed.experience = QStringLiteral("intermediate");
    // One kind that has to be added is enough for the add wording, although the bows only need
    // choosing. The braces give the body first and then the title.
    EXPECT_EQ(gearNudge(mixed), (GearNudgeText{"Add them under Profile > Gear and this will use them.", "Add your bow and arrow"}));
    // A screen that needs only the arrow ignores a missing bow; nothing missing gives nothing.
    GearNudgeInput arrowOnly;
    arrowOnly.needsArrow = true;
    arrowOnly.activeArrowFound = true;
    EXPECT_FALSE(gearNudge(arrowOnly));
    EXPECT_FALSE(gearNudge(GearNudgeInput{}));
}

TEST(KitWaitingRemarks, StagesBySecondsWithAFixedSeed)
{
    const WaitingRemarks remarks;
    const quint32 seed = 123457; // 123457 mod 4 = 1, mod 3 = 1
    struct Case
    {
        qint64 seconds;
        std::optional<QString> remark;
    };
    // Stages start at 10, 30 and 60 seconds with the limit included: 9 gives nothing, 10 the first
    // remark. With one seed the remark is the same at both ends of a stage, and an hour is still
    // in the last one.
    const Case cases[] = {
        {0, {}},
        {9, {}},
        {10, "Lining up the shot. Almost there."},
        {29, "Lining up the shot. Almost there."},
        {30, "Still going. Even a clean release needs a long follow-through."},
        {59, "Still going. Even a clean release needs a long follow-through."},
        {60, "Still here and still working. Please do not close the app."},
        {3600, "Still here and still working. Please do not close the app."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(remarks.remarkAt(c.seconds, seed), c.remark) << c.seconds;

    WaitingRemarks pose;
    pose.poseLines = true;
    // Seed 5 against six lines leaves 5 mod 6 = 5, the highest index. Adding or reordering lines
    // therefore changes the remark expected below.
    EXPECT_EQ(pose.stageList(1).size(), 6);
    EXPECT_EQ(pose.remarkAt(10, 5), "Counting your joints one at a time. There are a lot of them.");
    // Moves the three stage starts to one, two and three days in seconds, so an hour of waiting,
    // which reaches the last stage above, gives no remark.
    WaitingRemarks decorative{86400, 172800, 259200, false};
    EXPECT_FALSE(decorative.remarkAt(3600, seed));
}

} // namespace

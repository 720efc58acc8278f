/*
 * Checks the rules behind forms and stored media with tables of inputs and expected results. The
 * form rules work on plain values: labels, typed text, option lists and widths go in, and an empty
 * optional means there is nothing to report or no usable value. The media tests first check how an
 * extension is chosen, then copy real files in a temporary directory under a fake clock, so the
 * time-based file names can be predicted exactly.
 */
#include "support/form_rules.h"
#include "support/media_names.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(FormRules, StillNeededJoinsLabels)
{
    EXPECT_EQ(stillNeeded({}), std::nullopt);
    EXPECT_EQ(stillNeeded({QStringLiteral("Name")}), QStringLiteral("Still needed: Name."));
    EXPECT_EQ(stillNeeded({QStringLiteral("Name"), QStringLiteral("Bow")}),
              QStringLiteral("Still needed: Name and Bow."));
    EXPECT_EQ(stillNeeded({QStringLiteral("Name"), QStringLiteral("Bow"), QStringLiteral("Arrows")}),
              QStringLiteral("Still needed: Name, Bow and Arrows."));
}

TEST(FormRules, DistanceInYards)
{
    // Zero, negative, too large, blank and non-numeric text all give no value instead of being
    // clamped. The cases below show that 200 is still accepted and that a comma works as the
    // decimal sign.
    for (const char *none : {"0", "-5", "250", "", "  ", "far"})
        EXPECT_EQ(distanceYdFrom(QString::fromUtf8(none)), std::nullopt) << none;
    EXPECT_EQ(distanceYdFrom(QStringLiteral("200")), 200.0);
    EXPECT_EQ(distanceYdFrom(QStringLiteral("1,5")), 1.5);
}

TEST(FormRules, AutocompleteSuggestsContainingOptionsOnly)
{
    const QStringList options = {QStringLiteral("Hoyt"), QStringLiteral("Mathews"), QStringLiteral("hoyt"),
                                 QStringLiteral("Bowtech")};
    EXPECT_EQ(autocompleteSuggestions(options, QStringLiteral("oy")),
              QStringList({QStringLiteral("Hoyt"), QStringLiteral("hoyt")}));
    // The query's case is not folded: HOYT matches neither Hoyt nor hoyt, though both are in the
    // list.
    EXPECT_TRUE(autocompleteSuggestions(options, QStringLiteral("HOYT")).isEmpty());
    EXPECT_TRUE(autocompleteSuggestions(options, QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(autocompleteSuggestions(options, QStringLiteral("t")).size(), 4);
}

// The index is the number of sections in the first part, chosen so that both sums are as close as
// possible. For {1, 1, 1, 9}, index 3 gives 3 against 9, closer than 2 against 10 at index 2.
TEST(FormRules, SectionSplitBalancesViews)
{
    EXPECT_EQ(sectionSplitIndex({3, 9}), 1);
    EXPECT_EQ(sectionSplitIndex({4, 4, 4}), 1); // tie keeps the first
    EXPECT_EQ(sectionSplitIndex({1, 1, 1, 9}), 3);
    // A given index is kept within 1 and size - 1, so neither part is empty: 7 becomes 2 here, and
    // 0 becomes 1 below.
    EXPECT_EQ(sectionSplitIndex({2, 2, 2}, 7), 2); // clamped
    EXPECT_EQ(sectionSplitIndex({2, 2, 2}, 0), 1);
}

TEST(MediaNames, ExtensionIsKeptOnlyWhenSafe)
{
    // An extension keeps its case but must be short and made of plain letters. Five letters pass
    // and seven do not, while an underscore, a space or a non-ASCII letter gives the fallback.
    // With two dots only the last part counts.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"/p/a.jpeg", ".jpeg"}, {"/p/a.PNG", ".PNG"},   {"/p/a", ".jpg"},         {"/p/.hidden", ".jpg"},
        {"/p/a.", ".jpg"},      {"/p/a.heics", ".heics"}, {"/p/a.toolong", ".jpg"}, {"/p/a.j_g", ".jpg"},
        {"/p/a.tar.gz", ".gz"}, {"/p/a.jp g", ".jpg"},  {"/p/a.ü", ".jpg"},
    };
    for (const auto &[path, ext] : cases)
        EXPECT_EQ(safeMediaExtension(QString::fromUtf8(path), QStringLiteral(".jpg")), QString::fromUtf8(ext))
            << path;
}

TEST(MediaNames, CopiesInOneMillisecondGetDistinctNames)
{
    TempDataDir dir;
    const QString source = dir.file(QStringLiteral("pick.jpeg"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("image");
    // Closing flushes the buffered bytes, without which the copies made below could be empty.
    file.close();
    const QString noExtension = dir.file(QStringLiteral("clip"));
    ASSERT_TRUE(QFile::copy(source, noExtension));

    // The fake clock stands still until it is advanced, so the first three copies compete for the
    // same name and need the suffixes -1 and -2.
    FakeClock clock;
    const QString stem = QString::number(clock.nowMs());
    const QString support = dir.file(QStringLiteral("support"));
    const QString first = storeMediaCopy(source, support, QStringLiteral("avatars"), QStringLiteral(".jpg"), clock);
    const QString second = storeMediaCopy(source, support, QStringLiteral("avatars"), QStringLiteral(".jpg"), clock);
    const QString third = storeMediaCopy(source, support, QStringLiteral("avatars"), QStringLiteral(".jpg"), clock);
    // The same stem is free in another folder, so the video gets no suffix. Its source has no
    // extension and takes the .mp4 fallback.
    const QString video =
        storeMediaCopy(noExtension, support, QStringLiteral("draw_cycle_videos"), QStringLiteral(".mp4"), clock);
    EXPECT_EQ(first, support + QStringLiteral("/avatars/") + stem + QStringLiteral(".jpeg"));
    EXPECT_EQ(second, support + QStringLiteral("/avatars/") + stem + QStringLiteral("-1.jpeg"));
    EXPECT_EQ(third, support + QStringLiteral("/avatars/") + stem + QStringLiteral("-2.jpeg"));
    EXPECT_EQ(video, support + QStringLiteral("/draw_cycle_videos/") + stem + QStringLiteral(".mp4"));
    QFile copy(second);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("image"));

    // One millisecond later the stem is new, so the numbering does not carry on from -2.
    clock.advanceMs(1);
    EXPECT_TRUE(storeMediaCopy(source, support, QStringLiteral("avatars"), QStringLiteral(".jpg"), clock)
                    .endsWith(QString::number(clock.nowMs()) + QStringLiteral(".jpeg")));
    // A missing source is reported by an exception, not by an empty path.
    EXPECT_THROW(storeMediaCopy(dir.file(QStringLiteral("gone.jpg")), support, QStringLiteral("avatars"),
                                QStringLiteral(".jpg"), clock),
                 MediaStoreError);
}

} // namespace

namespace {

TEST(FormRules, RequiredTextMessages)
{
    struct Case
    {
        const char *text;
        bool nameMode;
        std::optional<QString> expected;
    };
    const QString required = QStringLiteral("Required");
    const QString notEmail = QStringLiteral("Enter your name, not an email address");
    // Blank text is checked by its trimmed content and is an error in both modes. Name mode also
    // refuses an at sign, even a lone one as in " @ ", while the plain mode accepts a whole
    // address.
    const std::vector<Case> cases = {
        {"", false, required},          {" \t ", false, required},      {" \t ", true, required},
        {"Robin", false, std::nullopt}, {"Robin", true, std::nullopt},  {"a@b.org", false, std::nullopt},
        {"a@b.org", true, notEmail},    {" @ ", true, notEmail},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(checkRequiredText(QString::fromUtf8(c.text), c.nameMode), c.expected)
            << c.text << " name mode " << c.nameMode;
    }
}

TEST(FormRules, FieldGridColumns)
{
    struct Case
    {
        int children;
        std::optional<double> width;
        double minCell;
        double scale;
        int columns;
        std::optional<double> cellWidth;
    };
    // Cells are 12 apart, so n columns need n * minCell + (n - 1) * 12. At scale 1.5 the cell is
    // 234: four need 972 and fit in 1000, five need 1218 and do not. The column count never
    // exceeds the number of children.
    const std::vector<Case> cases = {
        // No children: no space at all.
        {0, 800.0, 156, 1, 0, std::nullopt},
        // Unbounded: one run, every child at its own width.
        {4, std::nullopt, 156, 1, 4, std::nullopt},
        // Three children with room for five columns: three equal columns.
        {3, 1000.0, 170, 1, 3, (1000.0 - 24) / 3},
        // Room for less than one cell: one column of the whole width.
        {3, 100.0, 190, 1, 1, 100.0},
        // Exactly two cells and the gap fit; one pixel less gives one column.
        {5, 324.0, 156, 1, 2, 156.0},
        {5, 323.0, 156, 1, 1, 323.0},
        // The text scale grows the cell and is taken within 1 .. 2.
        {6, 1000.0, 156, 1.5, 4, (1000.0 - 36) / 4},
        {6, 1000.0, 156, 3, 3, (1000.0 - 24) / 3},
        {8, 1000.0, 156, 0.5, 6, (1000.0 - 60) / 6},
    };
    for (const Case &c : cases) {
        const FieldGridColumns grid = fieldGridColumns(c.children, c.width, c.minCell, c.scale);
        SCOPED_TRACE(testing::Message() << c.children << " children, width " << c.width.value_or(-1) << ", scale "
                                        << c.scale);
        EXPECT_EQ(grid.columns, c.columns);
        // Has to stop the test on a mismatch, because the next step dereferences both optionals.
        ASSERT_EQ(grid.cellWidth.has_value(), c.cellWidth.has_value());
        if (c.cellWidth) {
            EXPECT_DOUBLE_EQ(*grid.cellWidth, *c.cellWidth);
        }
    }
}

} // namespace

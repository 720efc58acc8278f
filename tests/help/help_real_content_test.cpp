// The program's own help content: it reads without a fault, and every group that is
// present holds what the lists say. Groups not yet written are skipped.

#include "help/glossary.h"
#include "help/guides.h"
#include "help/help_library.h"
#include "help_test_support.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Loads the content anew on each call and does not install it. A test that uses the global lookups
// must install the result itself and take it out again at its end.
std::shared_ptr<const HelpLibrary> builtIn()
{
    return HelpLibrary::load(HelpLibrary::builtInDir());
}

// Decides whether checks that need a complete group can run. It stops at the first absent file,
// and an empty list counts as present.
bool allPresent(const HelpLibrary &library, const QStringList &files)
{
    for (const QString &f : files) {
        if (!library.hasFile(f))
            return false;
    }
    return true;
}

} // namespace

TEST(HelpRealContent, ReadsWithoutFaultsAndCountsEachPresentGroup)
{
    std::shared_ptr<const HelpLibrary> library;
    // The variable is declared before the macro because the assignment happens inside it. A fault
    // in any content file ends the test here, with no library to go on with.
    ASSERT_NO_THROW(library = builtIn());
    // The term files add up to 565, the guide files to 46 and the tutorial files to 26, the totals
    // that the tests below expect. A record added to a file changes its count here and the
    // matching total there.
    const std::pair<const char *, int> counts[] = {
        {"terms_core.txt", 72},       {"terms_equipment.txt", 105},  {"terms_tuning.txt", 72},
        {"terms_form.txt", 80},       {"terms_competition.txt", 96}, {"terms_sights.txt", 87},
        {"terms_fields.txt", 53},     {"guides.txt", 8},             {"guides_equipment.txt", 7},
        {"guides_tuning.txt", 7},     {"guides_form.txt", 7},        {"guides_competition.txt", 8},
        {"guides_ballistics.txt", 9}, {"tutorials_tools_ballistics.txt", 6}, {"tutorials_tools_bow.txt", 10},
        {"tutorials_coaching_a.txt", 4}, {"tutorials_coaching_b.txt", 6},
    };
    for (const auto &[file, count] : counts) {
        // An absent file is passed over, so the test is useful while the content is still
        // incomplete.
        if (library->hasFile(file)) {
            EXPECT_EQ(library->recordCount(file), count) << file;
        }
    }
    // Stored categories by list.
    for (const Term &t : library->termsOf("terms_equipment.txt"))
        EXPECT_TRUE(t.category == "Bow & equipment" || t.category == "Arrows") << t.key.toStdString();
    // Core terms store no category of their own; the next test checks the category shown for each
    // key of the category table.
    for (const Term &t : library->termsOf("terms_core.txt"))
        EXPECT_TRUE(t.category.isEmpty()) << t.key.toStdString();
    // Field terms leave the category empty as well, since they are shown as tool settings.
    for (const Term &t : library->termsOf("terms_fields.txt"))
        EXPECT_TRUE(t.category.isEmpty()) << t.key.toStdString();
}

TEST(HelpRealContent, TablesAndRelatedKeysResolve)
{
    const auto library = builtIn();
    if (!allPresent(*library, HelpLibrary::termFiles()))
        GTEST_SKIP() << "not every term file is written yet";
    // From here on the lookups read the program's content. The skip above comes before this, so a
    // skipped run leaves nothing installed.
    HelpLibrary::install(library);
    EXPECT_EQ(library->allTerms().size(), 565);
    for (const auto &[tool, keys] : toolTerms()) {
        for (const QString &key : keys) {
            const Term *t = termFor(key);
            // Comparing the key matters because termFor also accepts the beginning of a name: a
            // misspelt or shortened key in the table could still return some other term.
            EXPECT_TRUE(t && t->key == key) << tool.toStdString() << ": " << key.toStdString();
        }
    }
    for (const QString &key : basicTerms())
        EXPECT_TRUE(termFor(key)) << key.toStdString();
    for (const auto &[key, category] : termCategories()) {
        const Term *t = termFor(key);
        // Ends the test on a missing term, because the next line dereferences it.
        ASSERT_TRUE(t) << key.toStdString();
        EXPECT_EQ(shownCategory(*t), category);
    }
    // Help keys the screens pass.
    for (const char *key : {"wind from", "chrono distance", "air temperature", "audio auto-stop", "sensitivity",
                            "chrono arrow", "gpi", "point weight", "service interval", "arrows shot total",
                            "shot clock", "handicap", "speed", "game guidelines", "tape width"})
        EXPECT_TRUE(termFor(key)) << key;
    int empty = 0;
    for (const Term *t : library->allTerms()) {
        // The boolean adds 1 for a term without related keys and 0 otherwise.
        empty += t->related.isEmpty();
        for (const QString &k : t->related) {
            // A term must not list itself, or its sheet would offer a link to the page already
            // open.
            EXPECT_NE(k, t->key);
            const Term *r = termFor(k);
            EXPECT_TRUE(r && r->key == k) << t->key.toStdString() << " -> " << k.toStdString();
        }
    }
    EXPECT_EQ(empty, 29);
    EXPECT_TRUE(termFor("ata")->related.isEmpty());
    // Seven titles occur twice.
    QSet<QString> titles;
    int duplicates = 0;
    // A title already seen adds 1; a new one is inserted by the comma expression, which then
    // yields 0. A title used three times would therefore count 2.
    for (const Term *t : library->allTerms())
        duplicates += titles.contains(t->title) ? 1 : (titles.insert(t->title), 0);
    EXPECT_EQ(duplicates, 7);
    // Removes the content so that later tests do not read it by accident.
    HelpLibrary::install(nullptr);
}

TEST(HelpRealContent, GuidesAndTutorialsInOrder)
{
    const auto library = builtIn();
    HelpLibrary::install(library);
    // Positions can be checked once every guide file is there, because each file shifts those
    // after it.
    if (allPresent(*library, HelpLibrary::guideFiles())) {
        const QList<Guide> &all = guides();
        ASSERT_EQ(all.size(), 46);
        // Positions count from 1, and several are the first guide of a file: the 8 guides of the
        // first file put the next one at 9, and 7 more put the tuning order at 16. The last file
        // holds 9, from 38 to 46.
        const std::pair<int, const char *> at[] = {
            {1, "Getting started"}, {4, "Youth archery"}, {5, "The shot sequence"}, {9, "Choosing a compound bow"},
            {16, "The tuning order: a complete walk-through"}, {23, "Building a repeatable shot (step by step)"},
            {30, "Your first tournament"}, {38, "How an arrow flies: trajectory explained"},
            {46, "Trajectory tables, dope cards and shooting by the numbers"},
        };
        for (const auto &[position, title] : at)
            EXPECT_EQ(all[position - 1].title, title);
        int diagrams = 0;
        for (const Guide &g : all) {
            // Compares two booleans, so it fails both when another guide lacks sections and when
            // the shot sequence gains some. That guide opens a screen of its own instead of a
            // section list.
            EXPECT_EQ(g.sections.isEmpty(), g.title == "The shot sequence") << g.title.toStdString();
            for (const GuideSection &s : g.sections)
                diagrams += s.diagram != GuideDiagram::none;
        }
        EXPECT_EQ(diagrams, 3);
    } else if (library->hasFile("guides.txt")) {
        // The file guides.txt comes first in the order, so its positions hold even when later
        // files are absent.
        EXPECT_EQ(guides().first().title, "Getting started");
        EXPECT_EQ(guides()[3].title, "Youth archery");
    }
    if (allPresent(*library, HelpLibrary::tutorialFiles())) {
        ASSERT_EQ(tutorials().size(), 26);
        EXPECT_EQ(tutorials().first().title, "Sight tape");
        // The two tool files hold 6 and 10 tutorials, so index 16 is the first one of the coaching
        // files.
        EXPECT_EQ(tutorials()[16].title, "Ask your coach");
        EXPECT_EQ(tutorials().last().title, "Common faults");
        // The keys the screens and the coaching hub pass.
        for (const char *key : {"Sight tape", "Chrono", "Kinetic energy", "Spine selector", "Sight-mark log",
                                "Wind & weather", "Tuning", "Printable targets", "Arrow builder", "Broadhead check",
                                "Handicap", "Delay replay", "Arrow consistency", "Bow odometer", "Level",
                                "Equipment costs", "Ask your coach", "Coach links", "Practice program",
                                "Practice routines", "Form check", "Draw cycle", "Group analysis", "Shot tracker",
                                "Shot sequence", "Common faults"})
            EXPECT_TRUE(tutorialFor(QString::fromUtf8(key))) << key;
        // Guides and tutorials are looked up by title, and a guide title must not lead to a
        // tutorial.
        for (const Guide &g : guides())
            EXPECT_FALSE(tutorialFor(g.title)) << g.title.toStdString();
    }
    // Reached on both paths above, whether or not the groups were complete.
    HelpLibrary::install(nullptr);
}

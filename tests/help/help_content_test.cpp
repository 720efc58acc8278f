// The content reader, the glossary lookups and the help rules.

#include "help/glossary.h"
#include "help/guides.h"
#include "help/help_hints.h"
#include "help/help_library.h"
#include "help/help_reader.h"
#include "help_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for a missing term with the text "(none)", so one string comparison covers both found
// and not found lookups, and a failure prints a title instead of dereferencing a null pointer.
QString titleOf(const Term *t)
{
    return t ? t->title : QStringLiteral("(none)");
}

} // namespace

TEST(HelpReader, ReadsRecordsAsWritten)
{
    const QByteArray text = "# a comment before the first record\n"
                            "@term draw weight\n"
                            "title: Draw \"weight\" -- peak\n"
                            "category:\n"
                            "related: draw length | let-off\n"
                            "\n"
                            "First paragraph, one line.\n"
                            "\n"
                            "Second paragraph.\n"
                            "- a list line\n"
                            "\n"
                            "\n";
    // Trailing blank lines of the last body are dropped (the file's last two lines).
    const HelpFile file = readHelpFile(QStringLiteral("t.txt"), text.chopped(1), HelpFile::Kind::terms);
    // An assertion rather than an expectation, because the next line indexes the list and must not
    // run on an empty one.
    ASSERT_EQ(file.terms.size(), 1);
    const Term &t = file.terms[0].term;
    EXPECT_EQ(t.key, "draw weight");
    EXPECT_EQ(t.title, "Draw \"weight\" -- peak");
    EXPECT_EQ(t.category, "");
    // The related line is split at the bar and the blanks around each key are dropped.
    EXPECT_EQ(t.related, QStringList({"draw length", "let-off"}));
    // The blank line between paragraphs and the line break before the list line both survive, so
    // the body can later be divided into paragraphs.
    EXPECT_EQ(t.body, "First paragraph, one line.\n\nSecond paragraph.\n- a list line");
    EXPECT_EQ(file.terms[0].line, 2);

    // The second guide header follows "Body." directly: a header ends the record before it without
    // a blank line. That guide has no sections, which is valid for guides although a term without
    // a body is a fault.
    const QByteArray guides = "@guide\ntitle: G\nicon: tune\nsummary: S\n\n@section\ntitle: A\ndiagram: paperTears\n\nBody.\n"
                              "@guide\ntitle: Empty\nicon: flag\nsummary: No sections.\n";
    const HelpFile g = readHelpFile(QStringLiteral("g.txt"), guides, HelpFile::Kind::guides);
    ASSERT_EQ(g.guides.size(), 2);
    EXPECT_EQ(g.guides[0].sections.size(), 1);
    EXPECT_EQ(g.guides[0].sections[0].diagram, GuideDiagram::paperTears);
    EXPECT_TRUE(g.guides[1].sections.isEmpty());
}

// Each case feeds one faulty text to the reader and checks the thrown error: the file name it was
// given, the line, a part of the message and the "file:line: " prefix of what().
TEST(HelpReader, FaultsNameFileAndLine)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        HelpFile::Kind kind;
        int line;
        const char *message;
    };
    const QByteArray ok = "@term a\ntitle: A\ncategory:\nrelated:\n\nBody.\n";
    const Case cases[] = {
        {"unknown header", "@terms a\ntitle: A\n", HelpFile::Kind::terms, 1, "unknown header"},
        {"unknown field", "@term a\ntitle: A\ncolour: red\n", HelpFile::Kind::terms, 3, "unknown field \"colour\""},
        {"missing field", "@term a\ntitle: A\ncategory:\n\nBody.\n", HelpFile::Kind::terms, 1, "missing field \"related\""},
        {"no blank before body", "@term a\ntitle: A\ncategory:\nrelated:\n@term b\n", HelpFile::Kind::terms, 5,
         "blank line must come before the body"},
        {"empty body", "@term a\ntitle: A\ncategory:\nrelated:\n\n@term b\n", HelpFile::Kind::terms, 5, "empty body"},
        {"empty body at end", "@term a\ntitle: A\ncategory:\nrelated:\n\n", HelpFile::Kind::terms, 5, "empty body"},
        {"duplicate key", ok + ok, HelpFile::Kind::terms, 7, "duplicate term key \"a\""},
        {"upper-case key", "@term Draw\ntitle: A\n", HelpFile::Kind::terms, 1, "lower case"},
        {"tab", "@term a\ntitle: A\ncategory:\nrelated:\n\nBo\tdy.\n", HelpFile::Kind::terms, 6, "a tab"},
        {"trailing blank", "@term a\ntitle: A\ncategory:\nrelated:\n\nBody. \n", HelpFile::Kind::terms, 6, "trailing"},
        {"two blank lines", "@term a\ntitle: A\ncategory:\nrelated:\n\nOne.\n\n\nTwo.\n", HelpFile::Kind::terms, 8, "two blank"},
        {"carriage return", "@term a\r\ntitle: A\n", HelpFile::Kind::terms, 1, "carriage return"},
        {"byte-order mark", "\xEF\xBB\xBF@term a\n", HelpFile::Kind::terms, 1, "byte-order mark"},
        {"unknown category", "@term a\ntitle: A\ncategory: Bows\nrelated:\n\nB.\n", HelpFile::Kind::terms, 1, "unknown category"},
        {"guide in a terms file", "@guide\ntitle: G\n", HelpFile::Kind::terms, 1, "does not belong"},
        {"guide body", "@guide\ntitle: G\nicon: x\nsummary: S\n\nText.\n", HelpFile::Kind::guides, 6, "has no body"},
        {"section first", "@section\ntitle: S\n\nB.\n", HelpFile::Kind::guides, 1, "before any guide"},
        {"unknown diagram", "@guide\ntitle: G\nicon: x\nsummary: S\n@section\ntitle: S\ndiagram: pie\n\nB.\n",
         HelpFile::Kind::guides, 5, "unknown diagram"},
        {"tutorial title", "@tutorial Level\ntitle: Levels\nsummary: S\n", HelpFile::Kind::tutorials, 1, "must equal its key"},
        {"text before records", "hello\n@term a\n", HelpFile::Kind::terms, 1, "before the first record"},
    };
    for (const Case &c : cases) {
        // Caught by hand rather than with EXPECT_THROW, because the file, line and message of the
        // error are inspected.
        try {
            readHelpFile(QStringLiteral("bad.txt"), c.text, c.kind);
            // Reached when the reader accepts the text. The failure does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const HelpContentError &e) {
            EXPECT_EQ(e.file(), "bad.txt") << c.name;
            EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.name << ": " << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("bad.txt:%1: ").arg(c.line))) << c.name;
        }
    }
}

TEST(HelpLibrary, AssemblesGroupsInOrderAndReportsMissingFiles)
{
    // The library is loaded but not installed; the checks ask the object itself and leave the
    // global lookups alone.
    const auto library = HelpLibrary::load(helpFixtureDir());
    // The sum lists the glossary terms file by file, 18 in all. The 3 input terms are kept apart
    // from the glossary and join it in allTerms(), which gives 21.
    EXPECT_EQ(library->glossary().size(), 14 + 2 + 1 + 1);
    EXPECT_EQ(library->inputTerms().size(), 3);
    EXPECT_EQ(library->glossary().first().key, "ata");
    EXPECT_EQ(library->glossary().last().key, "kisser button");
    EXPECT_EQ(library->allTerms().size(), 21);
    EXPECT_EQ(library->guides().size(), 5);
    ASSERT_EQ(library->tutorials().size(), 3);
    EXPECT_EQ(library->tutorials().last().title, "Draw cycle");
    // An absent file is recorded here instead of making the load fail, so a folder holding part of
    // the content can still be used.
    EXPECT_TRUE(library->missingFiles().contains("terms_competition.txt"));
    EXPECT_TRUE(library->missingFiles().contains("tutorials_coaching_a.txt"));
    EXPECT_EQ(library->recordCount("terms_equipment.txt"), 2);
    EXPECT_EQ(library->termsOf("terms_fields.txt").size(), 3);
}

TEST(HelpLibrary, AKeyUsedInTwoFilesIsAnError)
{
    QTemporaryDir dir;
    QFile::copy(helpFixtureDir() + "/terms_core.txt", dir.path() + "/terms_core.txt");
    QFile form(dir.path() + "/terms_form.txt");
    ASSERT_TRUE(form.open(QIODevice::WriteOnly));
    // The key "peep" is already in the copied core file. The title differs, so it is the key alone
    // that makes the two records clash.
    form.write("@term peep\ntitle: Peep again\ncategory: Form & mental game\nrelated:\n\nBody.\n");
    // Closing writes out the buffered text before the library reads the file.
    form.close();
    try {
        HelpLibrary::load(dir.path());
        ADD_FAILURE() << "no error";
    } catch (const HelpContentError &e) {
        // The error points at the header in the file read second, and the message names the file
        // that had the key first, so both places can be found.
        EXPECT_EQ(e.file(), "terms_form.txt");
        EXPECT_EQ(e.line(), 1);
        EXPECT_TRUE(e.message().contains("terms_core.txt")) << e.what();
    }
}

TEST(HelpLookup, TermFor)
{
    // Installs the fixture content for the lookups below and removes it when the test ends.
    ScopedHelpContent content;
    // A partial name finds a term by how its title begins: "arrow" gives "Arrow speed (fps)" and
    // "sight" gives "Sight radius (peep to pin)". The text is not trimmed, so "arrow length" is
    // found but the same text with a blank at its end is not. An empty text finds nothing,
    // although every title begins with it.
    const std::pair<QString, QString> cases[] = {
        {"Peep", "Peep sight"},
        {"arrow", "Arrow speed (fps)"},
        {"sight", "Sight radius (peep to pin)"},
        {"kisser", "Kisser button"},
        {"handicap", "Handicap: round and score"},
        {"arrow length", "Arrow length"},
        {"arrow length ", "(none)"},
        {"bowstring wax", "(none)"},
        {"", "(none)"},
    };
    for (const auto &[key, title] : cases)
        EXPECT_EQ(titleOf(termFor(key)), title) << key.toStdString();
    // The prefix finds the tuning list's kisser, which comes before the form list's.
    EXPECT_EQ(termFor("kisser")->key, "kisser button setup");
    EXPECT_EQ(termFor("Arrow Length")->key, "arrow length");
}

TEST(HelpLookup, TermsInAndShownCategory)
{
    ScopedHelpContent content;
    const auto titles = [](const QString &text) {
        QStringList out;
        for (const Term *t : termsIn(text))
            out.append(t->title);
        return out;
    };
    // Three phrases give five titles, because a longer key does not hide a shorter one inside it:
    // "cam timing" also finds the cams and "peep height" also finds the peep. The result follows
    // the glossary order, not the order of the sentence.
    EXPECT_EQ(titles("Check the peep height, the cam timing and shoot an end."),
              QStringList({"Cams", "Cam timing / synchronisation", "Peep sight", "Peep height (peep to arrow)", "End"}));
    // A key may match the beginning of a longer word, here "cam" in "camera".
    EXPECT_EQ(titles("Point the camera at the target"), QStringList({"Cams"}));
    EXPECT_EQ(titles("x"), QStringList());
    EXPECT_EQ(titles("aim at the X ring"), QStringList({"X ring"}));
    EXPECT_EQ(titles(""), QStringList());
    // Field terms are never found in a text.
    EXPECT_EQ(titles("the arrow length"), QStringList());

    EXPECT_EQ(shownCategory(*termFor("ata")), "Bow & equipment");
    // A field term is shown under "Tool settings".
    EXPECT_EQ(shownCategory(*termFor("arrow length")), "Tool settings");
    EXPECT_EQ(shownCategory(*termFor("compound bow")), "Bow & equipment");
    EXPECT_EQ(shownCategory(*termFor("fletching profile")), "Arrows");
}

TEST(HelpRules, HintsHelpAndFieldHelpByLevel)
{
    ScopedHelpContent content;
    struct Level
    {
        std::optional<QString> experience;
        bool hints, help, fletching, drawWeight;
    };
    // No archer counts like a beginner. An intermediate archer loses the hints and the help for
    // basic terms such as draw weight, but keeps the other help; an advanced one loses all of it.
    // "expert" loses the hints alone and keeps even the basic terms.
    const Level levels[] = {
        {std::nullopt, true, true, true, true},      {QString("youth"), true, true, true, true},
        {QString("beginner"), true, true, true, true}, {QString("intermediate"), false, true, true, false},
        {QString("advanced"), false, false, false, false}, {QString("expert"), false, true, true, true},
    };
    for (const Level &l : levels) {
        const std::string name = l.experience.value_or("no archer").toStdString();
        setHelpLevel(l.experience);
        EXPECT_EQ(showHints(), l.hints) << name;
        EXPECT_EQ(showHelp(), l.help) << name;
        EXPECT_EQ(helpVisibleFor("fletching profile"), l.fletching) << name;
        EXPECT_EQ(helpVisibleFor("draw weight"), l.drawWeight) << name;
        // The basic-term test lower-cases the key.
        EXPECT_EQ(helpVisibleFor("Draw Weight"), l.drawWeight) << name;
        // A key without a term has nothing to show, so it stays hidden even at levels where help
        // is on.
        EXPECT_FALSE(helpVisibleFor("no such setting")) << name;
    }
    // No archer store registered at all reads as no archer.
    setHintArchers(nullptr);
    EXPECT_TRUE(showHints());
    EXPECT_TRUE(showHelp());
    EXPECT_TRUE(helpVisibleFor("draw weight"));
    EXPECT_FALSE(helpVisibleFor(""));
}

TEST(HelpLookup, TutorialForIsExact)
{
    ScopedHelpContent content;
    // Must hold before the next line dereferences the result.
    ASSERT_TRUE(tutorialFor(QStringLiteral("Sight tape")));
    EXPECT_EQ(tutorialFor(QStringLiteral("Sight tape"))->sections.size(), 2);
    EXPECT_FALSE(tutorialFor(QStringLiteral("sight tape")));
    EXPECT_FALSE(tutorialFor(QStringLiteral("Sight tape ")));
    EXPECT_FALSE(tutorialFor(QStringLiteral("Draw-cycle analysis")));
    EXPECT_TRUE(tutorialFor(QStringLiteral("Draw cycle")));
    EXPECT_FALSE(tutorialFor(QStringLiteral("Shot clock & counter")));
    // The key is optional, and having none is answered with no tutorial.
    EXPECT_FALSE(tutorialFor(std::nullopt));
    EXPECT_EQ(tutorialFor(QStringLiteral("Sight tape"))->sections[1].body, "Fixture: have these ready.\n- the speed\n- the sight radius");
    EXPECT_EQ(guideTitled("Anatomy of an arrow")->sections[0].diagram, GuideDiagram::arrow);
    EXPECT_FALSE(guideTitled("anatomy of an arrow"));
}

TEST(HelpTables, FixedTablesHoldTheirKeys)
{
    // This test installs no content: the sizes belong to tables held in the program, not to the
    // fixture files. An entry added to or removed from a table needs its number changed here too.
    EXPECT_EQ(termCategories().size(), 72);
    EXPECT_EQ(toolTerms().size(), 13);
    EXPECT_EQ(toolTermsFor("Sight tape")->size(), 47);
    EXPECT_FALSE(toolTermsFor("Shot tracker"));
    EXPECT_EQ(basicTerms().size(), 23);
    EXPECT_EQ(glossaryCategories().size(), 8);
    EXPECT_TRUE(isBasicTerm("GRAIN"));
    EXPECT_FALSE(isBasicTerm("fletching profile"));
}

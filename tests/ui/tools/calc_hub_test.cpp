/*
 * Checks the hub of the tools section: which tiles and notes the list shows to an archer, how the
 * Start here card is hidden and recoloured, and how a wide window shows a tool beside the list.
 * Most tests build a list or screen on the fixture's services and read it back through its tiles.
 * The first test makes its own services per case instead. What an archer sees is set up before the
 * list is built.
 */
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tools/ui/hub/tools_screen.h"
#include "features/tools/ui/tool_parts.h"
#include "help/ui/screens/glossary_screen.h"
#include "settings/theme_settings.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/navigation_stack.h"
#include "widgets/placeholder_page.h"

#include <QToolButton>

namespace {

// redNotes compares a tile's need with this whole text, so a change of wording in the program has
// to be made here too.
const QString needsBow = QStringLiteral("Needs a bow first -- add one under Profile > Gear");

class CalcHub : public CalcFixture
{
protected:
    QStringList titles(const ToolsList &list) const
    {
        QStringList out;
        for (ToolTile *tile : list.tiles())
            out << tile->title();
        return out;
    }
    // A tile counts only if it is marked missing and its need is exactly the bow text, so a tile
    // that lacks something else stays out.
    QStringList redNotes(const ToolsList &list) const
    {
        QStringList out;
        for (ToolTile *tile : list.tiles())
            if (tile->missing() && tile->need() == needsBow)
                out << tile->title();
        return out;
    }
};

} // namespace

TEST_F(CalcHub, WhatEachArcherSees)
{
    struct Case
    {
        const char *label;
        // With nullopt no archer is saved, which stands for a new install.
        std::optional<QString> experience;
        bool bow;
        bool startHere;
        bool more;
        int tiles;
        QStringList red;
    };
    // Serves twice: as the red list for an archer without a bow, and below as the titles that may
    // carry a need in that case.
    const QStringList bowTiles{"Kinetic energy", "Sight-mark log", "Tuning", "Bow odometer"};
    const std::vector<Case> cases{
        {"new install", std::nullopt, false, true, true, 16, {"Tuning", "Kinetic energy", "Sight-mark log", "Bow odometer"}},
        {"advanced with a bow", QStringLiteral("advanced"), true, false, false, 16, {}},
        {"advanced, no bow", QStringLiteral("advanced"), false, false, false, 16, bowTiles},
    };
    for (const Case &c : cases) {
        // New services for each case, so that an archer or bow saved in one can't change what the
        // next one sees.
        ProfileServices fresh;
        fresh.registry.add(std::make_unique<PageBuilders>());
        // Points the hints at this case's archers. The checks in the loop are EXPECT, which carry
        // on after a failure, so the pointer is put back at the end of the pass before these
        // services are destroyed.
        setHintArchers(&fresh.archers());
        if (c.experience) {
            ArcherProfile archer;
            archer.name = QStringLiteral("Robin");
            archer.experience = *c.experience;
            // The saved copy replaces the local one because setActive needs its id.
            archer = fresh.archers().save(archer);
            fresh.archers().setActive(*archer.id);
        }
        if (c.bow) {
            BowProfile bow;
            bow.name = QStringLiteral("Hunting bow");
            fresh.profiles().saveBow(bow);
        }
        // Built after the archer and bow are stored, so it starts from the case's final state.
        ToolsList list(fresh.registry);
        EXPECT_EQ(list.showsStartHere(), c.startHere) << c.label;
        EXPECT_EQ(list.showsMoreTools(), c.more) << c.label;
        EXPECT_EQ(list.tiles().size(), c.tiles) << c.label;
        QStringList red = redNotes(list);
        QStringList expected = c.red;
        // Both sides are sorted because only the set of titles matters: the first case starts with
        // Tuning, while bowTiles starts with Kinetic energy.
        red.sort();
        expected.sort();
        EXPECT_EQ(red, expected) << c.label;
        // Without an archer the tiles explain themselves in full sentences; the advanced cases get
        // the short subtitle and no general notes.
        if (!c.experience) {
            EXPECT_EQ(list.sectionTiles("Ballistics"),
                      (QStringList{"Sight tape", "Chronograph", "Spine selector", "Wind & weather"}));
            EXPECT_EQ(list.tile("Handicap")->subtitle(),
                      "Turns a score on any round into an Archery GB handicap, so scores on different rounds can be "
                      "compared.");
            EXPECT_EQ(list.tile("Wind & weather")->need(), "No setup needed; asks for your location");
        } else {
            for (ToolTile *tile : list.tiles()) {
                // Without a bow the four bow titles are passed over, since their need was compared
                // above; with a bow those tiles must have no need either.
                if (!bowTiles.contains(tile->title()) || c.bow) {
                    EXPECT_FALSE(tile->need()) << c.label << " " << tile->title().toStdString();
                }
            }
            EXPECT_EQ(list.tile("Handicap")->subtitle(), "Score to Archery GB handicap");
            EXPECT_TRUE(titles(list).contains("Level"));
        }
        setHintArchers(&services.archers());
    }
}

TEST_F(CalcHub, StartHereHidesForGood)
{
    {
        ToolsList list(services.registry);
        ASSERT_TRUE(list.showsStartHere());
        list.findChild<QToolButton *>(QStringLiteral("hideStartHere"))->click();
        EXPECT_FALSE(list.showsStartHere());
    }
    EXPECT_EQ(services.database->getSetting(QStringLiteral("start_here_hidden")), QStringLiteral("1"));
    // A second settings object loads from the same database, so the flag it reports was read from
    // storage and not kept in memory.
    ThemeSettings reread(*services.database);
    reread.load();
    EXPECT_TRUE(reread.startHereHidden());
}

// A theme switch that reaches the list only as a new palette (the system's light or dark)
// builds the tinted card again in the new colours.
TEST_F(CalcHub, StartHereCardFollowsAPaletteSwitch)
{
    ScopedAppTheme theme(false);
    ToolsList list(services.registry);
    list.resize(1000, 700);
    list.show();
    QApplication::processEvents();
    // Looks the card up by name at each call, because a palette switch replaces the card and a
    // kept pointer could be to the old one.
    const auto cardSheet = [&list] {
        QWidget *card = list.findChild<QWidget *>(QStringLiteral("startHere"));
        return card ? card->styleSheet() : QString();
    };
    const QString darkTint = tool_parts::primaryContainer(AppTheme::dark().palette()).name();
    // A lost card gives an empty sheet, which would pass the "does not contain" check below; this
    // stops the test first.
    ASSERT_FALSE(cardSheet().isEmpty());
    EXPECT_FALSE(cardSheet().contains(darkTint));
    theme.apply(true);
    QApplication::processEvents();
    EXPECT_TRUE(cardSheet().contains(darkTint)) << cardSheet().toStdString();
    // Switched back while another page is in front: shown again, the card is light.
    list.hide();
    theme.apply(false);
    QApplication::processEvents();
    list.show();
    QApplication::processEvents();
    EXPECT_FALSE(cardSheet().contains(darkTint)) << cardSheet().toStdString();
}

// Follows the depth of the pane beside the list: it starts at 1 with the sight tape, and a tapped
// tool goes on top of it.
TEST_F(CalcHub, WideWindowShowsToolsBesideTheList)
{
    addArcher(QStringLiteral("advanced"));
    NavigationStack stack(new ToolsScreen(services.registry));
    stack.resize(1200, 800);
    stack.show();
    QApplication::processEvents();
    auto *screen = static_cast<ToolsScreen *>(stack.root());
    ASSERT_TRUE(screen->isWide());
    NavigationStack *pane = screen->detailStack();
    ASSERT_EQ(pane->depth(), 1);
    EXPECT_TRUE(pane->top()->inherits("SightTapeScreen"));

    screen->list()->tile("Handicap")->tap();
    EXPECT_TRUE(pane->top()->inherits("HandicapScreen"));
    screen->list()->tile("Tuning")->tap();
    // Still 2 after Handicap and then Tuning: the second tool took the first one's place, so the
    // pop below lands on the sight tape and not on Handicap.
    EXPECT_EQ(pane->depth(), 2);
    auto *tuning = qobject_cast<PlaceholderPage *>(pane->top());
    ASSERT_NE(tuning, nullptr);
    pane->pop();
    EXPECT_TRUE(pane->top()->inherits("SightTapeScreen"));

    // Tiles whose bow is missing still open; the terms open on their second tab.
    screen->list()->tile("Bow odometer")->tap();
    EXPECT_EQ(pane->depth(), 2);
    screen->list()->findChild<QToolButton *>(QStringLiteral("toolsSearch"))->click();
    auto *glossary = qobject_cast<GlossaryScreen *>(pane->top());
    ASSERT_NE(glossary, nullptr);
    EXPECT_EQ(glossary->currentTab(), 1);
}

TEST_F(CalcHub, Screenshots)
{
    const auto shoot = [this](const QString &name, QSize size) {
        screenshots(name, [this] { return new ToolsScreen(services.registry); }, size);
    };
    // Taken before an archer is added, so this picture has the hints; the two after it show the
    // advanced list with a bow.
    shoot(QStringLiteral("hub_hints_narrow"), {420, 1400});
    addArcher(QStringLiteral("advanced"));
    addBow();
    shoot(QStringLiteral("hub_wide"), {1280, 800});
    shoot(QStringLiteral("hub_narrow"), {420, 1500});
}

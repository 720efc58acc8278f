// The walkthrough: when it shows, its pages and final button, the hero badges and
// the on-screen flag.

#include "features/onboarding/ui/page_slider.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "platform/accessibility_settings.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace {

// Runs the walkthrough on a real navigation stack over a plain home page, with setup data supplied
// by the tests. WalkthroughWorld holds the services and the stack; the tests open the screen
// through showIfPending() or show(), turn its pages and read the visible labels, the stack's depth
// and the settings. completeSetup() must come before addArrow(), which needs an active archer.
// Page changes and the checklist finish on later turns of the event loop, hence the waits before
// labels or pictures are checked.
struct WalkthroughWorld
{
    WalkthroughWorld()
    {
        services.registry.add(std::make_unique<PageBuilders>());
        home = new QWidget;
        root = std::make_unique<NavigationStack>(home);
        root->resize(1280, 800);
        root->show();
    }
    ~WalkthroughWorld()
    {
        // The stack goes first, then the event loop runs once while the services still exist, so
        // calls queued by the closing screens do not meet destroyed stores.
        root.reset();
        QApplication::processEvents();
    }
    // Null whenever the top page is something else, which is how the tests tell that the
    // walkthrough is not showing.
    WalkthroughScreen *shown() const { return qobject_cast<WalkthroughScreen *>(root->top()); }
    bool pageShows(const QString &text) const
    {
        // The text alone is not enough, as labels of hidden pages are children too. isVisibleTo()
        // asks whether the label would show if the stack does.
        for (QLabel *label : root->top()->findChildren<QLabel *>())
            if (label->text() == text && label->isVisibleTo(root.get()))
                return true;
        return false;
    }
    // An archer with a profile, a bow and an arrow, all chosen.
    void completeSetup(bool withArrow = true)
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archer.style = QStringLiteral("Compound");
        archer.location = QStringLiteral("Columbus, OH");
        const ArcherProfile saved = services.archers().save(archer);
        // Uses the id from the saved copy, because the local archer was never given one. The
        // archer must be active before active().value() below, which throws on an empty optional.
        services.archers().setActive(*saved.id);
        BowProfile bow;
        bow.name = QStringLiteral("Hunting rig");
        const BowProfile savedBow = services.profiles().saveBow(bow);
        // Reads the archer again and changes just the bow id, so the save keeps the name, style
        // and location already stored.
        ArcherProfile withBow = services.archers().active().value();
        withBow.activeBowId = savedBow.id;
        services.archers().save(withBow);
        // Leaving out the arrow makes the setup one item short, which the final button test needs.
        if (withArrow)
            addArrow();
    }
    void addArrow()
    {
        ArrowProfile arrow;
        arrow.name = QStringLiteral("Target 400");
        const ArrowProfile savedArrow = services.profiles().saveArrow(arrow);
        ArcherProfile withArrow = services.archers().active().value();
        withArrow.activeArrowId = savedArrow.id;
        services.archers().save(withArrow);
    }

    ProfileServices services;
    QWidget *home;
    std::unique_ptr<NavigationStack> root;
};

// Saves the stack in both themes and ends on the light one, so later checks do not depend on
// whether a picture was taken.
void snap(WalkthroughWorld &world, const QString &name)
{
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        QApplication::processEvents();
        world.root->grab().save(testArtifactDir() + QStringLiteral("/newcomer_walkthrough_") + name
                                + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }
    applyTheme(false);
}

} // namespace

TEST(NewcomerWalkthrough, ShowsOnceWhenPending)
{
    struct Case
    {
        std::optional<QString> pending;
        bool shows;
    };
    // Exactly "1" counts as pending; "yes" is treated like no request at all.
    const std::vector<Case> cases{
        {std::nullopt, false}, {QStringLiteral("0"), false}, {QStringLiteral("yes"), false}, {QStringLiteral("1"), true}};
    for (const Case &c : cases) {
        WalkthroughWorld world;
        if (c.pending)
            world.services.database->setSetting(QStringLiteral("walkthrough_pending"), *c.pending);
        WalkthroughScreen::showIfPending(world.home, world.services.registry);
        EXPECT_EQ(world.shown() != nullptr, c.shows) << c.pending.value_or(QStringLiteral("absent")).toStdString();
        // Showing uses up the request by storing "0". In the other cases the setting is left
        // untouched, and an absent one stays absent.
        EXPECT_EQ(world.services.database->getSetting(QStringLiteral("walkthrough_pending")),
                  c.shows ? std::optional<QString>(QStringLiteral("0")) : c.pending);
        if (!c.shows)
            continue;
        // A second call shows nothing more.
        WalkthroughScreen::showIfPending(world.home, world.services.registry);
        // Depth 2 is home plus one walkthrough; a second one would make it 3.
        EXPECT_EQ(world.root->depth(), 2);
    }

    // From the About card: whatever the setting holds, which stays.
    WalkthroughWorld world;
    world.services.database->setSetting(QStringLiteral("walkthrough_pending"), QStringLiteral("1"));
    ASSERT_NE(WalkthroughScreen::show(world.home, world.services.registry), nullptr);
    EXPECT_EQ(world.services.database->getSetting(QStringLiteral("walkthrough_pending")), QStringLiteral("1"));
}

TEST(NewcomerWalkthrough, PagesDotsAndTheFinalButton)
{
    WalkthroughWorld world;
    // Everything but the arrow, so the last page starts with its button off and a single save can
    // turn it on.
    world.completeSetup(false);
    WalkthroughScreen *walkthrough = WalkthroughScreen::show(world.home, world.services.registry);
    ASSERT_NE(walkthrough, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(world.pageShows(QStringLiteral("Welcome to Quivora")));
    EXPECT_EQ(walkthrough->skipButton()->text(), QStringLiteral("Skip"));
    snap(world, QStringLiteral("page0"));

    // page() moves on with each click, not when the slide has finished, so five clicks in a row
    // reach page 5 without waiting between them.
    for (int i = 0; i < 5; ++i)
        walkthrough->mainButton()->click();
    EXPECT_EQ(walkthrough->page(), 5);
    // Waits for the slide to settle, so that the label check and the picture see page 5 at rest.
    ASSERT_TRUE(waitUntil([&] { return !walkthrough->slider()->animating(); }));
    EXPECT_TRUE(world.pageShows(QStringLiteral("Stay in the loop")));
    snap(world, QStringLiteral("page5"));
    pressKey(walkthrough, Qt::Key_Left);
    EXPECT_EQ(walkthrough->page(), 4);
    pressKey(walkthrough, Qt::Key_Right);
    // Left went from 5 to 4, so two steps right end on 6, the last page.
    pressKey(walkthrough, Qt::Key_Right);
    EXPECT_EQ(walkthrough->page(), 6);
    ASSERT_TRUE(waitUntil([&] { return !walkthrough->slider()->animating(); }));
    walkthrough->_next(); // nothing past the last page
    EXPECT_EQ(walkthrough->page(), 6);

    // Seven dots, exactly one wide.
    ASSERT_TRUE(waitUntil([&] { return walkthrough->dots()->widths().count(22.0) == 1; }));
    EXPECT_EQ(walkthrough->dots()->widths().size(), 7);

    EXPECT_EQ(walkthrough->skipButton()->text(), QStringLiteral("Do this later"));
    EXPECT_EQ(walkthrough->mainButton()->text(), QStringLiteral("Finish the checklist to start tuning"));
    EXPECT_FALSE(walkthrough->mainButton()->isEnabled());
    EXPECT_TRUE(world.pageShows(QStringLiteral("Let's get you set up")));
    snap(world, QStringLiteral("page6_incomplete"));

    // The last item added while on page 6: the button turns on there.
    world.addArrow();
    // Nothing is clicked or turned here: the button has to follow the stores while its page is
    // already open.
    ASSERT_TRUE(waitUntil([&] { return walkthrough->mainButton()->isEnabled(); }));
    EXPECT_EQ(walkthrough->mainButton()->text(), QStringLiteral("Start tuning my bow"));
    // The checklist redraws on a queued call after the store changes.
    EXPECT_TRUE(waitUntil([&] { return world.pageShows(QStringLiteral("You're all set")); }));
    EXPECT_EQ(walkthrough->page(), 6);
    snap(world, QStringLiteral("page6_complete"));

    // It closes and opens the tuning hub of the chosen bow.
    qint64 opened = -1;
    // Replaces the builder just before the click to catch the bow id it is given. If opened is
    // still -1 afterwards, the screen was not built or was built without a bow.
    world.services.registry.get<PageBuilders>().tuningScreen = [&opened](std::optional<qint64> bowId) {
        opened = bowId.value_or(-1);
        return new QWidget;
    };
    walkthrough->mainButton()->click();
    EXPECT_EQ(opened, world.services.archers().active()->activeBowId.value());
    // Home plus the tuning page. It would be 3 if the walkthrough had stayed underneath.
    EXPECT_EQ(world.root->depth(), 2);
    EXPECT_EQ(world.shown(), nullptr);
}

TEST(NewcomerWalkthrough, CompleteFromTheStartAndSkipClosesOnly)
{
    WalkthroughWorld world;
    world.completeSetup();
    WalkthroughScreen *walkthrough = WalkthroughScreen::show(world.home, world.services.registry);
    // Jumps to the last page directly; with the setup complete beforehand the button must be on
    // without any store change.
    walkthrough->goTo(6);
    EXPECT_TRUE(walkthrough->mainButton()->isEnabled());
    EXPECT_EQ(walkthrough->mainButton()->text(), QStringLiteral("Start tuning my bow"));
    walkthrough->skipButton()->click();
    EXPECT_EQ(world.root->depth(), 1);
}

TEST(NewcomerWalkthrough, OnScreenFlagAndReducedMotion)
{
    WalkthroughWorld world;
    // Set before the walkthrough is made, so its badges are still from the start.
    AccessibilitySettings::instance().setReducedMotion(true);
    WalkthroughScreen *walkthrough = WalkthroughScreen::show(world.home, world.services.registry);
    // show() returns before the flag rises, so code that reads it in the same turn still sees
    // false.
    EXPECT_FALSE(WalkthroughScreen::onScreen().value()); // after the first frame
    ASSERT_TRUE(waitUntil([] { return WalkthroughScreen::onScreen().value(); }));
    walkthrough->goTo(1);
    ASSERT_TRUE(waitUntil([&] { return !walkthrough->slider()->animating(); }));
    const QList<HeroBadge *> heroes = walkthrough->findChildren<HeroBadge *>();
    ASSERT_FALSE(heroes.isEmpty());
    // Covers the badges of hidden pages too, since none may move under reduced motion.
    for (HeroBadge *hero : heroes)
        EXPECT_FALSE(hero->moving());
    // Switched back on: the shown page's badge bobs again.
    AccessibilitySettings::instance().setReducedMotion(false);
    // Looks the badges up again at each poll and needs just one that is both visible and moving;
    // those on hidden pages do not count.
    EXPECT_TRUE(waitUntil([&] {
        for (HeroBadge *hero : walkthrough->findChildren<HeroBadge *>())
            if (hero->isVisible() && hero->moving())
                return true;
        return false;
    }));

    walkthrough->skipButton()->click();
    EXPECT_TRUE(WalkthroughScreen::onScreen().value()); // until the frame after removal
    // The flag is static and outlives this walkthrough, so waiting for it to fall also leaves it
    // down for whatever runs next.
    ASSERT_TRUE(waitUntil([] { return !WalkthroughScreen::onScreen().value(); }));
}

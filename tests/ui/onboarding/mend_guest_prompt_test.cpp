// The guest's one-time question follows the first change of their data wherever it
// was made: under the walkthrough pushed over the shell, or while the window was
// away.

#include "features/onboarding/guest_mode.h"
#include "features/onboarding/ui/guest_banner.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A guest's shell: the banner first in the column, on the root navigation stack.
struct GuestShell
{
    // The account, the guest mode and the page builders are registered before the banner is built
    // from the same registry. The root is sized but not shown, so that each test decides when the
    // window appears.
    GuestShell()
    {
        services.withAccount();
        services.withGuestMode();
        services.registry.add(std::make_unique<PageBuilders>());
        guest().watch({&services.profiles()});
        guest().start();
        shell = new QWidget;
        auto *column = new QVBoxLayout(shell);
        banner = new GuestBanner(services.registry);
        column->addWidget(banner);
        column->addStretch();
        root = std::make_unique<NavigationStack>(shell);
        root->resize(1100, 760);
    }
    ~GuestShell()
    {
        // The widgets are taken down here, and their remaining events run, while the services they
        // use still exist.
        root.reset();
        QApplication::processEvents();
    }
    GuestMode &guest() { return services.registry.get<GuestMode>(); }
    // Saves through the same profiles object that guest mode watches, which makes it count as a
    // change of the guest's data.
    void addBow(const QString &name)
    {
        BowProfile bow;
        bow.name = name;
        services.profiles().saveBow(bow);
    }
    // There may be no question yet, so the pointer is tested before its visibility.
    bool asked() const { return banner->question() && banner->question()->isVisible(); }
    // Finds a button by its exact text, or returns null. It may be called only once asked() is
    // true, since it uses the question without testing it.
    QPushButton *action(const QString &text) const
    {
        for (QPushButton *button : banner->question()->findChildren<QPushButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Declared first and so destroyed last, after the navigation stack.
    ProfileServices services;
    QWidget *shell = nullptr;
    GuestBanner *banner = nullptr;
    std::unique_ptr<NavigationStack> root;
};

void snapQuestion(GuestShell &world)
{
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        QApplication::processEvents();
        world.banner->question()->grab().save(testArtifactDir() + QStringLiteral("/mend_guest_prompt_")
                                              + (dark ? QStringLiteral("dark.png") : QStringLiteral("light.png")));
    }
    // The theme applies to the whole program, so it is put back to light for whatever runs next.
    applyTheme(false);
}

} // namespace

TEST(MendGuestPrompt, TheFirstGearOnTheWalkthroughsSetupPageIsAskedAbout)
{
    GuestShell world;
    world.root->show();
    QApplication::processEvents();
    WalkthroughScreen *walkthrough = WalkthroughScreen::show(world.shell, world.services.registry);
    ASSERT_NE(walkthrough, nullptr);
    walkthrough->goTo(WalkthroughScreen::pageCount - 1);
    QApplication::processEvents();
    // Makes sure that the walkthrough really covers the banner; otherwise the test would not show
    // that the question appears without it.
    ASSERT_FALSE(world.banner->isVisible());

    world.addBow(QStringLiteral("First bow"));
    ASSERT_TRUE(waitUntil([&] { return world.asked(); }));
    // The question leaves the stack alone: the walkthrough is still the top page beneath it.
    EXPECT_EQ(world.root->top(), walkthrough);
    EXPECT_EQ(world.services.funnel.count(QStringLiteral("guest_prompt_shown")), 1);
    snapQuestion(world);

    // "Create account" opens the account page over the walkthrough.
    QPushButton *create = world.action(QStringLiteral("Create account"));
    ASSERT_NE(create, nullptr);
    create->click();
    ASSERT_TRUE(waitUntil([&] { return world.root->top()->objectName() == QStringLiteral("AccountPage"); }));
    // The shell, the walkthrough and the account page.
    EXPECT_EQ(world.root->depth(), 3);

    // Asked once: a later change asks nothing more.
    world.addBow(QStringLiteral("Second bow"));
    // Two rounds, so that a question queued during the first would have appeared before the count
    // is read.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(world.services.funnel.count(QStringLiteral("guest_prompt_shown")), 1);
}

TEST(MendGuestPrompt, AChangeWhileTheWindowIsAwayIsAskedAboutOnceItShows)
{
    struct Case
    {
        const char *name;
        bool laterChange; // another change is made before the window shows
    };
    for (const Case &c : {Case{"one change", false}, Case{"two changes", true}}) {
        SCOPED_TRACE(c.name);
        // A new shell for each case, so that the answer stored by one does not silence the next.
        GuestShell world;
        world.addBow(QStringLiteral("First bow"));
        QApplication::processEvents();
        QApplication::processEvents();
        // The window has not been shown yet, so the question is held back but stays due.
        EXPECT_FALSE(world.asked());
        EXPECT_TRUE(world.guest().promptDue());
        if (c.laterChange)
            world.addBow(QStringLiteral("Second bow"));

        world.root->show();
        ASSERT_TRUE(waitUntil([&] { return world.asked(); }));
        EXPECT_FALSE(world.guest().promptDue());
        // The mark is stored in the database as well as cleared in memory.
        EXPECT_EQ(world.services.database->getSetting(QStringLiteral("guest_prompted")), QStringLiteral("1"));
        QPushButton *notNow = world.action(QStringLiteral("Not now"));
        ASSERT_NE(notNow, nullptr);
        notNow->click();
        QApplication::processEvents();
        // Declining opens no page: only the shell is on the stack, with its banner still showing.
        EXPECT_EQ(world.root->depth(), 1);
        EXPECT_TRUE(world.banner->isVisible());
    }
}

/*
 * Checks which page the application opens on, together with the splash, the lock, the pause and
 * resume hooks and the start-up failure window. For the home page, HomeServices loads the stores
 * from a database into a registry, appInputsFromServices turns that registry into inputs, and a
 * MainWindow is built over both. The splash, lock and lifecycle tests skip the stores and fill
 * QuivoraAppInputs by hand. Database changes made between two windows count because a new
 * HomeServices loads the stores afresh.
 */
#include "app/app_inputs.h"
#include "app/brand_splash.h"
#include "app/main_window.h"
#include "app/placeholder_pages.h"
#include "app/quivora_app.h"
#include "app/startup_failure_window.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/onboarding/guest_mode.h"
#include "settings/app_lock_settings.h"
#include "support/error_log.h"
#include "support/service_registry.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace {

// The stores the home choice reads, over `database`, as start-up registers them.
struct HomeServices
{
    explicit HomeServices(AppDatabase &database)
    {
        // The database stays with the caller, so it must outlive this object.
        registry.addExternal(database);
        // Archers are added and loaded first because the profile repository is built on a
        // reference to them.
        auto &archers = registry.add(std::make_unique<ArcherRepository>(database));
        archers.load();
        registry.add(std::make_unique<ProfileRepository>(database, archers)).load();
        registry.add(std::make_unique<AppLockSettings>(database)).load();
        // Guest mode is loaded from the database here, so a "guest_mode" setting has to be written
        // before this object is built.
        registry.add(GuestMode::load(database, nullptr));
    }
    ServiceRegistry registry;
};

// Writes the row straight through the SQL connection, past ArcherRepository, so call it before
// building the HomeServices that should see the archer. The timestamps of 1 are fillers that no
// test here compares.
void addArcher(AppDatabase &database)
{
    SqlConnection &db = database.db();
    db.insert(QStringLiteral("archers"), {{QStringLiteral("uuid"), AppDatabase::newUuid()},
                                          {QStringLiteral("name"), QStringLiteral("Robin")},
                                          {QStringLiteral("created_at"), 1},
                                          {QStringLiteral("updated_at"), 1}});
}

// Opens the main window over `database` as start-up does, for both themes, and
// saves what it shows. Returns the home page chosen.
HomePage showAndCapture(AppDatabase &database, const QString &name)
{
    // Empty until the first theme has run; the second pass then has to choose the same page. The
    // loop has two fixed passes, so a value is set by the time it is dereferenced at the end.
    std::optional<HomePage> chosen;
    for (const bool dark : {false, true}) {
        // Declared before the window so that it is destroyed after it: the window is built on a
        // reference to this registry.
        HomeServices services(database);
        QuivoraAppInputs inputs = appInputsFromServices(services.registry);
        // Keeps the splash from holding up the test. The wait below is still needed, or the
        // picture could catch the splash instead of the home page.
        inputs.splashMs = 0;
        MainWindow window(services.registry, std::move(inputs));
        window.setPalette(themePalette(dark));
        window.resize(1200, 760);
        window.show();
        EXPECT_TRUE(waitUntil([&] { return window.app()->splash()->isGone(); }));
        const HomePage home = window.app()->home();
        EXPECT_TRUE(!chosen || *chosen == home);
        chosen = home;
        window.grab().save(testArtifactDir() + QStringLiteral("/") + name
                           + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }
    return *chosen;
}

TEST(HomeChoice, RulesOfTheHomePage)
{
    struct Case
    {
        bool archer, signedIn, guest;
        HomePage expected;
    };
    // The archer is decided first. Once there is one, a sign-in or guest mode is enough by itself
    // for the shell, and with neither the choice stays onboarding.
    const std::vector<Case> cases = {
        {false, true, true, HomePage::Onboarding}, // no archer: onboarding even when signed in
        {true, false, false, HomePage::Onboarding},
        {true, false, true, HomePage::Shell},
        {true, true, false, HomePage::Shell},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseHome(c.archer, c.signedIn, c.guest), c.expected)
            << c.archer << c.signedIn << c.guest;
}

TEST(HomeChoice, EmptyDataShowsOnboardingAndAGuestArcherTheShellOnHome)
{
    // One database passes through three states, each built on the one before: empty, then with an
    // archer, then with guest mode as well. The order of the steps is part of the test.
    TempDataDir dir;
    auto database = AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")));
    EXPECT_EQ(showAndCapture(*database, QStringLiteral("home_empty_onboarding")), HomePage::Onboarding);

    addArcher(*database);
    EXPECT_EQ(showAndCapture(*database, QStringLiteral("home_archer_no_guest")), HomePage::Onboarding);

    database->setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
    EXPECT_EQ(showAndCapture(*database, QStringLiteral("home_guest_shell")), HomePage::Shell);

    HomeServices services(*database);
    MainWindow window(services.registry, appInputsFromServices(services.registry));
    // Ties the application to the stores so that a later change reaches the open window.
    // showAndCapture does without it because its data stays the same while a window lives.
    watchHomeInputs(services.registry, *window.app());
    ASSERT_NE(window.app()->shell(), nullptr);
    EXPECT_EQ(window.app()->shell()->currentIndex(), AppShell::Home);
    EXPECT_TRUE(window.app()->lock()->isUnlocked());

    // The home page follows the archer store without bringing the splash back.
    services.registry.get<ArcherRepository>().remove(services.registry.get<ArcherRepository>().archers()[0].id.value());
    // There is no wait before this check, so the page has to change as part of the removal itself.
    EXPECT_EQ(window.app()->home(), HomePage::Onboarding);
}

TEST(HomeChoice, SplashShowsBrandColoursThenFades)
{
    QuivoraAppInputs inputs;
    inputs.splashMs = 400; // long enough that a loaded machine still grabs the splash itself
    for (const bool dark : {false, true}) {
        QuivoraApp app(inputs);
        app.setPalette(themePalette(dark));
        app.resize(900, 700);
        app.show();
        EXPECT_TRUE(app.splash()->isSplashVisible());
        const QImage shot = app.grab().toImage();
        // The point (5, 5) lies in the corner, away from the mark, where the splash is bare
        // background. The same point must have another colour once the splash is gone.
        EXPECT_EQ(shot.pixelColor(5, 5), BrandSplash::background(dark));
        shot.save(testArtifactDir() + (dark ? QStringLiteral("/splash_dark.png") : QStringLiteral("/splash_light.png")));
        ASSERT_TRUE(waitUntil([&] { return app.splash()->isGone(); }));
        EXPECT_NE(app.grab().toImage().pixelColor(5, 5), BrandSplash::background(dark));
    }
}

TEST(HomeChoice, LockedAppShowsTheLockUntilTheDeviceSaysYes)
{
    int asked = 0;
    QuivoraAppInputs inputs;
    inputs.splashMs = 0;
    inputs.lock.enabled = [] { return true; };
    inputs.lock.deviceAuthAvailable = [] { return true; };
    // Answers by turn: the first call throws, the second returns false because asked is 2, and the
    // third returns true.
    inputs.lock.authenticate = [&](const QString &reason) {
        EXPECT_EQ(reason, QStringLiteral("Unlock Quivora"));
        if (++asked == 1)
            throw std::runtime_error("device busy");
        return asked == 3;
    };
    QuivoraApp app(inputs);
    EXPECT_FALSE(app.lock()->isUnlocked());
    // Building the application already made the first attempt. Its exception ends up in the error
    // log and leaves the lock shut instead of escaping the constructor.
    EXPECT_TRUE(ErrorLog::instance().lines().back().endsWith(QStringLiteral("App lock: device busy")));
    app.lock()->attemptUnlock(); // refused
    EXPECT_FALSE(app.lock()->isUnlocked());
    app.lock()->attemptUnlock();
    EXPECT_TRUE(app.lock()->isUnlocked());

    // Without any device authentication the lock opens by itself.
    inputs.lock.deviceAuthAvailable = [] { return false; };
    // The lock is still enabled here. Had it asked the device a fourth time, the answer would have
    // been false, so being unlocked shows that it opened without asking.
    EXPECT_TRUE(QuivoraApp(inputs).lock()->isUnlocked());
}

TEST(HomeChoice, PauseAndResumeRunTheirHooksOncePerChange)
{
    QStringList calls;
    QuivoraAppInputs inputs;
    // The two resume hooks must run in list order, which the joined string at the end checks.
    inputs.lifecycle.onResume = {[&] { calls << QStringLiteral("sync"); }, [&] { calls << QStringLiteral("flush log"); }};
    inputs.lifecycle.onPause = {[&] { calls << QStringLiteral("flush inputs"); }};
    // The program is active once a window of it is: make that so here rather than count on
    // the state an earlier test's window left behind.
    QWidget front;
    front.show();
    front.activateWindow();
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    QuivoraApp app(inputs);
    // The application starts out as resumed, so this first pause is a change and runs its hook.
    // The second pause and the second resume change nothing and must add no entry.
    app.pause();
    app.pause();
    app.resume();
    app.resume();
    app.pause();
    EXPECT_EQ(calls.join(QLatin1Char(',')), QStringLiteral("flush inputs,sync,flush log,flush inputs"));
}

TEST(StartupFailure, ShowsTheSentenceAndTheLastLoggedLine)
{
    // Recorded before the window is built, since the window is expected to show the last line of
    // the log. The check uses endsWith because a logged line may carry more text in front.
    ErrorLog::record(QStringLiteral("Uncaught error"), QStringLiteral("database is locked"));
    StartupFailureWindow window;
    EXPECT_TRUE(window.detail().endsWith(QStringLiteral("Uncaught error: database is locked")));
    window.grab().save(testArtifactDir() + QStringLiteral("/startup_failure.png"));
}

} // namespace

#pragma once
// The program as it starts for a user: the whole start-up over a fresh data folder,
// the main window with its shell, and the stores in the registry.

#include "app/app_services.h"
#include "app/main_window.h"
#include "common/test_support.h"
#include "features/profiles/profile_links.h"

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class AppShell;
class SecureStorage;
struct ShootRound;

class RunningProgram
{
public:
    struct Setup
    {
        // Runs on the database before start-up (rows the program finds on its first run).
        std::function<void(AppDatabase &)> seed = {};
        // The keyring start-up uses; none: the program's own choice.
        std::function<std::unique_ptr<SecureStorage>()> keyring = {};
        // A data folder kept from an earlier run (a restart); none: a fresh one.
        QString dataDir = {};
        // Runs after start-up, before the window opens (stand-ins for the system's services).
        std::function<void(ServiceRegistry &)> afterStart = {};
        // Runs before start-up on the services it fills (the system's devices replaced).
        std::function<void(AppServices &)> beforeStart = {};
    };

    RunningProgram();
    explicit RunningProgram(Setup setup);
    ~RunningProgram();
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    MainWindow &window() { return *_window; }
    AppShell *shell() const;
    ServiceRegistry &registry() { return _services->registry; }
    AppServices &services() { return *_services; }
    QString dataDir() const { return _dataDir; }

    // Closes the window and stops every service, as quitting does; the data folder stays.
    void quit();

    // Waits until the window rests as the user would look at it: no events refresh under
    // way (its end rebuilds Home), no animation running in it (a banner sliding in), and
    // two turns of the event loop in a row that move or resize none of its widgets.
    // False when it did not come to rest (a limit for a hang, not a wait for time).
    bool settle();

private:
    std::unique_ptr<TempDataDir> _ownData;
    QString _dataDir;
    std::optional<QByteArray> _previousDataHome;
    std::optional<QByteArray> _previousConfigHome;
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<MainWindow> _window;
};

// Seeds a guest archer "Robin" (recurve), so the program opens on its shell.
void seedGuestArcher(AppDatabase &database);

// Saves a bow and an arrow and starts a round for Robin, so that the walks' pages show
// rows of each; the round started.
ShootRound seedWalkGear(ServiceRegistry &registry);

// The account gate's host check answers "online" at once.
class OnlineLookup final : public HostLookup
{
public:
    void lookup(const QString &, std::function<void(bool)> done) override { done(true); }
};

// The first visible widget of type T under `root` now; none when none shows.
template<class T>
T *showingNow(QWidget *root)
{
    for (T *w : root->findChildren<T *>())
        if (w->isVisible())
            return w;
    return nullptr;
}

// The first visible widget of type T under `root`, once one shows; none when none does.
// To wait for one to go, wait on showingNow: this one waits its whole limit for none.
template<class T>
T *shown(QWidget *root)
{
    T *found = nullptr;
    waitUntil([&] { return (found = showingNow<T>(root)) != nullptr; });
    return found;
}

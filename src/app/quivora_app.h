#pragma once

#include "app/app_lock.h"
#include "app/app_shell.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class BrandSplash;
class CelebrationHost;
class CelebrationService;
class NavigationStack;

// The three facts the home choice reads. Start-up fills them from the archer
// store, the sign-in state and guest mode.
struct HomeChoiceInputs
{
    std::function<bool()> archerExists;
    std::function<bool()> signedIn;
    std::function<bool()> guestModeActive;
};

enum class HomePage { Onboarding, Shell };

// No archer, or nobody signed in outside guest mode: the onboarding gate; else the shell.
HomePage chooseHome(bool archerExists, bool signedIn, bool guestModeActive);

// What runs when the program is paused (window deactivated, quitting) and resumed
// (window activated), in order.
struct LifecycleHooks
{
    std::vector<std::function<void()>> onResume;
    std::vector<std::function<void()>> onPause;
};

struct QuivoraAppInputs
{
    HomeChoiceInputs home;
    AppLockInputs lock;
    LifecycleHooks lifecycle;
    // Pages that their own screens provide; placeholders until then.
    std::function<QWidget *()> onboardingPage;
    AppShell::RootBuilders sectionRoots;
    // Whether the computer has no network connection (the shell's offline banner).
    std::function<bool()> offline;
    int splashMs = 3200;
    // Shown over the whole root navigation stack when set.
    CelebrationService *celebrations = nullptr;
    // Builds and stores the nudge snapshot: after the first frame, on every pause and resume.
    std::function<void()> refreshNudges;
    // The pages a tapped nudge opens, by payload ("nudge:practice" ...); placeholders
    // for those not given.
    std::map<QString, std::function<QWidget *()>> nudgePages;
    // The strip above the shell's sections (guest mode's banner); none when not given.
    std::function<QWidget *()> shellBanner;
    // Runs once, after the first frame of the first shell shown (the walkthrough).
    std::function<void(QWidget *shell)> afterFirstShell;
};

// The root component: the root navigation stack, whose first page is the app
// lock over the brand splash over the chosen home page.
class QuivoraApp : public QWidget
{
    Q_OBJECT
public:
    explicit QuivoraApp(QuivoraAppInputs inputs, QWidget *parent = nullptr);
    ~QuivoraApp() override;

    // Evaluates the home choice again; start-up connects the watched stores here.
    void refreshHome();
    // Shows or hides the shell's offline banner from the `offline` input.
    void refreshOffline();
    HomePage home() const { return _home; }
    // The shell while it is the home page.
    AppShell *shell() const { return _shell; }
    NavigationStack *rootStack() const { return _root; }
    BrandSplash *splash() const { return _splash; }
    AppLock *lock() const { return _lock; }
    CelebrationHost *celebrationHost() const { return _celebrationHost; }

    // Opens the page of a tapped nudge payload; false for a payload with no page.
    bool routeNudge(const QString &payload);

    // Pushes a full page above the home page (nudge targets and the like).
    void pushPage(QWidget *page);

    void pause();
    void resume();

signals:
    // The program came back to the foreground (after the resume hooks ran).
    void resumed();

protected:
    // Escape, Alt+Left and the mouse's back button close the page or dialog above
    // the home page; the shell's own keys work below it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onApplicationState(Qt::ApplicationState state);
    void onNudgeTapped();

    QuivoraAppInputs _inputs;
    NavigationStack *_root;
    AppLock *_lock;
    BrandSplash *_splash;
    QPointer<AppShell> _shell;
    CelebrationHost *_celebrationHost = nullptr;
    HomePage _home = HomePage::Onboarding;
    bool _homeChosen = false;
    bool _shellShown = false;
    bool _active = false;
};

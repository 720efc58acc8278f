/*
 * Nests the root layers, chooses the home page and passes application events on to them. The
 * splash holds the home page, the lock wraps the splash, and the navigation stack starts with the
 * lock, so a change of home swaps only the splash's child. Back input and tapped nudges act on the
 * stack above it. One active flag pairs the pause and resume hooks.
 */
#include "app/quivora_app.h"

#include "app/back_keys.h"
#include "app/brand_splash.h"
#include "app/placeholder_pages.h"
#include "celebration/ui/celebration_overlay.h"
#include "notifications/nudge_service.h"
#include "widgets/navigation_stack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A fact whose function was not given counts as false, so with no inputs at all the home choice is
// onboarding.
bool ask(const std::function<bool()> &fact)
{
    return fact && fact();
}

void runAll(const std::vector<std::function<void()>> &hooks)
{
    for (const auto &hook : hooks)
        hook();
}

} // namespace

HomePage chooseHome(bool archerExists, bool signedIn, bool guestModeActive)
{
    if (!archerExists)
        return HomePage::Onboarding;
    if (!signedIn && !guestModeActive)
        return HomePage::Onboarding;
    return HomePage::Shell;
}

// The splash time is read from the member because the parameter has been moved from; _inputs is
// declared before _splash and so is initialised first.
QuivoraApp::QuivoraApp(QuivoraAppInputs inputs, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs)), _splash(new BrandSplash(_inputs.splashMs))
{
    setWindowTitle(QStringLiteral("Quivora"));
    _lock = new AppLock(_inputs.lock, _splash);
    _root = new NavigationStack(_lock, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (_inputs.celebrations) {
        _celebrationHost = new CelebrationHost(_root, *_inputs.celebrations);
        layout->addWidget(_celebrationHost);
    } else {
        layout->addWidget(_root);
    }
    // Needs the splash, which receives the chosen page.
    refreshHome();
    if (_inputs.refreshNudges) {
        // Appended after the hooks the caller gave, so the nudges are refreshed last and see what
        // those hooks changed.
        _inputs.lifecycle.onResume.push_back(_inputs.refreshNudges);
        _inputs.lifecycle.onPause.push_back(_inputs.refreshNudges);
        // After the first frame.
        QTimer::singleShot(0, this, [this] { _inputs.refreshNudges(); });
    }
    connect(&NudgeService::instance(), &NudgeService::tappedChanged, this, &QuivoraApp::onNudgeTapped);

    // Taken from the real state: a program that starts active does not run the resume hooks for
    // it, while one that starts inactive runs them on its first activation.
    _active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &QuivoraApp::onApplicationState);
    // Quitting while active still runs the pause hooks; if the window was deactivated before,
    // pause() returns early and they do not run twice.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuivoraApp::pause);
    qApp->installEventFilter(this);
}

QuivoraApp::~QuivoraApp()
{
    qApp->removeEventFilter(this);
}

void QuivoraApp::refreshHome()
{
    const HomePage chosen =
        chooseHome(ask(_inputs.home.archerExists), ask(_inputs.home.signedIn), ask(_inputs.home.guestModeActive));
    // An unchanged choice keeps the current page and its state. _homeChosen lets the first call
    // through, since _home already starts as Onboarding and would otherwise match without a page
    // having been built.
    if (_homeChosen && chosen == _home)
        return;
    _homeChosen = true;
    _home = chosen;
    if (chosen == HomePage::Shell) {
        auto *shell = new AppShell(_inputs.sectionRoots);
        if (_inputs.shellBanner)
            shell->setTopBanner(_inputs.shellBanner());
        _shell = shell;
        _splash->setChild(shell);
        // A new shell knows nothing of the connection yet, so the banner is set again for each
        // one.
        refreshOffline();
        if (!_shellShown && _inputs.afterFirstShell) {
            _shellShown = true;
            QPointer<AppShell> shown(shell);
            QTimer::singleShot(0, shell, [this, shown] {
                if (shown)
                    _inputs.afterFirstShell(shown);
            });
        }
    } else {
        // Cleared before the old shell is replaced, so shell() and refreshOffline() no longer
        // reach it.
        _shell = nullptr;
        _splash->setChild(_inputs.onboardingPage ? _inputs.onboardingPage() : makeOnboardingPlaceholder());
    }
}

void QuivoraApp::refreshOffline()
{
    if (_shell && _inputs.offline)
        _shell->setOffline(_inputs.offline());
}

void QuivoraApp::pushPage(QWidget *page)
{
    _root->push(page);
}

bool QuivoraApp::eventFilter(QObject *watched, QEvent *event)
{
    bool back = false;
    if (event->type() == QEvent::KeyPress) {
        const auto &key = *static_cast<QKeyEvent *>(event);
        // Text fields keep Escape and Alt+Left for their own editing.
        back = !key.isAutoRepeat() && isBackKey(key) && !focusInEditableText();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        back = static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
    }
    // A celebration covering the window takes every key itself.
    if (_celebrationHost && _celebrationHost->overlay())
        return false;
    // Qt also sends input to the QWindow, which is not a widget, so the type check comes before
    // the cast and keeps one press from popping twice. Nothing is popped when the stack has only
    // its first page, a modal layer is open, or the event belongs to another window.
    if (!back || !watched->isWidgetType() || !_root->canPop() || modalLayerOpen() || !isVisible()
        || static_cast<QWidget *>(watched)->window() != window())
        return false;
    // The event is consumed here, so the widget under it does not act on the same press or click.
    _root->requestPop();
    return true;
}

bool QuivoraApp::routeNudge(const QString &payload)
{
    static const std::map<QString, std::pair<const char *, const char *>> placeholders{
        {QStringLiteral("nudge:practice"), {"Practice", "Practice programs, drills and the shot timer."}},
        {QStringLiteral("nudge:tuning"), {"Bow tuning", "Guided tuning workflows for your bows."}},
        {QStringLiteral("nudge:progress"), {"Achievements", "Your achievements and streaks."}},
    };
    QWidget *page = nullptr;
    const auto given = _inputs.nudgePages.find(payload);
    // A given builder wins over the placeholder. An empty one falls through to it, but a builder
    // that returns null ends in false with no placeholder.
    if (given != _inputs.nudgePages.end() && given->second) {
        page = given->second();
    } else if (const auto stand = placeholders.find(payload); stand != placeholders.end()) {
        page = new PlaceholderPage(QString::fromUtf8(stand->second.first), QString::fromUtf8(stand->second.second));
    }
    if (!page)
        return false;
    pushPage(page);
    return true;
}

void QuivoraApp::onNudgeTapped()
{
    const std::optional<QString> payload = NudgeService::instance().tapped();
    if (!payload)
        return;
    // The payload was copied above and is cleared before the page opens, so the same tap is not
    // routed again.
    NudgeService::instance().clearTapped();
    routeNudge(*payload);
}

void QuivoraApp::onApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        resume();
    else if (state == Qt::ApplicationInactive || state == Qt::ApplicationSuspended
             || state == Qt::ApplicationHidden)
        pause();
}

void QuivoraApp::resume()
{
    // Repeated states are ignored: going from inactive to suspended runs the pause hooks once, and
    // the resume hooks run only after a pause or an inactive start.
    if (_active)
        return;
    _active = true;
    runAll(_inputs.lifecycle.onResume);
    emit resumed();
}

void QuivoraApp::pause()
{
    if (!_active)
        return;
    _active = false;
    runAll(_inputs.lifecycle.onPause);
}

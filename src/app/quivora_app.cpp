#include "app/quivora_app.h"

#include "app/back_keys.h"
#include "app/brand_splash.h"
#include "app/placeholder_pages.h"
#include "widgets/navigation_stack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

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

QuivoraApp::QuivoraApp(QuivoraAppInputs inputs, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs)), _splash(new BrandSplash(_inputs.splashMs))
{
    setWindowTitle(QStringLiteral("Quivora"));
    _lock = new AppLock(_inputs.lock, _splash);
    _root = new NavigationStack(_lock, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_root);
    refreshHome();

    _active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &QuivoraApp::onApplicationState);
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
    if (_homeChosen && chosen == _home)
        return;
    _homeChosen = true;
    _home = chosen;
    if (chosen == HomePage::Shell) {
        auto *shell = new AppShell(_inputs.sectionRoots);
        _shell = shell;
        _splash->setChild(shell);
        refreshOffline();
    } else {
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
    if (!back || !watched->isWidgetType() || !_root->canPop() || modalLayerOpen() || !isVisible()
        || static_cast<QWidget *>(watched)->window() != window())
        return false;
    _root->pop();
    return true;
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

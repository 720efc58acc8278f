/*
 * Starts the whole program inside a test over a data folder of the test's choosing, and takes it
 * down again. The constructor points the XDG variables at that folder, runs the setup's hooks
 * around start-up, opens the window and waits for the splash to go. settle() then polls the window
 * between a test's steps. The destructor quits first and puts the variables back after. Of the two
 * seed functions, one writes to the bare database before start-up, the other through the
 * repositories of a registry.
 */
#include "ui/first_contact/running_program.h"

#include "app/app_inputs.h"
#include "app/brand_splash.h"
#include "app/startup.h"
#include "data/app_database.h"
#include "data/event_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "platform/secure_storage.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>

namespace {

// An unset variable gives nullopt and one set to nothing gives an empty array, so restoreVariable
// can put back either state exactly.
std::optional<QByteArray> variable(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
}

void restoreVariable(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// Where every shown widget of `window` sits, in order.
QList<std::pair<const QWidget *, QRect>> placesOf(const QWidget *window)
{
    QList<std::pair<const QWidget *, QRect>> places;
    // isVisible() is false under a hidden ancestor too, so pages that are not showing are left
    // out. Positions are mapped to the window, so a widget also counts as moved when only its
    // parent moved.
    for (const QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisible())
            places.append({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
    return places;
}

// An animation of the window that is under way and comes to an end (not a spinner).
bool animating(const QWidget *window)
{
    // Qt gives an endless animation a loop count of -1; counting one as under way would keep
    // settle() waiting to its limit.
    for (const QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>())
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0)
            return true;
    return false;
}

} // namespace

RunningProgram::RunningProgram() : RunningProgram(Setup())
{
}

RunningProgram::RunningProgram(Setup setup)
    : _previousDataHome(variable("XDG_DATA_HOME")), _previousConfigHome(variable("XDG_CONFIG_HOME"))
{
    if (setup.dataDir.isEmpty()) {
        _ownData = std::make_unique<TempDataDir>();
        _dataDir = _ownData->path();
    } else {
        _dataDir = setup.dataDir;
    }
    // Set before the seed opens the database and before start-up, so that a path looked up by
    // either already leads into this folder.
    qputenv("XDG_DATA_HOME", QDir(_dataDir).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(_dataDir).filePath(QStringLiteral("config")).toUtf8());
    if (setup.seed) {
        // The seed's database object ends with this block, before start-up runs.
        std::unique_ptr<AppDatabase> database = AppDatabase::open();
        setup.seed(*database);
    }
    _services = std::make_unique<AppServices>();
    // The keyring goes in ahead of beforeStart, which can therefore still see or replace it.
    if (setup.keyring)
        _services->secureStorage = setup.keyring();
    if (setup.beforeStart)
        setup.beforeStart(*_services);
    startServices(*_services);
    if (setup.afterStart)
        setup.afterStart(_services->registry);
    QuivoraAppInputs inputs = appInputsFromServices(_services->registry);
    inputs.splashMs = 0;
    _window = std::make_unique<MainWindow>(_services->registry, std::move(inputs));
    watchHomeInputs(_services->registry, *_window->app());
    _window->resize(1280, 800);
    _window->show();
    // The splash fades over 600 ms once it is no longer shown: the pages are checked after it.
    if (!waitUntil([this] { return _window->app()->splash()->isGone(); }))
        ADD_FAILURE() << "the splash does not go";
    QApplication::processEvents();
}

RunningProgram::~RunningProgram()
{
    // The services stop while the variables still name this folder; restored earlier, a path
    // looked up during shutdown could lead to the user's own folders.
    quit();
    restoreVariable("XDG_DATA_HOME", _previousDataHome);
    restoreVariable("XDG_CONFIG_HOME", _previousConfigHome);
}

AppShell *RunningProgram::shell() const
{
    return _window ? _window->app()->shell() : nullptr;
}

void RunningProgram::quit()
{
    // A test may quit by itself; the destructor's second call then ends here.
    if (!_services)
        return;
    // Nested dialogs close from the top one down. The bound of eight keeps a dialog that refuses
    // to close from hanging the test.
    for (int i = 0; i < 8 && QApplication::activeModalWidget(); ++i)
        QApplication::activeModalWidget()->close();
    // The window was built on the registry inside the services, so it goes first. Objects handed
    // to deleteLater() are deleted by the call after it, while the services still exist.
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _services.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool RunningProgram::settle()
{
    if (!_window)
        return true;
    const EventRepository *events = _services->registry.find<EventRepository>();
    QList<std::pair<const QWidget *, QRect>> last;
    int still = 0;
    return waitUntil([&] {
        if ((events && events->refreshing()) || animating(_window.get())) {
            still = 0;
            return false;
        }
        QList<std::pair<const QWidget *, QRect>> now = placesOf(_window.get());
        // The first sample has only an empty list to match, so a window at rest counts 0, 1, 2 and
        // passes on the third poll. A widget that moves sets the count back to 0, and the new
        // places become the ones to match.
        still = now == last ? still + 1 : 0;
        last = std::move(now);
        return still >= 2;
    });
}

void seedGuestArcher(AppDatabase &database)
{
    database.db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("Robin")},
                                                     {QStringLiteral("style"), QStringLiteral("Recurve")},
                                                     {QStringLiteral("created_at"), 0}});
    database.setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
    database.setSetting(QStringLiteral("guest_prompted"), QStringLiteral("1")); // no "Keep what you just made"
}

ShootRound seedWalkGear(ServiceRegistry &registry)
{
    ProfileRepository &profiles = registry.get<ProfileRepository>();
    BowProfile bow;
    bow.name = QStringLiteral("Club recurve");
    bow.drawWeightLbs = 34;
    profiles.saveBow(bow);
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Indoor 600");
    profiles.saveArrow(arrow);
    // The round is given neither the bow nor the arrow; those are saved only for rows of their
    // own.
    NewRound round;
    round.shooters << NewShooter{QStringLiteral("Robin")};
    round.format = QStringLiteral("wa18");
    round.name = QStringLiteral("Tuesday league");
    return registry.get<ShootRepository>().createRound(round);
}

/*
 * Builds the set of services that profile screens take from a registry, so that tests can drive
 * those screens without a real account, network check or clock. ProfileServices opens a fresh
 * database file, loads the real stores over it and registers the fakes beside them. Account
 * requests are answered inside the call itself, while host lookups and timers wait until the test
 * calls answer() or advance(). The account and guest mode are left out until a test adds them, the
 * account first. The two functions at the end theme the whole application and save pictures of a
 * widget.
 */
#pragma once
// A registry with the stores the profile screens read, over a database file,
// plus fakes of the account services.

#include "common/test_support.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/onboarding/guest_mode.h"
#include "features/profiles/profile_links.h"
#include "settings/app_lock_settings.h"
#include "platform/position_source.h"
#include "settings/theme_settings.h"
#include "support/http_client.h"
#include "sensors/location_lookup.h"
#include "support/service_registry.h"
#include "support/timer_scheduler.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <map>

class FakeFunnel : public FunnelSink
{
public:
    void log(const QString &event, const QJsonObject &properties) override { events.append({event, properties}); }
    int count(const QString &event) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const auto &e) { return e.first == event; }));
    }
    QList<std::pair<QString, QJsonObject>> events;
};

class FakeLookup : public HostLookup
{
public:
    void lookup(const QString &, std::function<void(bool)> done) override { pending.push_back(std::move(done)); }
    // Gives every waiting lookup the same result. The list is moved out first, so a lookup started
    // from inside a callback joins the fresh list and waits for the next answer() instead of
    // changing the list being walked.
    void answer(bool online)
    {
        auto calls = std::move(pending);
        pending.clear();
        for (auto &call : calls)
            call(online);
    }
    std::vector<std::function<void(bool)>> pending;
};

class FakeTimers : public TimerScheduler
{
public:
    // Stores the due time on the fake clock, not the delay: with now at 200, a delay of 300 is
    // kept as 500. Ids start at 1.
    Id schedule(int delayMs, std::function<void()> callback) override
    {
        timers[++_next] = {now + delayMs, std::move(callback)};
        return _next;
    }
    void cancel(Id id) override { timers.erase(id); }
    // Moves the clock and runs what has come due, in order of id rather than of due time. A timer
    // set at 0 for 300 ms stays after advance(200) and runs after a further advance(100), since
    // 300 <= 300.
    void advance(int ms)
    {
        now += ms;
        for (auto it = timers.begin(); it != timers.end();) {
            if (it->second.first <= now) {
                // The callback is taken out and its entry erased before the call, so a callback
                // that cancels its own id finds nothing to erase.
                auto call = std::move(it->second.second);
                it = timers.erase(it);
                call();
            } else {
                ++it;
            }
        }
    }
    std::map<Id, std::pair<qint64, std::function<void()>>> timers;
    qint64 now = 0;

private:
    Id _next = 0;
};

class FakeAccount : public AccountLink
{
public:
    bool signedIn() const override { return signedInNow; }
    QString email() const override { return userEmail; }
    QString displayName() const override { return userName; }
    void signIn(const QString &, const QString &, Done done) override { finish(done); }
    void signUp(const QString &e, const QString &, Done done) override
    {
        lastEmail = e;
        finish(done);
    }
    void verifyCode(const QString &, const QString &, Done done) override { finish(done); }
    void resendCode(const QString &, Done done) override { finish(done); }
    void sendPasswordReset(const QString &, Done done) override { finish(done); }
    void signInWithGoogle(Done done) override { finish(done); }
    void cancelGoogle() override {}
    void signOut(Done done) override
    {
        // The flag drops before changed() goes out, so listeners already read a signed-out
        // account. Signing out succeeds whatever nextFailure holds, and leaves it for the next
        // request.
        signedInNow = false;
        emit changed();
        done(std::nullopt);
    }
    void deleteAccount(Done done) override
    {
        // The hook runs before the result is reported, which lets a test look at or change state
        // while the deletion is still under way.
        if (deleteHook)
            deleteHook();
        finish(done);
    }
    std::function<void()> deleteHook;
    void finish(const Done &done)
    {
        // A set failure serves one request only. It is cleared before the callback runs, so a
        // retry made from inside that callback succeeds. Success leaves signedInNow as it was; the
        // test sets it.
        const std::optional<AccountFailure> failure = nextFailure;
        nextFailure.reset();
        done(failure);
    }
    bool signedInNow = false;
    QString userEmail, userName, lastEmail;
    std::optional<AccountFailure> nextFailure;
};

class FakeSync : public SyncLink
{
public:
    bool running() const override { return isRunning; }
    std::optional<QString> lastProblem() const override { return problem; }
    QString status() const override { return statusText; }
    bool firstSyncFinished() const override { return finished; }
    bool archersSynced() const override { return archers; }
    // Only counts the request; the state fields change when the test sets them.
    void sync() override { ++syncs; }
    bool isRunning = false, finished = false, archers = false;
    std::optional<QString> problem;
    QString statusText = QStringLiteral("Synced just now");
    int syncs = 0;
};

// The stores over a database file in a temporary folder.
struct ProfileServices
{
    ProfileServices()
    {
        path = dir.filePath(QStringLiteral("quivora.db"));
        database = AppDatabase::openFile(path);
        registry.addExternal(*database);
        // The archers are loaded before the profile repository is built, because that one is
        // constructed over them.
        auto &archers = registry.add(std::make_unique<ArcherRepository>(*database));
        archers.load();
        registry.add(std::make_unique<ProfileRepository>(*database, archers)).load();
        registry.add(std::make_unique<AppLockSettings>(*database)).load();
        registry.add(std::make_unique<ThemeSettings>(*database)).load();
        // The fakes are registered under their interface types, the types by which code looks them
        // up.
        registry.addExternal<FunnelSink>(funnel);
        registry.addExternal<HostLookup>(lookup);
        registry.addExternal<TimerScheduler>(timers);
        // Place lookups go nowhere: a closed loopback port and a device that never answers.
        LocationServices nowhere;
        nowhere.geocoderUrl = nowhere.postcodeUrl = nowhere.ipLocationUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        places = std::make_unique<LocationLookup>(http, positions, nowhere);
        registry.addExternal(*places);
    }
    // Adds the fake account (before any screen is made) and guest mode over it.
    void withAccount()
    {
        registry.addExternal<AccountLink>(account);
        registry.addExternal<SyncLink>(sync);
    }
    // The account link is looked up here, so withAccount() has to come first for guest mode to
    // work over the fake account.
    void withGuestMode() { registry.add(GuestMode::load(*database, registry.find<AccountLink>(), &funnel)); }
    ArcherRepository &archers() { return registry.get<ArcherRepository>(); }
    ProfileRepository &profiles() { return registry.get<ProfileRepository>(); }

    // Members are destroyed in reverse order, so the folder outlives the database file opened
    // inside it.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppDatabase> database;
    FakeFunnel funnel;
    FakeLookup lookup;
    FakeTimers timers;
    FakeAccount account;
    FakeSync sync;
    FakePositionSource positions;
    HttpClient http{&timers};
    std::unique_ptr<LocationLookup> places;
    // Declared last and so destroyed first: the stores it owns go while the database and fakes
    // they refer to still exist.
    ServiceRegistry registry;
};

// Applies the program's light or dark theme to the whole application.
inline void applyTheme(bool dark)
{
    const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
}

// Saves `make()`'s widget in light and dark as <name>_light.png / <name>_dark.png.
inline void screenshotBoth(const QString &name, const std::function<QWidget *()> &make, QSize size = QSize(480, 760))
{
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        // Made anew for each theme, after the theme is applied, so colours read during
        // construction are right too.
        std::unique_ptr<QWidget> widget(make());
        widget->resize(size);
        widget->show();
        QApplication::processEvents();
        widget->grab().save(testArtifactDir() + QStringLiteral("/profiles_") + name
                            + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }
    // The theme is application-wide, so light is put back for whatever runs next.
    applyTheme(false);
}

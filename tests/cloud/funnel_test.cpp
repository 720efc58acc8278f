#include "cloud/auth_service.h"
#include "cloud/device_id.h"
#include "cloud/funnel.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "support/timer_scheduler.h"

#include "cloud/cloud_test_support.h"

#include <QFutureWatcher>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// One installation: its database, secure storage (device id) and stores.
struct FunnelInstallation
{
    explicit FunnelInstallation(DevBackend &backend, TimerScheduler *scheduler = nullptr)
        : device(backend, nullptr, scheduler), database(AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")))),
          archers(*database), auth(*device.client)
    {
        archers.load();
        DeviceId::setStorage(&device.storage);
        Funnel::instance().setClient(device.client.get());
    }
    // This body runs before the members are destroyed, so the funnel and the device id let go of
    // the stores, client and storage while those still exist.
    ~FunnelInstallation()
    {
        Funnel::instance().detach();
        Funnel::instance().setClient(nullptr);
        DeviceId::setStorage(nullptr);
    }
    // Kept apart from the constructor so that a test can start the same installation twice, or log
    // events without attaching at all.
    void start() { Funnel::instance().attach(archers, auth, *database); }

    // The order of these members matters: the database file needs the directory, the archers need
    // the database, and auth needs the device's client. Destruction runs the other way round.
    TestDevice device;
    TempDataDir dir;
    std::unique_ptr<AppDatabase> database;
    ArcherRepository archers;
    AuthService auth;
};

// Renders each logged event as its name followed by key=value pairs, such as "app_open
// signed_in=false", and skips calls to other procedures.
QStringList funnelEvents(DevBackend &backend)
{
    QStringList events;
    for (const QJsonValue &record : backend.records(QStringLiteral("rpc"))) {
        const QJsonObject call = record.toObject();
        if (call.value(QStringLiteral("name")).toString() != QLatin1String("log_funnel_event"))
            continue;
        const QJsonObject params = call.value(QStringLiteral("params")).toObject();
        QString text = params.value(QStringLiteral("p_event")).toString();
        const QJsonObject props = params.value(QStringLiteral("p_props")).toObject();
        // Booleans are spelled out by hand because toString() gives an empty string for a JSON
        // value that is not a string.
        for (auto it = props.begin(); it != props.end(); ++it)
            text += QStringLiteral(" %1=%2").arg(it.key(), it->isBool() ? (it->toBool() ? QStringLiteral("true") : QStringLiteral("false")) : it->toString());
        events << text;
    }
    return events;
}

// The count covers all events since the backend started, not new ones, and a larger number also
// satisfies it.
bool waitForEvents(DevBackend &backend, int count)
{
    return waitUntil([&] { return funnelEvents(backend).size() >= count; });
}

} // namespace

TEST(BackendFunnel, FirstOpenOnceOverTwoStartsAndAccountAgeChoosesTheEvent)
{
    const struct
    {
        int ageS;
        const char *event;
    } cases[] = {{600, "account_created provider=email"}, {7200, "signin_succeeded provider=email"}};
    for (const auto &c : cases) {
        DevBackend backend;
        FunnelInstallation install(backend);
        install.start();
        ASSERT_TRUE(waitForEvents(backend, 2));
        // Detaching and dropping the cached id imitates a restart on the same database. The first
        // start sent two events, app_open and first_open; the second adds only app_open, making
        // three.
        Funnel::instance().detach();
        DeviceId::resetCache();
        install.start();
        ASSERT_TRUE(waitForEvents(backend, 3));
        // The events of one start go out side by side, so the stand-in may log them in either order.
        QStringList opened = funnelEvents(backend);
        opened.sort();
        EXPECT_EQ(opened, (QStringList{QStringLiteral("app_open signed_in=false"), QStringLiteral("app_open signed_in=false"),
                                       QStringLiteral("first_open")}));
        EXPECT_EQ(install.database->getSetting(QStringLiteral("funnel_once_first_open")), QStringLiteral("1"));

        // Sign in to an account of the given age.
        TestDevice creator(backend);
        // A separate device creates the account, so the sign-up's own auth events do not reach the
        // installation being measured.
        creator.signUp(backend, QStringLiteral("new@example.test"));
        backend.setCreatedAt(QStringLiteral("new@example.test"),
                             QDateTime::currentDateTimeUtc().addSecs(-c.ageS).toString(Qt::ISODateWithMs));
        awaitResult(install.device.client->signInWithPassword(QStringLiteral("new@example.test"), QStringLiteral("archery-123")));
        ASSERT_TRUE(waitForEvents(backend, 4));
        // Signing out and in again notifies again, but a once-only event stays once.
        awaitResult(install.device.client->signOut());
        awaitResult(install.device.client->signInWithPassword(QStringLiteral("new@example.test"), QStringLiteral("archery-123")));
        QCoreApplication::processEvents();
        // Skips the three start events. What remains must be exactly one entry even after two
        // sign-ins: an age of 600 s leaves account_created, 7200 s leaves signin_succeeded.
        EXPECT_EQ(funnelEvents(backend).mid(3), QStringList{QString::fromLatin1(c.event)}) << c.ageS;
    }
}

TEST(BackendFunnel, NoDeviceIdNoEventAndASlowProcedureIsDroppedAtEightSeconds)
{
    DevBackend backend;
    std::vector<int> bounds;
    // Records delays and holds the callbacks until fireAll(), so the time limit can pass without
    // waiting. Cancelling does nothing, so callbacks of finished calls would run as well.
    class Recording final : public TimerScheduler
    {
    public:
        explicit Recording(std::vector<int> &bounds) : _bounds(bounds) {}
        Id schedule(int delayMs, std::function<void()> callback) override
        {
            _bounds.push_back(delayMs);
            _callbacks.push_back(std::move(callback));
            return _callbacks.size();
        }
        void cancel(Id) override {}
        void fireAll()
        {
            for (auto &callback : _callbacks)
                callback();
            _callbacks.clear();
        }

    private:
        std::vector<int> &_bounds;
        std::vector<std::function<void()>> _callbacks;
    } scheduler(bounds);
    FunnelInstallation install(backend, &scheduler);

    install.device.storage.failOn(MemorySecureStorage::Operation::Read);
    Funnel::instance().log(QStringLiteral("tour_completed"));
    // Without a device id the event is dropped before a timer is even scheduled.
    EXPECT_TRUE(bounds.empty());
    install.device.storage.failOn(MemorySecureStorage::Operation::Read, false);

    // Replies must be held before logging, or the call could finish before the timer is fired by
    // hand.
    backend.holdReplies(true);
    Funnel::instance().log(QStringLiteral("tour_skipped"), {{QStringLiteral("slide"), 2}});
    ASSERT_EQ(bounds, std::vector<int>{Funnel::sendBoundMs});
    // A watcher that is a child of the funnel stands for a call in flight, so one child means one
    // pending send.
    EXPECT_EQ(Funnel::instance().findChildren<QFutureWatcherBase *>().size(), 1);
    scheduler.fireAll(); // 8 s pass: the call is abandoned, nothing reaches the caller
    // The watcher's removal is awaited because it need not happen inside the timer callback
    // itself.
    EXPECT_TRUE(waitUntil([] { return Funnel::instance().findChildren<QFutureWatcherBase *>().isEmpty(); }));
    backend.holdReplies(false);
}

TEST(BackendFunnel, AuthServiceNotifiesOncePerAuthEvent)
{
    DevBackend backend;
    TestDevice device(backend);
    AuthService auth(*device.client);
    ChangeCounter changes(&auth);
    EXPECT_FALSE(auth.signedIn());
    device.signUp(backend, QStringLiteral("a@example.test"));
    EXPECT_TRUE(auth.signedIn());
    EXPECT_EQ(auth.user()->email, QStringLiteral("a@example.test"));
    // signUp() makes two requests, the sign-up and the code confirmation, yet together they notify
    // once. Signing out below adds the second notification.
    EXPECT_EQ(changes.count(), 1);
    awaitResult(device.client->signOut());
    EXPECT_FALSE(auth.signedIn());
    EXPECT_FALSE(auth.user().has_value());
    EXPECT_EQ(changes.count(), 2);
}

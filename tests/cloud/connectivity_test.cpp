/*
 * Feeds lists of connection kinds through an in-memory network status into the connectivity
 * service, then checks its offline flag, its change notifications and the shell banner that
 * mirrors it. init() takes the first reading, and later reports move the flag until dispose(). A
 * counter made before init() includes the first notification, one made after it does not.
 */
#include "app/quivora_app.h"
#include "cloud/connectivity_service.h"
#include "platform/network_status.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

TEST(BackendConnectivity, OfflineOnlyWhenEveryKindIsNone)
{
    const struct
    {
        QStringList kinds;
        bool offline;
    } cases[] = {
        {{QStringLiteral("none")}, true},
        {{QStringLiteral("wifi"), QStringLiteral("none")}, false},
        {{}, true},
        {{QStringLiteral("none"), QStringLiteral("none")}, true},
        {{QStringLiteral("ethernet")}, false},
    };
    for (const auto &c : cases) {
        MemoryNetworkStatus status(c.kinds);
        ConnectivityService service(status);
        ChangeCounter changes(&service);
        service.init();
        EXPECT_EQ(service.offline(), c.offline) << c.kinds.join(QLatin1Char(',')).toStdString();
        // The count is 1 for online and offline cases alike, because init() announces its first
        // reading whatever it says.
        EXPECT_EQ(changes.count(), 1);
    }
}

TEST(BackendConnectivity, NotifiesOnlyWhenOfflineChanges)
{
    MemoryNetworkStatus status({QStringLiteral("wifi")});
    ConnectivityService service(status);
    service.init();
    ChangeCounter changes(&service);

    status.report({QStringLiteral("none")});
    status.report({QStringLiteral("none")});
    EXPECT_TRUE(service.offline());
    EXPECT_EQ(changes.count(), 1);

    // Another offline report, then back online through a different kind.
    status.report({});
    // An empty list means offline just as "none" does, so the flag has not moved and nobody is
    // notified.
    EXPECT_EQ(changes.count(), 1);
    status.report({QStringLiteral("wifi"), QStringLiteral("none")});
    EXPECT_FALSE(service.offline());
    EXPECT_EQ(changes.count(), 2);

    // After dispose() reports no longer arrive, so the flag keeps its last value, online.
    service.dispose();
    status.report({QStringLiteral("none")});
    EXPECT_FALSE(service.offline());
}

TEST(BackendConnectivity, ShellBannerFollowsTheService)
{
    MemoryNetworkStatus status({QStringLiteral("none")});
    ConnectivityService service(status);
    service.init();

    QuivoraAppInputs inputs;
    inputs.splashMs = 0;
    inputs.home.archerExists = [] { return true; };
    inputs.home.signedIn = [] { return true; };
    inputs.offline = [&service] { return service.offline(); };
    QuivoraApp app(inputs);
    // The app pulls the flag through its callback, so later changes need this signal, while the
    // starting state was read during construction.
    QObject::connect(&service, &ConnectivityService::changed, &app, &QuivoraApp::refreshOffline);
    ASSERT_NE(app.shell(), nullptr);
    EXPECT_TRUE(app.shell()->offlineBanner()->isOffline());

    status.report({QStringLiteral("wifi")});
    EXPECT_FALSE(app.shell()->offlineBanner()->isOffline());
    status.report({QStringLiteral("none")});
    EXPECT_TRUE(app.shell()->offlineBanner()->isOffline());
}

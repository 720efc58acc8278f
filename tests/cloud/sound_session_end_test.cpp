// A sign-out the backend did not take (no answer, or one in passing) still ends the
// session there: the device keeps it in secure storage, and the next time the backend
// answers, also after the program started again, it is ended and then forgotten.

#include "cloud/cloud_test_support.h"
#include "support/error_log.h"

#include "common/stepped_time.h"

#include <gtest/gtest.h>

namespace sound_session_end {

const QString account = QStringLiteral("wren@example.test");
const QString otherAccount = QStringLiteral("kite@example.test");
const QString password = QStringLiteral("archery-123");
constexpr qint64 pastTheTokensLifetimeMs = 2 * 3600 * 1000;
// The network layer sends a request again once when its connection drops before any
// answer: both attempts are dropped (what is left of it is cleared after the sign-out).
constexpr int dropsOfOneRequest = 2;

// The backend's answer to a renewal with this refresh token.
int renewalStatus(DevBackend &backend, const QString &refreshToken)
{
    QUrlQuery grant;
    grant.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    return backend.statusOf("POST", QStringLiteral("/auth/v1/token"), {}, grant,
                            QByteArray(R"({"refresh_token":")") + refreshToken.toUtf8() + "\"}");
}

// The sign-outs the stand-in took from `userId`'s sessions and ended.
int endedAtTheBackend(DevBackend &backend, const QString &userId)
{
    return backend.countRequests([&](const QJsonObject &entry) {
        return entry.value(QStringLiteral("path")).toString() == QLatin1String("/auth/v1/logout")
               && entry.value(QStringLiteral("user")).toString() == userId
               && entry.value(QStringLiteral("status")).toInt() == 204;
    });
}

std::optional<QString> kept(TestDevice &device)
{
    return device.storage.read(QLatin1String(UnendedSessions::storageKey));
}

struct Case
{
    const char *what;
    // What keeps the sign-out from reaching the backend.
    std::function<void(DevBackend &, SteppedTime &)> outOfReach;
    // Whether the renewal before it went through (the session then ended is its successor).
    bool renewed;
};

void expire(DevBackend &backend, SteppedTime &time)
{
    time.advance(pastTheTokensLifetimeMs);
    backend.advanceClock(pastTheTokensLifetimeMs / 1000.0);
}

const Case cases[] = {
    {"the connection drops", [](DevBackend &backend, SteppedTime &) { backend.dropNext(QStringLiteral("/auth/v1/logout"), dropsOfOneRequest); }, false},
    {"the backend is unavailable",
     [](DevBackend &backend, SteppedTime &) { backend.failNext(QStringLiteral("/auth/v1/logout"), 1, 503); }, false},
    {"the expired token's renewal gets no answer",
     [](DevBackend &backend, SteppedTime &time) {
         expire(backend, time);
         backend.dropNext(QStringLiteral("/auth/v1/token"), dropsOfOneRequest);
     },
     false},
    {"renewed, then the sign-out gets no answer",
     [](DevBackend &backend, SteppedTime &time) {
         expire(backend, time);
         backend.dropNext(QStringLiteral("/auth/v1/logout"), dropsOfOneRequest);
     },
     true},
};

TEST(SoundSessionEnd, ASignOutTheBackendMissedIsEndedTheNextTimeItAnswers)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    SteppedTime time;
    TestDevice device(backend, &time.clock, &time);
    device.signUp(backend, otherAccount);
    awaitResult(device.client->signOut());
    device.signUp(backend, account);
    const QString userId = device.userId();
    awaitResult(device.client->signOut());
    EXPECT_EQ(kept(device), std::nullopt) << "a sign-out the backend took leaves nothing to end";

    for (const Case &c : cases) {
        for (const bool restart : {false, true}) {
            for (const QString &next : {account, otherAccount}) {
                SCOPED_TRACE(QStringLiteral("%1%2, then %3 signs in")
                                 .arg(QString::fromLatin1(c.what), restart ? QStringLiteral(", the program starts again") : QString(), next)
                                 .toStdString());
                awaitResult(device.client->signInWithPassword(account, password));
                const BackendSession left = device.client->session().value();
                c.outOfReach(backend, time);
                backend.clearLog();
                awaitResult(device.client->signOut());
                backend.clearFaults();
                EXPECT_FALSE(device.client->session().has_value());
                EXPECT_EQ(endedAtTheBackend(backend, userId), 0);
                ASSERT_TRUE(kept(device).has_value()) << "forgotten while the backend still holds it";
                EXPECT_FALSE(ErrorLog::instance().snapshot().contains(left.refreshToken));

                if (restart) {
                    // The next run's client, over what the last one kept.
                    BackendClient::Options options;
                    options.baseUrl = backend.baseUrl();
                    options.publishableKey = backend.key();
                    options.storage = &device.storage;
                    options.clock = &time.clock;
                    options.scheduler = &time;
                    device.client.reset();
                    device.client = std::make_unique<BackendClient>(options);
                    device.client->restoreSession();
                }
                // The backend answers the next request: the session is ended there, then here.
                BackendClient &client = *device.client;
                awaitResult(client.signInWithPassword(next, password));
                EXPECT_TRUE(waitUntil([&] { return !kept(device).has_value(); })) << "still kept";
                EXPECT_EQ(endedAtTheBackend(backend, userId), 1);
                if (!c.renewed) {
                    EXPECT_EQ(renewalStatus(backend, left.refreshToken), 400) << "the session still renews";
                }
                awaitResult(client.signOut());
                EXPECT_EQ(kept(device), std::nullopt);
            }
        }
    }
}

} // namespace sound_session_end

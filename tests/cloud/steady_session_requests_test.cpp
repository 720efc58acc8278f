// A call belongs to the session it was made in. When that session ends, or another
// begins, while the call waits (for a late renewal, or to be sent again after the
// backend refused its token), the call fails and is never sent: not with the next
// account's token, not without one. Each order of events is made certain by holding
// the stand-in's reply until the switch is done, and every order runs many times.

#include "cloud/cloud_test_support.h"

#include "common/stepped_time.h"

#include <gtest/gtest.h>

namespace steady_session_requests {

const QString firstAccount = QStringLiteral("ash@example.test");
const QString secondAccount = QStringLiteral("birch@example.test");
const QString password = QStringLiteral("archery-123");
constexpr qint64 pastTheTokensLifetimeMs = 2 * 3600 * 1000;
constexpr int runsOfEachCase = 6;

// A call of one kind, as the sync, the picture uploads and the coach make them.
struct Call
{
    const char *what;
    // The path it is sent to.
    std::function<QString(const QString &userId)> path;
    std::function<QFuture<void>(BackendClient &, const QString &userId)> make;
};

QString picturePath(const QString &userId)
{
    return userId + QStringLiteral("/steady.jpg");
}

const Call calls[] = {
    {"a select of archers", [](const QString &) { return QStringLiteral("/rest/v1/archers"); },
     [](BackendClient &client, const QString &) {
         return QFuture<void>(client.from(QStringLiteral("archers")).select().get());
     }},
    {"a picture upload", [](const QString &userId) { return QStringLiteral("/storage/v1/object/history-pictures/") + picturePath(userId); },
     [](BackendClient &client, const QString &userId) {
         return client.upload(QStringLiteral("history-pictures"), picturePath(userId), QByteArray("jpeg bytes"));
     }},
    {"a function call", [](const QString &) { return QStringLiteral("/functions/v1/send-feedback"); },
     [](BackendClient &client, const QString &) {
         return QFuture<void>(client.invoke(QStringLiteral("send-feedback"), QJsonObject{{QStringLiteral("text"), QStringLiteral("hi")}}));
     }},
};

// What happens while the call waits.
enum class Turn {
    // Its renewal is answered late, after a sign-out and the next account's sign-in.
    renewedAfterTheNextSignIn,
    // ... after a sign-out, before anyone signs in again.
    renewedWhileSignedOut,
    // ... after the next account signed in and made a call of its own.
    renewedWhileTheNextAccountCalls,
    // Sent with a token the backend holds expired; the refusal comes back after the switch.
    refusedAfterTheNextSignIn,
    // No switch: the backend refuses the renewal for good.
    renewalRefused,
};

const struct
{
    Turn turn;
    const char *what;
} turns[] = {
    {Turn::renewedAfterTheNextSignIn, "renewal answered after the next sign-in"},
    {Turn::renewedWhileSignedOut, "renewal answered while signed out"},
    {Turn::renewedWhileTheNextAccountCalls, "renewal answered while the next account calls"},
    {Turn::refusedAfterTheNextSignIn, "expired token refused after the next sign-in"},
    {Turn::renewalRefused, "renewal refused for good"},
};

class SteadySessionRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        device.signUp(backend, secondAccount);
        secondId = device.userId();
        awaitResult(device.client->from(QStringLiteral("archers"))
                        .insert(QJsonObject{{QStringLiteral("uuid"), QStringLiteral("birch-archer")},
                                            {QStringLiteral("user_id"), secondId},
                                            {QStringLiteral("name"), QStringLiteral("Birch")}}));
        awaitResult(device.client->signOut());
        device.signUp(backend, firstAccount);
        firstId = device.userId();
        awaitResult(device.client->signOut());
    }

    // The requests of `path` the stand-in received since the log was cleared.
    int requestsOf(const QString &path)
    {
        return backend.countRequests(
            [&](const QJsonObject &entry) { return entry.value(QStringLiteral("path")).toString() == path; });
    }

    bool arrived(const QString &path, const QString &grant = {})
    {
        return waitUntil([&] {
            return backend.countRequests([&](const QJsonObject &entry) {
                       return entry.value(QStringLiteral("path")).toString() == path
                              && (grant.isEmpty()
                                  || entry.value(QStringLiteral("query")).toObject().value(QStringLiteral("grant_type"))
                                         == grant);
                   }) > 0;
        });
    }

    void run(const Call &call, Turn turn);

    DevBackend backend;
    SteppedTime time;
    TestDevice device{backend, &time.clock, &time};
    QString firstId;
    QString secondId;
};

void SteadySessionRequests::run(const Call &call, Turn turn)
{
    BackendClient &client = *device.client;
    // Whatever fails below, nothing stays held for the next run.
    struct Release
    {
        DevBackend &backend;
        ~Release() { backend.releaseHeld(); }
    } release{backend};

    awaitResult(client.signInWithPassword(firstAccount, password));
    backend.clearLog();
    const QString path = call.path(firstId);
    const QString renew = QStringLiteral("/auth/v1/token");
    QFuture<void> waiting;
    QFuture<void> signingOut;
    std::optional<QFuture<QJsonArray>> nextAccountsOwn;
    int sentOfTheCall = 0;
    switch (turn) {
    case Turn::renewedAfterTheNextSignIn:
    case Turn::renewedWhileSignedOut:
    case Turn::renewedWhileTheNextAccountCalls:
        time.advance(pastTheTokensLifetimeMs);
        backend.holdNext(renew, 1);
        waiting = call.make(client, firstId);
        ASSERT_TRUE(arrived(renew, QStringLiteral("refresh_token")));
        signingOut = client.signOut();
        if (turn == Turn::renewedWhileSignedOut) {
            backend.releaseHeld();
            ASSERT_TRUE(waitUntil([&] { return waiting.isFinished(); }));
            awaitResult(client.signInWithPassword(secondAccount, password));
            break;
        }
        awaitResult(client.signInWithPassword(secondAccount, password));
        if (turn == Turn::renewedWhileTheNextAccountCalls)
            nextAccountsOwn = client.from(QStringLiteral("archers")).select().get();
        backend.releaseHeld();
        break;
    case Turn::refusedAfterTheNextSignIn:
        // The stand-in's clock runs ahead: it holds the token expired, the device does not.
        backend.advanceClock(pastTheTokensLifetimeMs / 1000.0);
        backend.holdNext(path, 1);
        waiting = call.make(client, firstId);
        ASSERT_TRUE(arrived(path));
        sentOfTheCall = 1;
        signingOut = client.signOut();
        awaitResult(client.signInWithPassword(secondAccount, password));
        backend.releaseHeld();
        break;
    case Turn::renewalRefused:
        time.advance(pastTheTokensLifetimeMs);
        backend.failNext(renew, 1, 400,
                         {{QStringLiteral("error_code"), QStringLiteral("refresh_token_not_found")},
                          {QStringLiteral("msg"), QStringLiteral("Invalid Refresh Token")}});
        waiting = call.make(client, firstId);
        break;
    }

    bool failed = false;
    try {
        awaitResult(waiting);
    } catch (const BackendError &) {
        failed = true;
    }
    EXPECT_TRUE(failed) << "the call of the ended session went through";
    if (nextAccountsOwn) {
        const QJsonArray rows = awaitResult(*nextAccountsOwn);
        ASSERT_EQ(rows.size(), 1) << "the next account's own call";
        EXPECT_EQ(rows.first().toObject().value(QStringLiteral("user_id")).toString(), secondId);
        if (call.path(firstId) == QLatin1String("/rest/v1/archers"))
            ++sentOfTheCall;
    }
    if (signingOut.isValid())
        awaitResult(signingOut);
    EXPECT_EQ(requestsOf(path), sentOfTheCall) << "sent after its session ended";
    if (client.session())
        awaitResult(client.signOut());
}

TEST_F(SteadySessionRequests, ACallWaitingAcrossASessionSwitchFailsAndIsNeverSent)
{
    for (int round = 0; round < runsOfEachCase; ++round) {
        for (const auto &turn : turns) {
            for (const Call &call : calls) {
                SCOPED_TRACE(QStringLiteral("run %1: %2, %3")
                                 .arg(round + 1)
                                 .arg(QString::fromLatin1(turn.what), QString::fromLatin1(call.what))
                                 .toStdString());
                run(call, turn.turn);
            }
        }
    }
}

} // namespace steady_session_requests

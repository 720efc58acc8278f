// A sign-out ends this computer's session only; the stand-in backend ends sessions as a
// hosted backend does for each scope; a session the backend ended is told apart from
// the user's own sign-out.

#include "sync_test_support.h"

#include "features/profiles/auth_account_link.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

namespace last_sign_out_scope {

const QString account = QStringLiteral("two.devices@example.test");

// The status of a request to the stand-in made with `bearer` as the session's token.
int statusOf(DevBackend &backend, const QByteArray &method, const QString &path, const QString &bearer,
             const QUrlQuery &query = {}, const QByteArray &body = {})
{
    QNetworkAccessManager network;
    QUrl url = backend.baseUrl();
    url.setPath(path);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("apikey", backend.key().toUtf8());
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    if (!waitUntil([reply] { return reply->isFinished(); }))
        return -1;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

// Whether the backend still honours a session: its access token and its renewal.
bool honoured(DevBackend &backend, const BackendSession &session)
{
    if (statusOf(backend, "GET", QStringLiteral("/auth/v1/user"), session.accessToken) != 200)
        return false;
    QUrlQuery grant;
    grant.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    return statusOf(backend, "POST", QStringLiteral("/auth/v1/token"), {}, grant,
                    QByteArray(R"({"refresh_token":")") + session.refreshToken.toUtf8() + "\"}")
           == 200;
}

// The account signed up on one computer and signed in on a second.
struct OneAccountOnTwoComputers
{
    explicit OneAccountOnTwoComputers(DevBackend &backend) : first(backend), second(backend)
    {
        first.signUp(backend, account);
        second.signIn(account);
    }

    SyncDevice first;
    SyncDevice second;
};

// Two computers of one account: a sign-out on one leaves the other signed in, and
// the other's next sync, with a renewed token, goes through.
TEST(LastSignOutScope, ASignOutOnOneComputerLeavesTheOtherSignedIn)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    OneAccountOnTwoComputers computers(backend);
    SyncDevice &first = computers.first;
    SyncDevice &second = computers.second;
    ASSERT_TRUE(first.auth.signedIn());
    ASSERT_TRUE(second.auth.signedIn());

    awaitResult(first.auth.signOut());
    EXPECT_FALSE(first.auth.signedIn());
    EXPECT_FALSE(first.remote.client->sessionEndedByBackend()) << "the user's own sign-out";

    // Past the token's lifetime: the next request renews the session first.
    second.tick(2 * 3600 * 1000);
    const QString uuid = second.uuidOf(QStringLiteral("archers"), second.addArcher(QStringLiteral("Robin")));
    second.run();
    EXPECT_TRUE(second.auth.signedIn());
    EXPECT_EQ(second.sync.lastMessage(), std::nullopt);
    bool sent = false;
    for (const QJsonValue &row : backend.rows(QStringLiteral("archers")))
        sent = sent || row.toObject().value(QStringLiteral("uuid")).toString() == uuid;
    EXPECT_TRUE(sent) << "the other computer's sync did not reach the backend";
}

// The stand-in's sign-out by scope, with the caller's session and another one of the
// same user: "local" ends the caller's, "others" the other, "global" and no scope
// both; an unknown scope is refused and ends none.
TEST(LastSignOutScope, TheStandInEndsTheSessionsItsScopeNames)
{
    struct Case
    {
        const char *scope;
        int status;
        bool callerStays;
        bool otherStays;
    };
    const Case cases[] = {
        {"local", 204, false, true},  {"others", 204, true, false}, {"global", 204, false, false},
        {nullptr, 204, false, false}, {"nearby", 400, true, true},
    };
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    TestDevice caller(backend), other(backend), stranger(backend);
    caller.signUp(backend, account);
    stranger.signUp(backend, QStringLiteral("stranger@example.test"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scope ? c.scope : "no scope");
        awaitResult(caller.client->signInWithPassword(account, QStringLiteral("archery-123")));
        awaitResult(other.client->signInWithPassword(account, QStringLiteral("archery-123")));
        const BackendSession mine = caller.client->session().value();
        const BackendSession theirs = other.client->session().value();
        QUrlQuery query;
        if (c.scope)
            query.addQueryItem(QStringLiteral("scope"), QString::fromLatin1(c.scope));
        EXPECT_EQ(statusOf(backend, "POST", QStringLiteral("/auth/v1/logout"), mine.accessToken, query), c.status);
        EXPECT_EQ(honoured(backend, mine), c.callerStays);
        EXPECT_EQ(honoured(backend, theirs), c.otherStays);
        EXPECT_TRUE(honoured(backend, stranger.client->session().value())) << "another user's session ended";
        // The renewals above moved the sessions on: the clients start afresh.
        awaitResult(caller.client->signOut());
        awaitResult(other.client->signOut());
        awaitResult(stranger.client->signInWithPassword(QStringLiteral("stranger@example.test"),
                                                        QStringLiteral("archery-123")));
    }
}

// A session the backend ended (another computer signed out everywhere) signs this one
// out at its next request, and the account says why.
TEST(LastSignOutScope, ASessionTheBackendEndedIsToldApartFromASignOut)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    OneAccountOnTwoComputers computers(backend);
    SyncDevice &first = computers.first;
    SyncDevice &second = computers.second;
    AuthAccountLink link(first.auth);
    QUrlQuery everywhere;
    everywhere.addQueryItem(QStringLiteral("scope"), QStringLiteral("global"));
    ASSERT_EQ(statusOf(backend, "POST", QStringLiteral("/auth/v1/logout"),
                       second.remote.client->session()->accessToken, everywhere),
              204);

    first.addArcher(QStringLiteral("Robin"));
    first.run();
    EXPECT_FALSE(first.auth.signedIn());
    EXPECT_TRUE(link.signedOutByBackend());
    // A new sign-in clears it.
    first.signIn(account);
    EXPECT_FALSE(link.signedOutByBackend());
}

} // namespace last_sign_out_scope

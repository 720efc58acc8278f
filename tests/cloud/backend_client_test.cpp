/*
 * Exercises BackendClient against a DevBackend over HTTP: accounts, the Google code exchange,
 * table rows, file storage, functions and token renewal. Tests sign up one or two TestDevices,
 * make calls through their clients and then compare the answers with what the backend stored or
 * logged. Having two users shows that each one's rows and files stay out of the other's reach. The
 * session tests move the backend's clock and the client's clock separately, because expiry is
 * judged on both sides.
 */
#include "cloud/backend_client.h"
#include "support/error_log.h"
#include "support/timer_scheduler.h"

#include "cloud/cloud_test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The time stamp is fixed, so rows differ only in the uuid and name a test passes.
QJsonObject archerRow(const QString &uuid, const QString &name)
{
    return {{QStringLiteral("uuid"), uuid}, {QStringLiteral("name"), name},
            {QStringLiteral("updated_at"), QStringLiteral("2026-03-14T09:30:00.000Z")}};
}

// Serves as the filter for countRequests. The path alone is not enough: the grant type in the
// query marks a request as a renewal.
bool isRefresh(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("path")).toString() == QLatin1String("/auth/v1/token")
           && entry.value(QStringLiteral("query")).toObject().value(QStringLiteral("grant_type")).toString()
                  == QLatin1String("refresh_token");
}

} // namespace

TEST(BackendAuth, SignUpWithMailedCodeGivesASessionAndWrongPasswordTheBackendsMessage)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    TestDevice device(backend);
    int events = 0;
    QObject::connect(device.client.get(), &BackendClient::authStateChanged, [&] { ++events; });

    awaitResult(device.client->signUp(QStringLiteral("robin@example.test"), QStringLiteral("archery-123")));
    // Signing up alone opens no session; that takes the mailed code.
    EXPECT_FALSE(device.client->session().has_value());
    const QString code = backend.lastCode(QStringLiteral("robin@example.test"));
    ASSERT_EQ(code.size(), 6);
    // The wrong code is tried first, which also shows that a failed attempt does not use up the
    // real one.
    EXPECT_EQ(failureOf<AuthError>(device.client->verifyOtp(QStringLiteral("robin@example.test"), QStringLiteral("000000")))
                  .message(),
              QStringLiteral("Token has expired or is invalid"));
    awaitResult(device.client->verifyOtp(QStringLiteral("robin@example.test"), code));
    ASSERT_TRUE(device.client->session().has_value());
    EXPECT_EQ(device.client->currentUser()->email, QStringLiteral("robin@example.test"));
    EXPECT_EQ(device.client->currentUser()->provider(), QStringLiteral("email"));
    // Only the accepted code raises an event. Neither the sign-up nor the refused code does.
    EXPECT_EQ(events, 1);

    awaitResult(device.client->signOut());
    EXPECT_FALSE(device.client->session().has_value());
    EXPECT_EQ(failureOf<AuthError>(device.client->signInWithPassword(QStringLiteral("robin@example.test"),
                                                                     QStringLiteral("wrong-one")))
                  .message(),
              QStringLiteral("Invalid login credentials"));
    // Repeating the sign-up with the same address and the right password is still refused and does
    // not act as a sign-in.
    EXPECT_EQ(failureOf<AuthError>(device.client->signUp(QStringLiteral("robin@example.test"), QStringLiteral("archery-123")))
                  .message(),
              QStringLiteral("User already registered"));
    awaitResult(device.client->signInWithPassword(QStringLiteral("robin@example.test"), QStringLiteral("archery-123")));
    EXPECT_TRUE(device.client->session().has_value());

    // A reset mail lands in the outbox.
    awaitResult(device.client->resetPasswordForEmail(QStringLiteral("robin@example.test")));
    EXPECT_FALSE(backend.lastCode(QStringLiteral("robin@example.test"), QStringLiteral("recovery")).isEmpty());
}

TEST(BackendAuth, GoogleSignInExchangesTheCodeAgainstThePkceChallenge)
{
    DevBackend backend;
    TestDevice device(backend);
    const QUrl redirect(QStringLiteral("http://127.0.0.1:53682/login-callback"));
    // Building the address also starts the exchange: the client keeps the verifier, and only the
    // challenge derived from it travels in the query.
    const QUrl authorize = device.client->oauthSignInUrl(QStringLiteral("google"), redirect);
    EXPECT_EQ(QUrlQuery(authorize).queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("s256"));

    // Follow the authorize address as a browser would, without following the redirect.
    QNetworkAccessManager network;
    QNetworkRequest request(authorize);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
    // The redirect was not followed, so the callback with its code is still in the Location
    // header. Nothing needs to listen on that port.
    const QUrl callback = reply->header(QNetworkRequest::LocationHeader).toUrl();
    reply->deleteLater();
    EXPECT_EQ(callback.path(), QStringLiteral("/login-callback"));

    // A code exchanged with another verifier is refused.
    TestDevice other(backend);
    // Gives the other client a verifier of its own. The exchange then fails because the verifier
    // does not match, not because there is none.
    other.client->oauthSignInUrl(QStringLiteral("google"), redirect);
    EXPECT_THROW(awaitResult(other.client->sessionFromUrl(callback)), AuthError);

    // Visits the same authorize address again to get a fresh code after the refused exchange. The
    // challenge in it still belongs to the first device's verifier.
    const QUrl second = [&] {
        QNetworkReply *again = network.get(request);
        waitUntil([again] { return again->isFinished(); });
        // The header can still be read on the next line, because deleteLater acts only once
        // control is back in an event loop.
        again->deleteLater();
        return again->header(QNetworkRequest::LocationHeader).toUrl();
    }();
    awaitResult(device.client->sessionFromUrl(second));
    EXPECT_EQ(device.client->currentUser()->provider(), QStringLiteral("google"));
    // A callback that carries an error instead of a code ends in an AuthError.
    EXPECT_THROW(awaitResult(device.client->sessionFromUrl(QUrl(QStringLiteral(
                     "http://127.0.0.1:53682/login-callback?error=access_denied&error_description=Denied")))),
                 AuthError);
}

TEST(BackendTables, RowsBelongToTheirUser)
{
    DevBackend backend;
    TestDevice a(backend), b(backend);
    a.signUp(backend, QStringLiteral("a@example.test"));
    b.signUp(backend, QStringLiteral("b@example.test"));

    // The second argument names the column that decides whether a row is inserted or replaces an
    // existing one.
    awaitResult(a.client->from(QStringLiteral("archers")).upsert({archerRow(QStringLiteral("u-1"), QStringLiteral("Ann"))},
                                                                 QStringLiteral("uuid")));
    EXPECT_EQ(awaitResult(a.client->from(QStringLiteral("archers")).select().get()).size(), 1);
    // Another user's row is left out of the result rather than reported as an error, so B cannot
    // tell it from a missing one.
    EXPECT_TRUE(awaitResult(b.client->from(QStringLiteral("archers")).select().eq(QStringLiteral("uuid"), QStringLiteral("u-1")).get())
                    .isEmpty());

    // B can neither take A's key nor write a row in A's name.
    EXPECT_EQ(failureOf<TableError>(b.client->from(QStringLiteral("archers"))
                                        .upsert({archerRow(QStringLiteral("u-1"), QStringLiteral("Bob"))}, QStringLiteral("uuid")))
                  .code(),
              QStringLiteral("42501"));
    QJsonObject forged = archerRow(QStringLiteral("u-2"), QStringLiteral("Forged"));
    // The uuid is new, so the refusal can come only from the foreign user_id.
    forged.insert(QStringLiteral("user_id"), a.userId());
    EXPECT_EQ(failureOf<TableError>(b.client->from(QStringLiteral("archers")).insert(forged)).code(), QStringLiteral("42501"));
    // This update and the removal after it succeed without touching anything, since their filter
    // matches no row that B may see. Only the stored rows show that A's row survived.
    awaitResult(b.client->from(QStringLiteral("archers")).eq(QStringLiteral("uuid"), QStringLiteral("u-1")).update({{QStringLiteral("name"), QStringLiteral("Bob")}}));
    awaitResult(b.client->from(QStringLiteral("archers")).eq(QStringLiteral("uuid"), QStringLiteral("u-1")).remove());
    // Reads the backend's table directly rather than through a client, so rows of every user would
    // show up here.
    const QJsonArray stored = backend.rows(QStringLiteral("archers"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Ann"));

    // Event marks are unique per user: both may mark the same key.
    for (TestDevice *device : {&a, &b})
        awaitResult(device->client->from(QStringLiteral("event_marks"))
                        .upsert({QJsonObject{{QStringLiteral("key"), QStringLiteral("ev-1")}}}, QStringLiteral("key")));
    // Two rows mean that the second upsert did not replace the first user's mark, although both
    // name key as the conflict column.
    EXPECT_EQ(backend.rows(QStringLiteral("event_marks")).size(), 2);
}

TEST(BackendTables, DuplicateInviteCodeAndPagedSelects)
{
    DevBackend backend;
    TestDevice a(backend), b(backend);
    a.signUp(backend, QStringLiteral("a@example.test"));
    b.signUp(backend, QStringLiteral("b@example.test"));
    const QJsonObject invite{{QStringLiteral("athlete_uuid"), QStringLiteral("arch-1")},
                             {QStringLiteral("invite_code"), QStringLiteral("ABCD2345")},
                             {QStringLiteral("status"), QStringLiteral("pending")}};
    awaitResult(a.client->from(QStringLiteral("coach_links")).insert(invite));
    // 23505 is PostgreSQL's code for a unique violation. The invite code is unique across users,
    // so B's copy collides with A's row even though another user sends it.
    const TableError duplicate = failureOf<TableError>(b.client->from(QStringLiteral("coach_links")).insert(invite));
    EXPECT_EQ(duplicate.code(), QStringLiteral("23505"));

    // The coach redeems; both now see the link.
    awaitResult(b.client->rpc(QStringLiteral("redeem_coach_invite"), {{QStringLiteral("p_code"), QStringLiteral("ABCD2345")}}));
    // Redeeming turned the link from pending to active and recorded B as the coach, which is why B
    // can now select it.
    const QJsonArray seen = awaitResult(b.client->from(QStringLiteral("coach_links")).select().eq(QStringLiteral("status"), QStringLiteral("active")).get());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].toObject().value(QStringLiteral("coach_user_id")).toString(), b.userId());

    // The backend now returns at most four rows per request, whatever range the client asks for.
    backend.setPageLimit(4);
    QJsonArray rows;
    // The numbers are padded to two digits, p-00 to p-09, so that sorting the uuids as text gives
    // the numeric order.
    for (int i = 0; i < 10; ++i)
        rows.append(archerRow(QStringLiteral("p-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("A%1").arg(i)));
    awaitResult(a.client->from(QStringLiteral("archers")).upsert(rows, QStringLiteral("uuid")));
    QStringList names;
    // The offset grows by the backend's limit, not by the 1000 rows requested. Ten rows come as
    // pages of 4, 4 and 2 at offsets 0, 4 and 8.
    for (int offset = 0;; offset += 4) {
        // A fixed order is needed for paging, or rows could repeat or go missing between requests.
        // The false asks for ascending order, as the expected A0 to A9 shows.
        const QJsonArray page = awaitResult(
            a.client->from(QStringLiteral("archers")).select(QStringLiteral("uuid,name")).order(QStringLiteral("uuid"), false).range(offset, 1000).get());
        for (const QJsonValue &row : page)
            names << row.toObject().value(QStringLiteral("name")).toString();
        EXPECT_LE(page.size(), 4);
        // A short page marks the end. With a row count divisible by four, the loop would make one
        // more request and stop on an empty page.
        if (page.size() < 4)
            break;
    }
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("A0,A1,A2,A3,A4,A5,A6,A7,A8,A9"));
}

TEST(BackendStorageAndFunctions, BucketFolderRuleAndFunctionWithoutReply)
{
    DevBackend backend;
    TestDevice a(backend), b(backend);
    a.signUp(backend, QStringLiteral("a@example.test"));
    b.signUp(backend, QStringLiteral("b@example.test"));
    // The first folder is the owner's user id, and access follows from it: B can neither read nor
    // write below A's folder.
    const QString mine = a.userId() + QStringLiteral("/form/1.jpg");
    awaitResult(a.client->upload(QStringLiteral("history-pictures"), mine, "jpeg-1"));
    // A second upload to the same path replaces the content instead of failing.
    awaitResult(a.client->upload(QStringLiteral("history-pictures"), mine, "jpeg-2"));
    EXPECT_EQ(awaitResult(a.client->download(QStringLiteral("history-pictures"), mine)), QByteArray("jpeg-2"));
    EXPECT_THROW(awaitResult(b.client->download(QStringLiteral("history-pictures"), mine)), TableError);
    EXPECT_THROW(awaitResult(b.client->upload(QStringLiteral("history-pictures"), mine, "x")), TableError);
    awaitResult(a.client->removeObjects(QStringLiteral("history-pictures"), {mine}));
    // Reading a removed object fails like a forbidden one, with a TableError rather than empty
    // bytes.
    EXPECT_THROW(awaitResult(a.client->download(QStringLiteral("history-pictures"), mine)), TableError);

    const FunctionResponse ok = awaitResult(a.client->invoke(QStringLiteral("ai-coaching"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("tear-read")}}));
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(ok.data.toObject().value(QStringLiteral("text")).toString().startsWith(QStringLiteral("Stand-in tear-read")));

    // Queued for the next call of the function. The status and the JSON body must both reach the
    // caller through the FunctionError.
    backend.queueAi({{QStringLiteral("status"), 503}, {QStringLiteral("body"), QJsonObject{{QStringLiteral("error"), QStringLiteral("busy")}}}});
    const FunctionError busy = failureOf<FunctionError>(a.client->invoke(QStringLiteral("ai-coaching")));
    EXPECT_EQ(busy.status(), 503);
    EXPECT_EQ(busy.body().toObject().value(QStringLiteral("error")).toString(), QStringLiteral("busy"));

    // Qt sends a request again once when a kept-alive connection closes under it.
    backend.dropNext(QStringLiteral("/functions/v1/send-feedback"), 3);
    const FunctionError none = failureOf<FunctionError>(a.client->invoke(QStringLiteral("send-feedback")));
    // No HTTP reply arrived, so the status is 0 and the transport kind is what tells the caller
    // the cause.
    EXPECT_EQ(none.status(), 0);
    EXPECT_EQ(none.transportKind(), TransportError::Kind::socket);
}

// A sign-out while the token renewal is on its way ends the session for good: the
// late answer of the renewal must not bring it back.
TEST(BackendSession, RenewalAnsweredAfterSignOutIsDropped)
{
    // Tokens last two seconds, so moving the clocks by three expires them without any real
    // waiting.
    DevBackend backend({.tokenTtlS = 2});
    FakeClock clock;
    TestDevice device(backend, &clock);
    device.signUp(backend, QStringLiteral("robin@example.test"));
    backend.advanceClock(3);
    // The client's clock has to pass the expiry too, so that it asks for a new token before it
    // sends the select.
    clock.advanceMs(3000);
    // Holds back the renewal's answer for 600 ms, so that the sign-out below can finish first.
    // Setting it after the sign-up keeps the delay off the sign-up's own requests.
    backend.delayNext(QStringLiteral("/auth/v1/token"), 1, 600);
    // Left running on purpose: this call sets off the renewal that the sign-out then overtakes.
    QFuture<QJsonArray> call = device.client->from(QStringLiteral("archers")).select().get();
    awaitResult(device.client->signOut());
    EXPECT_FALSE(device.client->session().has_value());
    // Whether the call succeeds or fails does not matter, only that it has ended before the
    // session is checked again.
    try {
        awaitResult(call); // ends once the renewal's answer has been handled
    } catch (const std::exception &) {
    }
    // Proves that a renewal was really sent. Without it, the last check would pass even if nothing
    // had tried to bring the session back.
    EXPECT_EQ(backend.countRequests(isRefresh), 1);
    EXPECT_FALSE(device.client->session().has_value());
}

TEST(BackendSession, ShortTokenRenewsOnceForAllWaitingCallsAndIsRestoredFromSecureStorage)
{
    DevBackend backend({.tokenTtlS = 2});
    FakeClock clock;
    TestDevice device(backend, &clock);
    device.signUp(backend, QStringLiteral("robin@example.test"));
    awaitResult(device.client->from(QStringLiteral("archers")).upsert({archerRow(QStringLiteral("u-1"), QStringLiteral("Ann"))}, QStringLiteral("uuid")));
    int refreshed = 0;
    QObject::connect(device.client.get(), &BackendClient::authStateChanged, [&](AuthEvent event) {
        // Counts renewals only; other auth events add nothing.
        refreshed += event == AuthEvent::tokenRefreshed ? 1 : 0;
    });

    // In the first round both clocks move and the client sees the expiry itself. In the second
    // only the backend's clock moves, so the client sends a token it still takes for valid and
    // learns of the expiry from the refusal.
    for (const bool clientKnows : {true, false}) {
        SCOPED_TRACE(clientKnows ? "renewed before sending" : "renewed after an expired-token refusal");
        // Empties the request log, so that each round counts its own renewals.
        backend.clearLog();
        backend.advanceClock(3);
        if (clientKnows)
            clock.advanceMs(3000);
        // All five calls are started before any is awaited, so they meet the expired token
        // together and have to share one renewal.
        std::vector<QFuture<QJsonArray>> calls;
        for (int i = 0; i < 5; ++i)
            calls.push_back(device.client->from(QStringLiteral("archers")).select().get());
        // One row for each call shows that they all went through with the new token, including
        // those refused at first.
        for (auto &call : calls)
            EXPECT_EQ(awaitResult(call).size(), 1);
        EXPECT_EQ(backend.countRequests(isRefresh), 1);
    }
    // One event for each round, not one for each waiting call.
    EXPECT_EQ(refreshed, 2);

    // A new client on the same device restores the session and uses it.
    BackendClient::Options options;
    options.baseUrl = backend.baseUrl();
    options.publishableKey = backend.key();
    // Sharing the first device's storage is what lets the new client find the saved session.
    options.storage = &device.storage;
    options.clock = &clock;
    BackendClient restored(options);
    restored.restoreSession();
    ASSERT_TRUE(restored.session().has_value());
    EXPECT_EQ(awaitResult(restored.from(QStringLiteral("archers")).select().get()).size(), 1);

    // The tokens live in secure storage only.
    const BackendSession session = *restored.session();
    // Confirms that the token really is in the storage, which gives the checks for its absence
    // elsewhere their meaning.
    EXPECT_TRUE(device.storage.entries().value(QLatin1String(BackendClient::sessionKey)).contains(session.refreshToken));
    const QString ring = ErrorLog::instance().snapshot();
    EXPECT_FALSE(ring.contains(session.refreshToken));
    EXPECT_FALSE(ring.contains(session.accessToken));
    // Searches each file below the app data folder, subfolders included, for the refresh token as
    // plain bytes.
    QDirIterator files(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(session.refreshToken.toUtf8())) << file.fileName().toStdString();
    }

    // Unreadable secure storage means signed out.
    device.storage.failOn(MemorySecureStorage::Operation::Read);
    BackendClient locked(options);
    locked.restoreSession();
    EXPECT_FALSE(locked.session().has_value());
}

/*
 * Runs AuthService's Google sign-in against a DevBackend, with a small HTTP client playing the
 * browser. A test builds a GoogleDevice, starts a sign-in and then ends it by a redirect, a
 * refusal, a timeout or a cancel. The authorize address goes from the recorded opener to the
 * browser, and the redirect it answers with leads back to a listener on the device's loopback
 * port. Waiting time passes only when a test advances the scheduler, so the time limit can be
 * checked to the millisecond. Most endings are followed by a check that the port can be bound
 * again.
 */
#include "cloud/auth_service.h"
#include "features/profiles/auth_account_link.h"
#include "platform/url_opener.h"

#include "cloud/cloud_test_support.h"
#include "frame/manual_scheduler.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Listening on port 0 lets the system pick an unused port. The probe closes on return, which
// leaves the port open for the sign-in to bind itself.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Tests by binding: listen fails while another server holds the port. The probe closes on return,
// so asking does not occupy the port.
bool portFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

// The browser of the test: plain GETs that follow no redirect.
class Browser
{
public:
    struct Visit
    {
        int status = 0; // 0: no answer (nothing listens)
        QByteArray body;
        QUrl location;
    };

    Visit get(const QUrl &url)
    {
        QNetworkRequest request(url);
        // Qt 6 follows redirects by default. The manual policy keeps the 302 and its Location
        // visible, so the test decides when the callback is visited and with which query.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = _network.get(request);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); })) << url.toString().toStdString();
        Visit visit;
        // Without an HTTP answer the attribute is an invalid QVariant and toInt() gives 0, the
        // value the tests read as nothing listening.
        visit.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        visit.body = reply->readAll();
        visit.location = QUrl::fromEncoded(reply->rawHeader("Location"));
        reply->deleteLater();
        return visit;
    }

private:
    QNetworkAccessManager _network;
};

// Works on its own copy of the address, so the caller's stays intact. Removing the key first means
// it appears once with the new value, not beside the old one.
QUrl withQueryItem(QUrl url, const QString &key, const QString &value)
{
    QUrlQuery query(url);
    query.removeAllQueryItems(key);
    query.addQueryItem(key, value);
    url.setQuery(query);
    return url;
}

// A failed ASSERT leaves only this helper. The test is marked as failed but carries on after the
// call.
void saveArtifact(const QString &name, const QByteArray &bytes)
{
    QFile file(testArtifactDir() + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One installation with the Google sign-in on a free port, its browser opener
// recorded and its wait bounded by a hand-driven scheduler.
struct GoogleDevice
{
    explicit GoogleDevice(DevBackend &backend)
        : device(backend), port(freePort()), auth(*device.client, options(), nullptr)
    {
    }

    // Called from the constructor's initializer list while auth is being built, so it may use only
    // members declared before auth.
    AuthService::Options options()
    {
        AuthService::Options o;
        o.opener = &opener;
        o.googlePort = port;
        // The timeout test relies on this bound: 999 ms must leave the sign-in waiting and one
        // more must end it.
        o.googleWaitMs = 1000;
        o.scheduler = &scheduler;
        return o;
    }

    // Starts the sign-in and returns the authorize address the browser was sent to.
    QUrl start(QFuture<void> &future)
    {
        // The address is read straight after the call, so the opener has to be used before
        // signInWithGoogle returns. If nothing was opened, the result is an empty QUrl.
        future = auth.signInWithGoogle();
        return opener.opened.isEmpty() ? QUrl() : opener.opened.last();
    }

    // Declaration order matters: opener, scheduler and port must exist before auth takes its
    // options, and auth, declared last, is destroyed before the objects it points to.
    TestDevice device;
    RecordingUrlOpener opener;
    ManualScheduler scheduler;
    quint16 port;
    AuthService auth;
};

} // namespace

TEST(AccessGoogle, BrowserRedirectEndsTheWaitOnlyWithItsStateThenSignsIn)
{
    DevBackend backend;
    GoogleDevice google(backend);
    ChangeCounter changes(&google.auth);
    Browser browser;

    QFuture<void> signIn;
    const QUrl authorize = google.start(signIn);
    ASSERT_EQ(google.opener.opened.size(), 1);
    const QUrlQuery asked(authorize);
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    // The redirect address is percent-encoded inside the query, so it is fully decoded before the
    // comparison.
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
              QStringLiteral("http://127.0.0.1:%1/login-callback").arg(google.port));
    EXPECT_GE(asked.queryItemValue(QStringLiteral("state")).size(), 32);
    EXPECT_TRUE(google.auth.googleSignInWaiting());

    // The stand-in's authorize page sends the browser back to the loopback address.
    const Browser::Visit authorized = browser.get(authorize);
    ASSERT_EQ(authorized.status, 302);
    const QUrl callback = authorized.location;
    ASSERT_EQ(callback.port(), google.port);

    // Three visits that must not end the wait: another path gets 404, a changed state gets 400,
    // and the right state without a code gets 400 too.
    EXPECT_EQ(browser.get(QUrl(QStringLiteral("http://127.0.0.1:%1/favicon.ico").arg(google.port))).status, 404);
    EXPECT_EQ(browser.get(withQueryItem(callback, QStringLiteral("state"), QStringLiteral("forged"))).status, 400);
    QUrl withoutCode = callback;
    // setQuery replaces the whole query, so only the state survives and the code is gone.
    withoutCode.setQuery(QStringLiteral("state=") + QUrlQuery(callback).queryItemValue(QStringLiteral("state")));
    EXPECT_EQ(browser.get(withoutCode).status, 400);
    EXPECT_FALSE(signIn.isFinished());
    EXPECT_EQ(changes.count(), 0);

    const Browser::Visit page = browser.get(callback);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("<title>Signed in -- Quivora</title>"));
    EXPECT_TRUE(page.body.contains("You're signed in"));
    EXPECT_TRUE(page.body.contains("You can close this tab and go back to Quivora."));
    EXPECT_TRUE(page.body.contains("alt=\"Quivora\""));
    EXPECT_TRUE(page.body.contains("data:image/png;base64,iVBOR")); // the logo travels inside the page
    saveArtifact(QStringLiteral("access_google_signed_in.html"), page.body);

    awaitResult(signIn);
    EXPECT_TRUE(google.auth.signedIn());
    EXPECT_EQ(google.auth.user()->provider(), QStringLiteral("google"));
    // One notification covers the whole sign-in; the rejected visits before it raised none.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(google.auth.googleSignInWaiting());
    // The timeout entry must leave the scheduler on success, not only when it fires.
    EXPECT_EQ(google.scheduler.active(), 0u);

    // The server is gone: a second visit finds nothing listening, and the port is free.
    EXPECT_EQ(browser.get(callback).status, 0);
    EXPECT_TRUE(portFree(google.port));
}

TEST(AccessGoogle, RefusedRedirectShowsTheFailurePageAndFailsWithTheAuthError)
{
    DevBackend backend;
    GoogleDevice google(backend);
    Browser browser;
    // Set before the browser visits the authorize page, since it applies to the next authorize
    // request.
    backend.refuseNextAuthorize(QStringLiteral("access_denied"), QStringLiteral("The user denied access"));

    QFuture<void> signIn;
    const Browser::Visit authorized = browser.get(google.start(signIn));
    ASSERT_EQ(authorized.status, 302);
    const Browser::Visit page = browser.get(authorized.location);
    // The failure page is also sent with status 200, so only its text tells it from the success
    // page.
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("Sign-in didn't finish"));
    EXPECT_TRUE(page.body.contains("Go back to Quivora and try again."));
    EXPECT_FALSE(page.body.contains("You're signed in"));
    saveArtifact(QStringLiteral("access_google_not_signed_in.html"), page.body);

    // The error carries the description sent by the backend, not the short code access_denied.
    EXPECT_EQ(failureOf<AuthError>(signIn).message(), QStringLiteral("The user denied access"));
    EXPECT_FALSE(google.auth.signedIn());
    EXPECT_TRUE(portFree(google.port));
}

TEST(AccessGoogle, TakenPortTimeOutAndCancelEachFailAndFreeThePort)
{
    DevBackend backend;
    GoogleDevice google(backend);

    {
        // The block limits the lifetime of the other server. Its destructor frees the port for the
        // sign-ins that follow.
        QTcpServer other;
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, google.port));
        EXPECT_EQ(failureOf<AuthError>(google.auth.signInWithGoogle()).message(),
                  QString::fromUtf8(AuthService::portTakenMessage));
        // The port is claimed before the browser is sent anywhere, so a taken port opens no page.
        EXPECT_TRUE(google.opener.opened.isEmpty());
        EXPECT_FALSE(google.auth.googleSignInWaiting());
    }

    QFuture<void> first = google.auth.signInWithGoogle();
    // Only one sign-in waits at a time: the second finds its port taken.
    EXPECT_EQ(failureOf<AuthError>(google.auth.signInWithGoogle()).message(),
              QString::fromUtf8(AuthService::portTakenMessage));
    // The refused second attempt must leave the first one waiting. 999 of its 1000 ms change
    // nothing, and the last one ends it.
    google.scheduler.advance(999);
    EXPECT_FALSE(first.isFinished());
    google.scheduler.advance(1);
    EXPECT_EQ(failureOf<AuthError>(first).message(), QString::fromUtf8(AuthService::timedOutMessage));
    EXPECT_TRUE(portFree(google.port));

    QFuture<void> cancelled = google.auth.signInWithGoogle();
    google.auth.cancelGoogleSignIn();
    // A cancel ends the future with its own exception type, which lets callers tell it from an
    // AuthError.
    EXPECT_THROW(awaitResult(cancelled), GoogleSignInCancelled);
    EXPECT_TRUE(portFree(google.port));
    EXPECT_EQ(google.scheduler.active(), 0u);
    google.auth.cancelGoogleSignIn(); // nothing waits: nothing happens
    EXPECT_FALSE(google.auth.signedIn());
}

TEST(AccessGoogle, AccountLinkReportsACancelApartFromFailures)
{
    DevBackend backend;
    GoogleDevice google(backend);
    AuthAccountLink link(google.auth);

    // The outer optional says whether the callback has run, the inner one whether it reported a
    // failure.
    std::optional<std::optional<AccountFailure>> outcome;
    link.signInWithGoogle([&](const std::optional<AccountFailure> &failure) { outcome = failure; });
    link.cancelGoogle();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->kind, AccountFailure::Kind::GoogleCancelled);

    // Cleared so that the next wait cannot be satisfied by the outcome of the cancelled attempt.
    outcome.reset();
    link.signInWithGoogle([&](const std::optional<AccountFailure> &failure) { outcome = failure; });
    google.scheduler.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->kind, AccountFailure::Kind::Auth);
    EXPECT_EQ((*outcome)->message, QString::fromUtf8(AuthService::timedOutMessage));
}

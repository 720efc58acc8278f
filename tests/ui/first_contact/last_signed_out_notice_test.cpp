// A computer whose session the backend ended (another computer signed out of every
// device) lands on the welcome page at its next request, and the page says why.

#include "cloud/auth_service.h"
#include "cloud/backend_client.h"
#include "cloud/sync_service.h"
#include "common/dev_backend.h"
#include "data/app_database.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/account/account_card.h"
#include "platform/memory_secure_storage.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace last_signed_out_notice {

// The program signs this account up and signOutEverywhere() signs in to it from a second client,
// so both sides must use the same pair.
const QString email = QStringLiteral("robin@example.com");
const QString password = QStringLiteral("arrows-and-bows-42");

// Signs every session of the account out, as a sign-out of all devices elsewhere does.
void signOutEverywhere(DevBackend &backend)
{
    // Storage of its own keeps this client's session apart from the program's. It is declared
    // before the client that gets its address, so it outlives that client.
    MemorySecureStorage storage;
    BackendClient::Options options;
    options.baseUrl = backend.baseUrl();
    options.publishableKey = backend.key();
    options.storage = &storage;
    BackendClient other(options);
    awaitResult(other.signInWithPassword(email, password));
    QNetworkAccessManager network;
    QUrl url = backend.baseUrl();
    url.setPath(QStringLiteral("/auth/v1/logout"));
    // Global scope ends every session of the account, the program's included, not just the one
    // whose token is sent.
    url.setQuery(QStringLiteral("scope=global"));
    QNetworkRequest request(url);
    request.setRawHeader("apikey", backend.key().toUtf8());
    request.setRawHeader("Authorization", "Bearer " + other.session()->accessToken.toUtf8());
    QNetworkReply *reply = network.post(request, QByteArray());
    // A fatal assertion returns only from this function, so the caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
    reply->deleteLater();
}


TEST(LastSignedOutNotice, TheWelcomePageSaysTheBackendEndedTheSignIn)
{
    // Declared before the variables and the program, the backend is destroyed last and is there
    // for as long as the program runs.
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    ScopedVariable url("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
    ScopedVariable key("QUIVORA_BACKEND_KEY", backend.key().toUtf8());
    RunningProgram::Setup setup;
    setup.keyring = [] { return std::make_unique<MemorySecureStorage>(); };
    // The signed-out start opens on the welcome page, not the preview tour.
    setup.seed = [](AppDatabase &database) {
        database.setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
    };
    setup.afterStart = [](ServiceRegistry &registry) { registry.add<HostLookup>(std::make_unique<OnlineLookup>()); };
    RunningProgram program(setup);
    AuthService &auth = program.registry().get<AuthService>();
    awaitResult(auth.signUp(email, password));
    awaitResult(auth.verifySignupCode(email, backend.lastCode(email)));
    ASSERT_TRUE(auth.signedIn());
    // Looks the label up afresh on each call, so null means the window has no such label at that
    // moment.
    const auto notice = [&] { return program.window().findChild<QLabel *>(QStringLiteral("signedOutByBackendNotice")); };
    // With no notice while signed in, the one found later must come from the ended session.
    EXPECT_EQ(notice(), nullptr);

    ASSERT_NO_FATAL_FAILURE(signOutEverywhere(backend));
    // The sign-out happened on the backend alone; the program finds out when this sync makes a
    // request with its ended session.
    program.registry().get<SyncService>().sync();
    // Waiting for the sign-out and then for the label shows which of the two steps failed.
    ASSERT_TRUE(waitUntil([&] { return !auth.signedIn(); }));
    ASSERT_TRUE(waitUntil([&] { return notice() && notice()->isVisible(); }));
    EXPECT_EQ(notice()->text(), QString::fromUtf8(AccountLink::signedOutByBackendNotice));
    ASSERT_NE(shown<AccountCard>(&program.window()), nullptr);
    ScopedAppTheme theme(false);
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        program.settle();
        program.window().grab().save(testArtifactDir() + QStringLiteral("/last_signed_out_notice_")
                                     + (dark ? QStringLiteral("dark.png") : QStringLiteral("light.png")));
    }

    // Signing in again clears it.
    awaitResult(auth.signIn(email, password));
    // A label that is gone and one that is merely hidden both count as cleared.
    EXPECT_TRUE(waitUntil([&] { return !notice() || !notice()->isVisible(); }));
}

} // namespace last_signed_out_notice

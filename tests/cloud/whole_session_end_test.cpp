// How a session ends: a sign-out ends it at the backend also after its token expired;
// only a renewal the backend refuses for good signs the user out, and the notice of it
// says what the backend said and stays until the user acts; the stand-in's sessions
// from an older data folder end with a sign-out too.

#include "cloud/program_account_support.h"
#include "data/app_database.h"
#include "data/sql_connection.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/gates/onboarding_screen.h"
#include "support/service_registry.h"
#include "ui/ui_test_support.h"

#include "common/stepped_time.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>

namespace whole_session_end {

const QString account = QStringLiteral("robin@example.test");
const QString password = QStringLiteral("archery-123");
constexpr qint64 pastTheTokensLifetimeMs = 2 * 3600 * 1000;


// The backend's answer to a renewal with this refresh token.
int renewalStatus(DevBackend &backend, const QString &refreshToken)
{
    QUrlQuery grant;
    grant.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    return backend.statusOf("POST", QStringLiteral("/auth/v1/token"), {}, grant,
                            QByteArray(R"({"refresh_token":")") + refreshToken.toUtf8() + "\"}");
}

// The statuses of the sign-outs the stand-in received, in order.
QList<int> logoutStatuses(DevBackend &backend)
{
    QList<int> statuses;
    for (const QJsonValue &entry : backend.log())
        if (entry.toObject().value(QStringLiteral("path")).toString() == QLatin1String("/auth/v1/logout"))
            statuses.append(entry.toObject().value(QStringLiteral("status")).toInt());
    return statuses;
}

// Signed in, then no request for longer than the token lives (on both clocks), then
// Sign out: the session ends at the backend, not only on the device. Without the
// backend it ends on the device all the same.
TEST(WholeSessionEnd, ASignOutAfterTheTokensLifetimeEndsTheSessionAtTheBackend)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    SteppedTime time;
    TestDevice device(backend, &time.clock, &time);
    device.signUp(backend, account);
    const BackendSession kept = device.client->session().value();

    time.advance(pastTheTokensLifetimeMs);
    backend.advanceClock(pastTheTokensLifetimeMs / 1000.0);
    backend.clearLog();
    awaitResult(device.client->signOut());

    EXPECT_FALSE(device.client->session().has_value());
    EXPECT_FALSE(device.client->sessionEndedByBackend()) << "the user's own sign-out";
    EXPECT_EQ(device.storage.read(QLatin1String(BackendClient::sessionKey)), std::nullopt);
    EXPECT_EQ(logoutStatuses(backend), QList<int>{204});
    EXPECT_EQ(renewalStatus(backend, kept.refreshToken), 400) << "the session still renews";

    awaitResult(device.client->signInWithPassword(account, password));
    time.advance(pastTheTokensLifetimeMs);
    backend.dropNext(QStringLiteral("/auth/v1/*"), 1);
    QFuture<void> signingOut = device.client->signOut();
    EXPECT_FALSE(device.client->session().has_value()) << "the device forgets the session at once";
    awaitResult(signingOut);
    EXPECT_FALSE(device.client->session().has_value());
    EXPECT_FALSE(device.client->sessionEndedByBackend());
}

// A renewal refused in passing (a rate limit, a server error, no answer) keeps the user
// signed in and the next call renews; one refused for good signs out, and says whether
// the account is gone.
TEST(WholeSessionEnd, OnlyARenewalRefusedForGoodSignsTheUserOut)
{
    struct Case
    {
        const char *what;
        int status; // 0: the connection drops
        const char *errorCode;
        BackendClient::SessionEnd end;
    };
    const Case cases[] = {
        {"rate limit", 429, "over_request_rate_limit", BackendClient::SessionEnd::none},
        {"server error", 500, "unexpected_failure", BackendClient::SessionEnd::none},
        {"unavailable", 503, "", BackendClient::SessionEnd::none},
        {"no network", 0, "", BackendClient::SessionEnd::none},
        {"revoked", 400, "refresh_token_not_found", BackendClient::SessionEnd::ended},
        {"unauthorised", 401, "", BackendClient::SessionEnd::ended},
        {"account gone", 403, "user_not_found", BackendClient::SessionEnd::accountDeleted},
    };
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    SteppedTime time;
    TestDevice device(backend, &time.clock, &time);
    device.signUp(backend, account);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!device.client->session())
            awaitResult(device.client->signInWithPassword(account, password));
        time.advance(pastTheTokensLifetimeMs);
        backend.advanceClock(pastTheTokensLifetimeMs / 1000.0);
        // A passing answer meets both renewals of the call (before it, and after its
        // refusal); one for good ends the session at the first.
        const QString renew = QStringLiteral("/auth/v1/token");
        const int renewals = c.end == BackendClient::SessionEnd::none ? 2 : 1;
        if (c.status == 0)
            backend.dropNext(renew, renewals);
        else
            backend.failNext(renew, renewals, c.status,
                             {{QStringLiteral("code"), c.status}, {QStringLiteral("error_code"), QString::fromLatin1(c.errorCode)},
                              {QStringLiteral("msg"), QStringLiteral("Refused")}});
        try {
            awaitResult(device.client->from(QStringLiteral("archers")).select().get());
        } catch (const BackendError &) {
        }
        EXPECT_EQ(device.client->sessionEnd(), c.end);
        EXPECT_EQ(device.client->session().has_value(), c.end == BackendClient::SessionEnd::none);
        if (c.end == BackendClient::SessionEnd::none) {
            // Later, the backend answers again: the call renews and goes through.
            EXPECT_NO_THROW(awaitResult(device.client->from(QStringLiteral("archers")).select().get()));
            EXPECT_TRUE(device.client->session().has_value());
        }
    }
}

// Overwrites the stand-in's tokens table as a data folder from before sessions were
// told apart had it (no session column).
void makeTokensOlder(DevBackend &backend)
{
    SqlConnection db(QDir(backend.dataDir()).filePath(QStringLiteral("devbackend.db")));
    db.execute(QStringLiteral("ALTER TABLE tokens DROP COLUMN sid"));
}

// Sessions kept in an older data folder: a sign-out on the device (its token alive)
// ends the session there too, its renewal included; one sign-in is one session.
TEST(WholeSessionEnd, TheStandInEndsASessionKeptFromAnOlderDataFolder)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    TestDevice device(backend);
    device.signUp(backend, account);
    const BackendSession kept = device.client->session().value();
    ASSERT_NO_FATAL_FAILURE(makeTokensOlder(backend));
    ASSERT_TRUE(backend.restart());

    backend.clearLog();
    awaitResult(device.client->signOut());
    EXPECT_EQ(logoutStatuses(backend), QList<int>{204});
    EXPECT_EQ(renewalStatus(backend, kept.refreshToken), 400) << "the older session still renews";
    QUrlQuery none;
    EXPECT_EQ(backend.statusOf("POST", QStringLiteral("/auth/v1/logout"), kept.accessToken, none), 401);

    // Sessions begun after the upgrade stay one a sign-in, as before.
    TestDevice first(backend), second(backend);
    awaitResult(first.client->signInWithPassword(account, password));
    awaitResult(second.client->signInWithPassword(account, password));
    const BackendSession secondSession = second.client->session().value();
    awaitResult(first.client->signOut());
    EXPECT_EQ(renewalStatus(backend, secondSession.refreshToken), 200) << "another computer's session ended";
}

// The gate's host check answers "online" at once.
class OnlineLookup final : public HostLookup
{
public:
    void lookup(const QString &, std::function<void(bool)> done) override { done(true); }
};

// The account gate of a signed-out start, as a new run shows it.
struct Gate
{
    explicit Gate(ServiceRegistry &registry) : gate(registry, lookup, QStringLiteral("control"))
    {
        gate.resize(520, 720);
        gate.show();
    }
    QLabel *notice() const
    {
        QApplication::processEvents();
        auto *label = gate.findChild<QLabel *>(QStringLiteral("signedOutByBackendNotice"));
        return label && label->isVisible() ? label : nullptr;
    }

    OnlineLookup lookup;
    AccountGate gate;
};

// The notice after the backend ended the session names what the backend said, is kept
// in the settings across runs, and goes when the user dismisses it or signs in again.
TEST(WholeSessionEnd, TheNoticeSaysWhatTheBackendSaidAndStaysUntilTheUserActs)
{
    struct Case
    {
        const char *what;
        bool deleted;
        const char *notice;
        const char *shot;
    };
    const Case cases[] = {
        {"ended by a sign-out everywhere", false, AccountLink::signedOutByBackendNotice, "ended"},
        {"account deleted on another computer", true, AccountLink::accountDeletedNotice, "account_deleted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DevBackend backend;
        ASSERT_TRUE(backend.isRunning());
        QTemporaryDir dir;
        std::unique_ptr<AppDatabase> database = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
        const QString key = QString::fromLatin1(AuthAccountLink::signedOutSetting);
        {
            ProgramAccount elsewhere(backend);
            elsewhere.device.signUp(backend, account);
            SteppedTime time;
            TestDevice here(backend, &time.clock, &time);
            AuthService auth(*here.client);
            AuthAccountLink link(auth, *database);
            awaitResult(here.client->signInWithPassword(account, password));
            if (c.deleted) {
                ASSERT_FALSE(elsewhere.run([&](auto done) { elsewhere.link.deleteAccount(done); }));
            } else {
                QUrlQuery everywhere;
                everywhere.addQueryItem(QStringLiteral("scope"), QStringLiteral("global"));
                ASSERT_EQ(backend.statusOf("POST", QStringLiteral("/auth/v1/logout"),
                                           elsewhere.device.client->session()->accessToken, everywhere),
                          204);
            }
            time.advance(pastTheTokensLifetimeMs);
            try {
                awaitResult(here.client->from(QStringLiteral("archers")).select().get());
            } catch (const BackendError &) {
            }
            ASSERT_FALSE(link.signedIn());
            EXPECT_TRUE(link.signedOutByBackend());
            EXPECT_EQ(link.accountDeletedByBackend(), c.deleted);
        }

        // The next run, signed out: the gate still says why.
        ProgramAccount next(backend);
        AuthAccountLink link(next.auth, *database);
        ServiceRegistry registry;
        registry.addExternal(*database);
        registry.addExternal<AccountLink>(link);
        ScopedAppTheme theme(false);
        {
            Gate shown(registry);
            ASSERT_TRUE(waitUntil([&] { return shown.notice() != nullptr; }));
            EXPECT_EQ(shown.notice()->text(), QString::fromUtf8(c.notice));
            EXPECT_FALSE(shown.notice()->text().contains(QLatin1String("password change")));
            for (const bool dark : {false, true}) {
                theme.apply(dark);
                QApplication::processEvents();
                shown.gate.grab().save(testArtifactDir()
                                       + QStringLiteral("/whole_signed_out_notice_%1_%2.png")
                                             .arg(QString::fromLatin1(c.shot), dark ? QStringLiteral("dark")
                                                                                    : QStringLiteral("light")));
            }
            theme.apply(false);

            auto *dismiss = shown.gate.findChild<QPushButton *>(QStringLiteral("dismissSignedOutNotice"));
            ASSERT_NE(dismiss, nullptr);
            dismiss->click();
            EXPECT_TRUE(waitUntil([&] { return shown.notice() == nullptr && !link.signedOutByBackend(); }));
            EXPECT_EQ(database->getSetting(key).value_or(QString()), QString());
        }
        Gate again(registry);
        QApplication::processEvents();
        EXPECT_EQ(again.notice(), nullptr) << "dismissed, yet shown again";
    }
}

// A new sign-in clears a kept notice.
TEST(WholeSessionEnd, ASignInClearsTheKeptNotice)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
    const QString key = QString::fromLatin1(AuthAccountLink::signedOutSetting);
    database->setSetting(key, QStringLiteral("ended"));
    ProgramAccount program(backend);
    program.device.signUp(backend, account);
    awaitResult(program.device.client->signOut());
    AuthAccountLink link(program.auth, *database);
    EXPECT_TRUE(link.signedOutByBackend());

    ASSERT_FALSE(program.run([&](auto done) { link.signIn(account, password, done); }));
    EXPECT_EQ(database->getSetting(key).value_or(QString()), QString());
    awaitResult(program.device.client->signOut());
    EXPECT_FALSE(link.signedOutByBackend()) << "the user's own sign-out";
}

// Signing in before the sign-up's code was entered: the message speaks of the code
// the mail carries, as the stand-in's mail does.
TEST(WholeSessionEnd, TheUnconfirmedSignInMessageNamesTheMailedCode)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    ProgramAccount program(backend);
    ASSERT_FALSE(program.run([&](auto done) { program.link.signUp(account, password, done); }));
    const QJsonArray mails = backend.outbox(account);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().toObject().value(QStringLiteral("code")).toString().size(), 6);
    EXPECT_TRUE(mails.first().toObject().value(QStringLiteral("link")).isNull()) << "the mail carries a link";

    const std::optional<AccountFailure> failure =
        program.run([&](auto done) { program.link.signIn(account, password, done); });
    ASSERT_TRUE(failure);
    const QString shown = profiles::_plainAuthMessage(failure->message);
    EXPECT_EQ(shown, QStringLiteral("This email hasn't been confirmed yet. Tap \"Resend code\" on the sign-up screen, "
                                    "then enter the 6-digit code we email you."));
    EXPECT_FALSE(shown.contains(QLatin1String("link")));
}

} // namespace whole_session_end

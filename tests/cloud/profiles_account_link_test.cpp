#include "cloud/auth_service.h"
#include "cloud/device_id.h"
#include "features/profiles/auth_account_link.h"

#include "cloud/program_account_support.h"

#include <gtest/gtest.h>

namespace {

const QString linkPassword = QStringLiteral("Archery-123");

} // namespace

TEST(ProfilesAccountLink, SignUpVerifyWrongPasswordAndSignOutAgainstTheBackend)
{
    DevBackend backend;
    ProgramAccount account(backend);
    AuthAccountLink &link = account.link;
    // The checks use a lower bound or an earlier value, so one operation may announce several
    // changes.
    int changes = 0;
    QObject::connect(&link, &AccountLink::changed, [&changes] { ++changes; });
    const QString email = QStringLiteral("robin@example.com");

    EXPECT_FALSE(account.run([&](auto done) { link.signUp(email, linkPassword, done); }));
    EXPECT_FALSE(link.signedIn());
    // The refused code must not spend the sign-up: the real code is accepted for the same address
    // just below.
    const std::optional<AccountFailure> wrongCode =
        account.run([&](auto done) { link.verifyCode(email, QStringLiteral("000000"), done); });
    ASSERT_TRUE(wrongCode);
    EXPECT_EQ(wrongCode->kind, AccountFailure::Kind::Auth);
    EXPECT_FALSE(wrongCode->message.isEmpty());

    EXPECT_FALSE(account.run([&](auto done) { link.verifyCode(email, backend.lastCode(email), done); }));
    EXPECT_TRUE(link.signedIn());
    EXPECT_EQ(link.email(), email);
    EXPECT_GE(changes, 1);

    const int beforeSignOut = changes;
    EXPECT_FALSE(account.run([&](auto done) { link.signOut(done); }));
    EXPECT_FALSE(link.signedIn());
    EXPECT_GT(changes, beforeSignOut);

    const std::optional<AccountFailure> wrong =
        account.run([&](auto done) { link.signIn(email, QStringLiteral("Not-the-password-9"), done); });
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->kind, AccountFailure::Kind::Auth);
    EXPECT_EQ(wrong->message, QStringLiteral("Invalid login credentials"));
    EXPECT_FALSE(link.signedIn());

    // A refused password leaves nothing behind that stops the right one from working on the same
    // link.
    EXPECT_FALSE(account.run([&](auto done) { link.signIn(email, linkPassword, done); }));
    EXPECT_TRUE(link.signedIn());
}

TEST(ProfilesAccountLink, FailuresBecomeAuthMessagesOrAFixedSentence)
{
    const QString other = QStringLiteral("Something went wrong. Check your connection and try again.");
    DevBackend backend;
    const QString blocked = QStringLiteral("blocked@example.com");
    backend.block(blocked);
    ProgramAccount account(backend);
    // The deletion cases need a session, and kim's has to survive every failure in the table,
    // because the real deletion further down uses it.
    account.device.signUp(backend, QStringLiteral("kim@example.com"), linkPassword);
    AuthAccountLink &link = account.link;
    const struct
    {
        const char *name;
        // Arms the faults just before the operation runs. The counts match what one deletion
        // sends: with one 401 instead of two, the repeated request would go through and delete the
        // account.
        std::function<void()> arrange;
        std::function<void(AccountLink::Done)> operation;
        AccountFailure::Kind kind;
        QString message;
    } cases[] = {
        {"blocked sign-up", [] {}, [&](auto done) { link.signUp(blocked, linkPassword, done); }, AccountFailure::Kind::Auth,
         QStringLiteral("This device or email can't create a new account. If you think that's a mistake, email %1 "
                        "and we'll look into it.")
             .arg(supportEmailAddress())},
        // A 401 renews the token and is sent once more: both refused.
        {"deletion refused", [&] { backend.failNext(QStringLiteral("/functions/v1/delete-account"), 2, 401); },
         [&](auto done) { link.deleteAccount(done); }, AccountFailure::Kind::Auth,
         QStringLiteral("Please sign in again, then retry.")},
        {"deletion failed", [&] { backend.failNext(QStringLiteral("/functions/v1/delete-account"), 1, 500); },
         [&](auto done) { link.deleteAccount(done); }, AccountFailure::Kind::Auth,
         QStringLiteral("Couldn't delete the account. Check your connection and try again.")},
    };
    for (const auto &c : cases) {
        c.arrange();
        const std::optional<AccountFailure> failure = account.run(c.operation);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->kind, c.kind) << c.name;
        EXPECT_EQ(failure->message, c.message) << c.name;
    }
    // Nothing listens at the address: no backend message, so the fixed sentence.
    {
        // A separate client, service and link, each built on the one before, hence the order. Here
        // account.run only does the waiting; kim's session is not involved.
        BackendClient::Options options;
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
        options.publishableKey = backend.key();
        BackendClient unreachable(options);
        AuthService auth(unreachable);
        AuthAccountLink offline(auth);
        const std::optional<AccountFailure> failure =
            account.run([&](auto done) { offline.sendPasswordReset(QStringLiteral("kim@example.com"), done); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, AccountFailure::Kind::Other);
        EXPECT_EQ(failure->message, other);
    }
    EXPECT_EQ(backend.records(QStringLiteral("rpc")).size(), 1); // the blocked check only: no sign-up followed
    EXPECT_TRUE(link.signedIn());

    // The armed faults are used up by now, so this deletion succeeds and ends the session.
    EXPECT_FALSE(account.run([&](auto done) { link.deleteAccount(done); }));
    EXPECT_FALSE(link.signedIn());
    EXPECT_EQ(backend.countRequests([](const QJsonObject &request) {
                  return request.value(QStringLiteral("path")).toString() == QLatin1String("/auth/v1/signup");
              }),
              1); // kim's own sign-up; the blocked address never reached it
    // Without a session there is nothing to delete and nothing is called.
    backend.clearLog();
    // No value counts as success: deleting without a session is not reported as a failure.
    EXPECT_FALSE(account.run([&](auto done) { link.deleteAccount(done); }));
    EXPECT_EQ(backend.log().size(), 0);
}

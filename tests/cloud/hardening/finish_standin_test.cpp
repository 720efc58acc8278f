// The stand-in holds an account against guessed passwords and keeps pending sign-ups
// across its restarts, and large anonymous posts leave its memory small.

#include "common/test_support.h"
#include "features/profiles/profile_rules.h"

#include "cloud/program_account_support.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString wrongPasswordText = QStringLiteral("Invalid login credentials");
const QString limitShownText = QStringLiteral("Too many codes or tries for this email. Wait up to an hour, then try again.");
const QString notConfirmedText = QStringLiteral("Email not confirmed");

// What the program's account card shows for a refused sign-in.
QString shownForSignIn(ProgramAccount &account, const QString &email, const QString &password)
{
    const std::optional<AccountFailure> failure
        = account.run([&](AccountLink::Done done) { account.link.signIn(email, password, done); });
    if (!failure)
        return QStringLiteral("(signed in)");
    EXPECT_EQ(failure->kind, AccountFailure::Kind::Auth);
    return profiles::_plainAuthMessage(failure->message);
}

} // namespace

// Wrong passwords as fast as the stand-in answers, at a confirmed account and at
// one whose sign-up waits for its code: ten are checked in the hour, then every
// answer is the rate-limit error, which the program shows as it shows the codes'
// limit; the right password is refused too until the hour has passed. The count is
// each address's own: the next address and a bystander are not held up.
TEST(FinishStandInPassword, WrongPasswordsStopAtTheHourlyBound)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    const QString password = QStringLiteral("Owners-secret-1");
    const QString confirmedEmail = QStringLiteral("owner@example.test");
    const QString pendingEmail = QStringLiteral("newcomer@example.test");
    const QString bystanderEmail = QStringLiteral("bystander@example.test");
    ProgramAccount owner(backend);
    owner.device.signUp(backend, confirmedEmail, password);
    awaitResult(owner.device.client->signOut());
    awaitResult(owner.device.client->signUp(pendingEmail, password));
    TestDevice bystander(backend);
    bystander.signUp(backend, bystanderEmail, password);
    awaitResult(bystander.client->signOut());

    TestDevice attacker(backend);
    for (const QString &email : {confirmedEmail, pendingEmail}) {
        SCOPED_TRACE(email.toStdString());
        int checked = 0;
        for (int guess = 0; guess < 30; ++guess) {
            const AuthError refused = failureOf<AuthError>(
                attacker.client->signInWithPassword(email, QStringLiteral("guess-%1").arg(guess)));
            if (refused.message() == wrongPasswordText)
                ++checked;
            else
                EXPECT_EQ(profiles::_plainAuthMessage(refused.message()), limitShownText) << guess;
        }
        EXPECT_EQ(checked, 10);
        EXPECT_FALSE(attacker.client->currentUser());
        // The owner's own password, in the program, meets the same limit.
        EXPECT_EQ(shownForSignIn(owner, email, password), limitShownText);
        EXPECT_FALSE(owner.device.client->currentUser());
    }
    awaitResult(bystander.client->signInWithPassword(bystanderEmail, password));
    EXPECT_TRUE(bystander.client->currentUser());

    backend.advanceClock(3601);
    EXPECT_EQ(failureOf<AuthError>(owner.device.client->signInWithPassword(pendingEmail, password)).message(),
              notConfirmedText);
    EXPECT_EQ(shownForSignIn(owner, confirmedEmail, password), QStringLiteral("(signed in)"));
    EXPECT_TRUE(owner.device.client->currentUser());
}

// Three unauthenticated 20 MB feedback posts of nothing but empty objects: what the
// stand-in keeps of them is bounded by its record budget, so its memory stays small,
// and the calls it keeps still read back whole.
TEST(FinishStandInMemory, ThreeLargeFeedbackPostsLeaveItUnder100MB)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    QUrl url = backend.baseUrl();
    url.setPath(QStringLiteral("/functions/v1/send-feedback"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("apikey", backend.key().toUtf8());
    QByteArray empties = "[";
    empties.append(QByteArray("{},").repeated((20 << 20) / 3 - 1));
    empties.append("{}]");
    ASSERT_LE(empties.size(), 20 << 20);

    QNetworkAccessManager network;
    const auto post = [&](const QByteArray &body) {
        QNetworkReply *reply = network.post(request, body);
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        reply->deleteLater();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(post(empties), 200) << i;
    const qint64 resident = backend.residentKiB();
    ASSERT_GT(resident, 0);
    EXPECT_LT(resident, 100 * 1024) << resident << " KiB";

    EXPECT_EQ(post(R"({"category":"Bug report","subject":"After the large ones"})"), 200);
    const QJsonArray kept = backend.records(QStringLiteral("send-feedback"));
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(kept.last().toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("subject")).toString(),
              QStringLiteral("After the large ones"));
}

// The program signs up and stays on "Check your email"; the stand-in restarts (its
// codes in memory are gone) and the program asks for a new code. The code it gets
// confirms the account with the password of that sign-up, never with none; and
// where no sign-up was kept (a database from before they were kept), the resend is
// refused in words and no code is mailed.
TEST(FinishStandInSignUp, AResendAfterARestartKeepsThePassword)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    const QString password = QStringLiteral("Owners-secret-1");
    const QString keptEmail = QStringLiteral("newcomer@example.test");
    const QString lostEmail = QStringLiteral("earlier@example.test");
    ProgramAccount account(backend);
    for (const QString &email : {keptEmail, lostEmail})
        EXPECT_FALSE(account.run([&](AccountLink::Done done) { account.link.signUp(email, password, done); }));
    const QString lostCode = backend.lastCode(lostEmail);
    ASSERT_EQ(lostCode.size(), 6);
    // One address's sign-up is forgotten, as a database of an earlier stand-in kept none.
    QProcess sqlite;
    sqlite.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys; db = sqlite3.connect(sys.argv[1]); "
                                 "db.execute('DELETE FROM signups WHERE email = ?', (sys.argv[2],)); db.commit()"),
                  backend.dataDir() + QStringLiteral("/devbackend.db"), lostEmail});
    ASSERT_TRUE(sqlite.waitForFinished(waitLimitMs));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();

    ASSERT_TRUE(backend.restart());
    {
        SCOPED_TRACE("no sign-up kept");
        const std::optional<AccountFailure> resent
            = account.run([&](AccountLink::Done done) { account.link.resendCode(lostEmail, done); });
        ASSERT_TRUE(resent);
        EXPECT_EQ(resent->kind, AccountFailure::Kind::Auth);
        EXPECT_EQ(profiles::_plainAuthMessage(resent->message),
                  QStringLiteral("No sign-up is waiting for this email. Sign up again."));
        EXPECT_TRUE(backend.outbox(lostEmail).isEmpty());
        // The code mailed before the restart went with it.
        EXPECT_TRUE(account.run([&](AccountLink::Done done) { account.link.verifyCode(lostEmail, lostCode, done); }));
        EXPECT_FALSE(account.device.client->currentUser());
    }
    SCOPED_TRACE("sign-up kept");
    ASSERT_FALSE(account.run([&](AccountLink::Done done) { account.link.resendCode(keptEmail, done); }));
    const QString code = backend.lastCode(keptEmail);
    ASSERT_EQ(code.size(), 6);
    EXPECT_FALSE(account.run([&](AccountLink::Done done) { account.link.verifyCode(keptEmail, code, done); }));
    ASSERT_TRUE(account.device.client->currentUser());
    awaitResult(account.device.client->signOut());

    // The account opens with the sign-up's password, and with nothing else.
    TestDevice other(backend);
    for (const QString &wrong : {QString(), QStringLiteral("not-the-password")})
        EXPECT_EQ(failureOf<AuthError>(other.client->signInWithPassword(keptEmail, wrong)).message(), wrongPasswordText);
    EXPECT_FALSE(other.client->currentUser());
    EXPECT_EQ(shownForSignIn(account, keptEmail, password), QStringLiteral("(signed in)"));
}

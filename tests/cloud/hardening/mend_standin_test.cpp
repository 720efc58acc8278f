// The stand-in holds an account against an attacker who does not read its mail:
// codes cannot be guessed by asking for fresh ones, a sign-up's password counts only
// once its own code is confirmed, and anonymous traffic leaves its memory bounded.

#include "common/test_support.h"
#include "features/profiles/profile_rules.h"

#include "cloud/program_account_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

const QString wrongCodeText = QStringLiteral("Token has expired or is invalid");
const QString tooManyShown = QStringLiteral("Too many codes or tries for this email. Wait up to an hour, then try again.");

// A six-digit code that is none of the ones mailed so far.
QString guessNotIn(const QJsonArray &mails, int index)
{
    for (int candidate = index;; candidate += 97) {
        const QString guess = QStringLiteral("%1").arg(candidate % 1000000, 6, 10, QLatin1Char('0'));
        const bool mailed = std::any_of(mails.begin(), mails.end(), [&guess](const QJsonValue &mail) {
            return mail.toObject().value(QStringLiteral("code")).toString() == guess;
        });
        if (!mailed)
            return guess;
    }
}

} // namespace

// Ask a fresh code every five wrong guesses, as fast as the backend answers: the
// address gets five codes and ten checked guesses an hour, then the rate-limit
// error, which the program shows in plain words; the right code is refused too.
TEST(MendStandInCodes, GuessingAcrossFreshCodesStopsAtTheHourlyBound)
{
    const struct
    {
        const char *name;
        bool confirmed;
        QString kind;
        std::function<QFuture<void>(BackendClient &, const QString &)> ask;
        std::function<void(AccountLink &, const QString &, AccountLink::Done)> askInProgram;
    } attacks[] = {
        {"recovery codes of an account", true, QStringLiteral("recovery"),
         [](BackendClient &client, const QString &email) { return client.resetPasswordForEmail(email); },
         [](AccountLink &link, const QString &email, AccountLink::Done done) { link.sendPasswordReset(email, done); }},
        {"sign-up codes of a pending account", false, QStringLiteral("signup"),
         [](BackendClient &client, const QString &email) { return client.resendSignup(email); },
         [](AccountLink &link, const QString &email, AccountLink::Done done) { link.resendCode(email, done); }},
    };
    for (const auto &attack : attacks) {
        SCOPED_TRACE(attack.name);
        DevBackend backend;
        ASSERT_TRUE(backend.isRunning());
        const QString email = QStringLiteral("victim@example.test");
        ProgramAccount victim(backend);
        if (attack.confirmed)
            victim.device.signUp(backend, email);
        else
            awaitResult(victim.device.client->signUp(email, QStringLiteral("victims-secret")));

        TestDevice attacker(backend);
        int codesGranted = 0;
        int guessesChecked = 0;
        for (int round = 0; round < 10; ++round) {
            try {
                awaitResult(attack.ask(*attacker.client, email));
                ++codesGranted;
            } catch (const AuthError &refused) {
                EXPECT_EQ(profiles::_plainAuthMessage(refused.message()), tooManyShown);
            }
            for (int guess = 0; guess < 5; ++guess) {
                const QString tried = guessNotIn(backend.outbox(email), round * 5 + guess);
                const AuthError refused = failureOf<AuthError>(attacker.client->verifyOtp(email, tried, attack.kind));
                if (refused.message() == wrongCodeText)
                    ++guessesChecked;
                else
                    EXPECT_EQ(profiles::_plainAuthMessage(refused.message()), tooManyShown);
            }
        }
        EXPECT_EQ(codesGranted, 4); // the victim's own sign-up mail was the first of five
        EXPECT_EQ(guessesChecked, 10);
        EXPECT_FALSE(attacker.client->currentUser());
        // Within the hour not even the right code gets in.
        const QString newest = backend.lastCode(email, attack.kind);
        EXPECT_EQ(profiles::_plainAuthMessage(
                      failureOf<AuthError>(attacker.client->verifyOtp(email, newest, attack.kind)).message()),
                  tooManyShown);

        // The owner, in the program, is told why no mail comes.
        const auto askInProgram = [&](AccountLink::Done done) { attack.askInProgram(victim.link, email, done); };
        const std::optional<AccountFailure> limited = victim.run(askInProgram);
        ASSERT_TRUE(limited);
        EXPECT_EQ(limited->kind, AccountFailure::Kind::Auth);
        EXPECT_EQ(profiles::_plainAuthMessage(limited->message), tooManyShown);

        // An hour on, the owner asks again and the mailed code works.
        backend.advanceClock(3601);
        EXPECT_FALSE(victim.run(askInProgram));
        awaitResult(victim.device.client->verifyOtp(email, backend.lastCode(email, attack.kind), attack.kind));
        EXPECT_TRUE(victim.device.client->currentUser());
    }
}

// Owner and attacker sign up the same address, in either order; the owner confirms
// the code of the owner's sign-up. Only the owner's password opens the account,
// and no password opens it before a code is confirmed.
TEST(MendStandInSignUp, OnlyTheConfirmedSignUpsPasswordWorks)
{
    const QString ownersPassword = QStringLiteral("owners-secret");
    const QString attackersPassword = QStringLiteral("attackers-secret");
    for (const bool attackerFirst : {true, false}) {
        SCOPED_TRACE(attackerFirst ? "attacker signs up first" : "owner signs up first");
        DevBackend backend;
        ASSERT_TRUE(backend.isRunning());
        TestDevice owner(backend);
        TestDevice attacker(backend);
        const QString email = QStringLiteral("owner@example.test");
        QString ownersCode;
        QString attackersCode;
        const auto ownerSignsUp = [&] {
            awaitResult(owner.client->signUp(email, ownersPassword));
            ownersCode = backend.lastCode(email);
        };
        const auto attackerSignsUp = [&] {
            awaitResult(attacker.client->signUp(email, attackersPassword));
            attackersCode = backend.lastCode(email);
        };
        if (attackerFirst) {
            attackerSignsUp();
            ownerSignsUp();
        } else {
            ownerSignsUp();
            attackerSignsUp();
        }
        ASSERT_NE(ownersCode, attackersCode);
        for (const QString &password : {ownersPassword, attackersPassword})
            EXPECT_EQ(failureOf<AuthError>(attacker.client->signInWithPassword(email, password)).message(),
                      QStringLiteral("Email not confirmed"));

        awaitResult(owner.client->verifyOtp(email, ownersCode));
        awaitResult(owner.client->signOut());
        EXPECT_EQ(failureOf<AuthError>(attacker.client->signInWithPassword(email, attackersPassword)).message(),
                  QStringLiteral("Invalid login credentials"));
        // The attacker's pending sign-up ended with the confirmation.
        EXPECT_EQ(failureOf<AuthError>(attacker.client->verifyOtp(email, attackersCode)).message(), wrongCodeText);
        EXPECT_FALSE(attacker.client->currentUser());
        awaitResult(owner.client->signInWithPassword(email, ownersPassword));
        EXPECT_TRUE(owner.client->currentUser());
    }
}

// A thousand large feedback posts from nobody signed in: the stand-in keeps only the
// newest calls, within a byte budget, and refuses a body larger than it takes.
TEST(MendStandInMemory, LargeAnonymousPostsLeaveItsMemoryBounded)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    QUrl url = backend.baseUrl();
    url.setPath(QStringLiteral("/functions/v1/send-feedback"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("apikey", backend.key().toUtf8());
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("message"), QString(512 * 1024, QLatin1Char('x'))}})
                                .toJson(QJsonDocument::Compact);
    int answered = 0;
    int accepted = 0;
    QNetworkAccessManager network;
    // Sends `count` posts, 50 at a time; how many were accepted.
    const auto post = [&](int count) {
        answered = accepted = 0;
        for (int i = 0; i < count; ++i) {
            QNetworkReply *reply = network.post(request, body);
            QObject::connect(reply, &QNetworkReply::finished, reply, [&answered, &accepted, reply] {
                ++answered;
                accepted += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? 1 : 0;
                reply->deleteLater();
            });
            if (i % 50 == 49 || i == count - 1) {
                EXPECT_TRUE(waitUntil([&] { return answered == i + 1; }));
            }
        }
        return accepted;
    };
    EXPECT_EQ(post(40), 40);
    const qint64 before = backend.residentKiB();
    ASSERT_GT(before, 0);
    EXPECT_EQ(post(1000), 1000);
    const qint64 after = backend.residentKiB();
    // 500 MiB went in; what stays is the record budget and the allocator's slack.
    EXPECT_LT(after - before, 64 * 1024) << before << " KiB before, " << after << " KiB after";

    // A body past the limit is refused from its headers, before it is read.
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    ASSERT_TRUE(socket.waitForConnected(10000));
    socket.write("POST /functions/v1/send-feedback HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + backend.key().toUtf8() +
                 "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(qint64(64) << 20) + "\r\n\r\n");
    while (!socket.canReadLine() && socket.waitForReadyRead(waitLimitMs)) {
    }
    EXPECT_TRUE(socket.readLine().startsWith("HTTP/1.1 413")) << "an oversized body is taken";
}

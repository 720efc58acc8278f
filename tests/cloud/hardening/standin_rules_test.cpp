// The local stand-in keeps the rules a hosted backend keeps: one-time codes cannot
// be guessed, the test routes exist only for tests, a coach cannot re-open a link,
// a second sign-up cannot take over an account, the club review is the backend's,
// a batch is stored whole or not at all, and every mailed code is printed.

#include "cloud/cloud_test_support.h"

#include "build_config.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

class SyncHardeningStandIn : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test talks to a backend that
    // did not start.
    void SetUp() override { ASSERT_TRUE(backend.isRunning()); }

    // gtest builds a new fixture for each test, so accounts, codes and rows of one test do not
    // reach the next.
    DevBackend backend;
};

TEST_F(SyncHardeningStandIn, FiveWrongCodesDropTheCode)
{
    TestDevice device(backend);
    const QString email = QStringLiteral("guess@example.test");
    awaitResult(device.client->signUp(email, QStringLiteral("archery-123")));
    const QString code = backend.lastCode(email);
    ASSERT_EQ(code.size(), 6);
    // The guess must differ from the real code even when that code happens to be 000000; then
    // 111111 is used instead.
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    for (int i = 0; i < 5; ++i)
        failureOf<AuthError>(device.client->verifyOtp(email, wrong));
    // The right code comes too late: the code is gone.
    failureOf<AuthError>(device.client->verifyOtp(email, code));
    // Neither the wrong codes nor the late right one may leave a session behind.
    EXPECT_FALSE(device.client->currentUser());
    // A new code works again.
    awaitResult(device.client->resendSignup(email));
    // Read again after the resend, because the code fetched earlier no longer confirms anything.
    const QString fresh = backend.lastCode(email);
    awaitResult(device.client->verifyOtp(email, fresh));
    EXPECT_TRUE(device.client->currentUser());
}

TEST_F(SyncHardeningStandIn, FewerWrongCodesLeaveTheCodeValid)
{
    TestDevice device(backend);
    const QString email = QStringLiteral("typo@example.test");
    awaitResult(device.client->signUp(email, QStringLiteral("archery-123")));
    const QString code = backend.lastCode(email);
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    // Four failures are one below the limit. Together with the test above this fixes the limit at
    // exactly five: the code survives the fourth wrong try and is gone after the fifth.
    for (int i = 0; i < 4; ++i)
        failureOf<AuthError>(device.client->verifyOtp(email, wrong));
    awaitResult(device.client->verifyOtp(email, code));
    EXPECT_TRUE(device.client->currentUser());
}

TEST_F(SyncHardeningStandIn, SigningUpAgainKeepsThePassword)
{
    TestDevice owner(backend);
    TestDevice attacker(backend);
    const QString email = QStringLiteral("owner@example.test");
    awaitResult(owner.client->signUp(email, QStringLiteral("owners-secret")));
    // Has to be read before the second sign-up: the lookup goes by address alone, and afterwards
    // the newest code for it would be the other one.
    const QString ownersCode = backend.lastCode(email);
    awaitResult(attacker.client->signUp(email, QStringLiteral("attackers-secret")));
    // The second sign-up has its own code; confirming the owner's does not set the attacker's password.
    awaitResult(owner.client->verifyOtp(email, ownersCode));
    // Without signing out first, the session from the confirmation would still be there and the
    // last check would hold even if the password sign-in had set nothing.
    awaitResult(owner.client->signOut());
    failureOf<AuthError>(attacker.client->signInWithPassword(email, QStringLiteral("attackers-secret")));
    awaitResult(owner.client->signInWithPassword(email, QStringLiteral("owners-secret")));
    EXPECT_TRUE(owner.client->currentUser());
}

// Follows one link through its states: the athlete invites, the coach redeems, the athlete
// revokes. After that the coach's only accepted change is setting the status to revoked.
TEST_F(SyncHardeningStandIn, ACoachMayOnlyRevokeALink)
{
    TestDevice athlete(backend);
    TestDevice coach(backend);
    athlete.signUp(backend, QStringLiteral("athlete@example.test"));
    coach.signUp(backend, QStringLiteral("coach@example.test"));
    awaitResult(athlete.client->from(QStringLiteral("coach_links"))
                    .insert(QJsonObject{{QStringLiteral("athlete_uuid"), QStringLiteral("arch-1")},
                                        {QStringLiteral("invite_code"), QStringLiteral("WXYZ2345")},
                                        {QStringLiteral("status"), QStringLiteral("pending")}}));
    awaitResult(coach.client->rpc(QStringLiteral("redeem_coach_invite"), {{QStringLiteral("p_code"), QStringLiteral("WXYZ2345")}}));
    // The insert sent no id, so the one the backend gave is read from the stored row. The table
    // holds a single link, which makes first() enough.
    const QString id = backend.rows(QStringLiteral("coach_links")).first().toObject().value(QStringLiteral("id")).toString();
    // Returns the pending update without waiting, so that each caller can choose between
    // awaitResult for an accepted change and failureOf for a refused one.
    auto patch = [&](TestDevice &who, const QJsonObject &values) {
        return who.client->from(QStringLiteral("coach_links")).eq(QStringLiteral("id"), id).update(values);
    };
    // The athlete revokes; the coach cannot bring the link back or edit it.
    awaitResult(patch(athlete, {{QStringLiteral("status"), QStringLiteral("revoked")}}));
    // The first attempt re-opens the link. The second keeps the status at revoked but moves the
    // link to another athlete, which a rule that looked at the status alone would let through.
    for (const QJsonObject &values : {QJsonObject{{QStringLiteral("status"), QStringLiteral("active")}},
                                      QJsonObject{{QStringLiteral("status"), QStringLiteral("revoked")},
                                                  {QStringLiteral("athlete_uuid"), QStringLiteral("arch-2")}}}) {
        const TableError refused = failureOf<TableError>(patch(coach, values));
        // 42501 is PostgreSQL's code for insufficient privilege, so the refusal must be about
        // rights and not about a malformed request.
        EXPECT_EQ(refused.code(), QStringLiteral("42501"));
    }
    // Compares what is stored, not only what the client was told: a refusal that had still written
    // the row would show here.
    EXPECT_EQ(backend.rows(QStringLiteral("coach_links")).first().toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("revoked"));
    // A revoked link also ends the coach's reading of the athlete's data.
    failureOf<TableError>(coach.client->rpc(QStringLiteral("coach_athlete_summary"),
                                            {{QStringLiteral("p_athlete_uuid"), QStringLiteral("arch-1")}}));
    // Ending a link stays the coach's right.
    awaitResult(patch(athlete, {{QStringLiteral("status"), QStringLiteral("active")}}));
    // The athlete made the link active again just before, so this is a real change from active to
    // revoked and not a rewrite of the same value.
    awaitResult(patch(coach, {{QStringLiteral("status"), QStringLiteral("revoked")}}));
}

// Tries each way of writing a row, namely insert, update and upsert, and asks for approval in all
// three. The writes succeed, but the requested review status is passed over.
TEST_F(SyncHardeningStandIn, TheBackendAssignsTheClubReview)
{
    TestDevice creator(backend);
    creator.signUp(backend, QStringLiteral("club@example.test"));
    awaitResult(creator.client->from(QStringLiteral("clubs"))
                    .insert(QJsonObject{{QStringLiteral("name"), QStringLiteral("My Club")},
                                        {QStringLiteral("review_status"), QStringLiteral("approved")}}));
    const QString id = backend.rows(QStringLiteral("clubs")).first().toObject().value(QStringLiteral("id")).toString();
    awaitResult(creator.client->from(QStringLiteral("clubs"))
                    .eq(QStringLiteral("id"), id)
                    .update({{QStringLiteral("review_status"), QStringLiteral("approved")},
                             {QStringLiteral("name"), QStringLiteral("My Club 2")}}));
    // The conflict column is id and the row exists already, so the upsert takes its update path.
    awaitResult(creator.client->from(QStringLiteral("clubs"))
                    .upsert({QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("review_status"), QStringLiteral("approved")}}},
                            QStringLiteral("id")));
    const QJsonObject club = backend.rows(QStringLiteral("clubs")).first().toObject();
    EXPECT_EQ(club.value(QStringLiteral("review_status")).toString(), QStringLiteral("pending"));
    // The new name shows that the update was applied; the one column was ignored and the request
    // as a whole was not dropped.
    EXPECT_EQ(club.value(QStringLiteral("name")).toString(), QStringLiteral("My Club 2"));
}

TEST_F(SyncHardeningStandIn, ABadBatchStoresNothing)
{
    TestDevice device(backend);
    device.signUp(backend, QStringLiteral("batch@example.test"));
    const QJsonObject good{{QStringLiteral("uuid"), QStringLiteral("a-1")}, {QStringLiteral("name"), QStringLiteral("A")},
                           {QStringLiteral("updated_at"), QStringLiteral("2026-05-01T12:00:00.000Z")}};
    // The number 5 is no row object. It stands after the good row on purpose: storing row by row
    // would have left a-1 behind before reaching it.
    failureOf<TableError>(device.client->from(QStringLiteral("archers")).insert(QJsonArray{good, 5}));
    EXPECT_TRUE(backend.rows(QStringLiteral("archers")).isEmpty());
    // A conflict in the second row leaves the first one out as well.
    awaitResult(device.client->from(QStringLiteral("archers")).insert(good));
    const QJsonObject other{{QStringLiteral("uuid"), QStringLiteral("a-2")}, {QStringLiteral("name"), QStringLiteral("B")}};
    // The new row a-2 comes first and the existing a-1 second, so the conflict is met only after a
    // row that could have been stored.
    failureOf<TableError>(device.client->from(QStringLiteral("archers")).insert(QJsonArray{other, good}));
    const QJsonArray stored = backend.rows(QStringLiteral("archers"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().toObject().value(QStringLiteral("uuid")).toString(), QStringLiteral("a-1"));
}

TEST_F(SyncHardeningStandIn, TheRequestLogKeepsTheNewestOnly)
{
    TestDevice device(backend);
    QList<QFuture<QJsonArray>> reads;
    // Sends 200 requests more than the 5000 the log may hold, so the trimming has to take place.
    for (int i = 0; i < 5200; ++i) {
        reads.append(device.client->from(QStringLiteral("clubs")).select().get());
        // Limits the requests in flight to 200. Since 5200 is 26 times 200, the last group is
        // awaited inside the loop and no read is left over; another total could leave some
        // unfinished.
        if (reads.size() == 200) {
            for (QFuture<QJsonArray> &read : reads)
                awaitResult(read);
            reads.clear();
        }
    }
    const QJsonArray log = backend.log();
    // A range is checked instead of an exact size, which leaves room for trimming in blocks. The
    // lower bound rules out a log that is simply emptied when full.
    EXPECT_LE(log.size(), 5000);
    EXPECT_GE(log.size(), 4000);
}

// The same stand-in as `scripts/run` starts it: no test routes, codes printed.
TEST(SyncHardeningStandInAsRun, TestRoutesAreAbsentAndResentCodesPrinted)
{
    // The fixture's backend starts with default options, so this test builds its own with the
    // options set before the start.
    DevBackend::Options options;
    options.printMail = true;
    options.testRoutes = false;
    DevBackend backend(options);
    ASSERT_TRUE(backend.isRunning());
    for (const char *route : {"/__test/outbox", "/__test/rows", "/__test/log"}) {
        QNetworkAccessManager network;
        QUrl url = backend.baseUrl();
        url.setPath(QString::fromLatin1(route));
        // The manager lives for one round only and owns the reply, so the reply must be finished
        // and read before the round ends.
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404) << route;
        reply->deleteLater();
    }
    // Ties the options chosen above to the real start script: if the script began to pass the
    // switch for the test routes, this test would no longer describe it.
    QFile script(QString::fromUtf8(BuildConfig::sourceDir) + QStringLiteral("/scripts/run"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString runScript = QString::fromUtf8(script.readAll());
    EXPECT_TRUE(runScript.contains(QStringLiteral("devbackend.py")));
    EXPECT_FALSE(runScript.contains(QStringLiteral("--test-routes")));

    TestDevice device(backend);
    const QString email = QStringLiteral("printed@example.test");
    awaitResult(device.client->signUp(email, QStringLiteral("archery-123")));
    awaitResult(device.client->resendSignup(email));
    awaitResult(device.client->resetPasswordForEmail(email));
    const QRegularExpression codeLine(QStringLiteral("one-time code for printed@example.test: (\\d{6})"));
    // Sign-up and resend print one code line each, hence two. The password reset prints a link,
    // which the pattern does not match. Codes come from the output because the outbox route is
    // absent here.
    ASSERT_TRUE(waitUntil([&] { return backend.printed().count(codeLine) >= 2; })) << backend.printed().toStdString();
    auto codes = codeLine.globalMatch(backend.printed());
    // Matches come in the order of printing, so the first is the sign-up code and is skipped; the
    // second is the resent one.
    codes.next();
    const QString resent = codes.next().captured(1);
    // Waited for on its own, since the wait above ends with the second code and the reset line may
    // be printed later.
    EXPECT_TRUE(waitUntil([&] { return backend.printed().contains(QStringLiteral("password reset link for printed@example.test")); }));
    // The printed resent code is the one that confirms.
    awaitResult(device.client->verifyOtp(email, resent));
    EXPECT_TRUE(device.client->currentUser());
}

} // namespace

/*
 * Runs the club and coach-link repositories against a DevBackend and checks both what they return
 * and how many requests they send. Data the repositories would not write, such as rows with
 * missing or wrong fields, is inserted straight through the table client and then read back
 * through the repository. Request counts come from the backend's log, so most steps clear it
 * first; where one does not, earlier requests are part of the expected number.
 */
#include "cloud/club_repository.h"
#include "cloud/coach_link_repository.h"
#include "support/error_log.h"

#include "cloud/hosted/hosted_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

QJsonObject clubRow(const QString &name)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("kind"), QStringLiteral("club")}};
}

// Compares the whole path and ignores the method, so reads and inserts on the same table both
// count.
int requestsTo(DevBackend &backend, const QString &path)
{
    return backend.countRequests([&](const QJsonObject &r) { return r.value("path").toString() == path; });
}

TEST(HostedClubs, PagesOrderBadRowsAndOvertakenLoads)
{
    DevBackend backend;
    HostedDevice device(backend);
    device.device.signUp(backend, QStringLiteral("clubs@example.test"));
    ClubRepository clubs(device.client());

    QJsonArray rows;
    // Zero-padding to four digits makes text order and number order agree. The 999 rows are one
    // short of the count that makes load() ask for another page.
    for (int i = 0; i < 999; ++i)
        rows.append(clubRow(QStringLiteral("Club %1").arg(i, 4, 10, QLatin1Char('0'))));
    awaitResult(device.client().from(QStringLiteral("clubs")).insert(rows));
    backend.clearLog();
    awaitResult(clubs.load());
    EXPECT_EQ(clubs.clubs().size(), 999);
    EXPECT_EQ(requestsTo(backend, QStringLiteral("/rest/v1/clubs")), 1);
    EXPECT_EQ(clubs.clubs().first().name, QStringLiteral("Club 0998"));
    EXPECT_EQ(clubs.clubs().last().name, QStringLiteral("Club 0000"));

    // One row without a name is skipped; the rest load; the 1000th row asks for a second page.
    awaitResult(device.client().from(QStringLiteral("clubs")).insert(QJsonObject{{QStringLiteral("kind"), QStringLiteral("shop")}}));
    backend.clearLog();
    ErrorLog::instance().clear();
    awaitResult(clubs.load());
    // The nameless row still counts towards the page: 1000 stored rows cost two requests but yield
    // 999 clubs. error() stays unset because a bad row goes to the error log instead of failing
    // the load.
    EXPECT_EQ(requestsTo(backend, QStringLiteral("/rest/v1/clubs")), 2);
    EXPECT_EQ(clubs.clubs().size(), 999);
    EXPECT_FALSE(clubs.error());
    EXPECT_TRUE(ErrorLog::instance().snapshot().contains(QStringLiteral("Club directory load")));

    // A load overtaken by a newer one does not replace its list.
    backend.delayNext(QStringLiteral("/rest/v1/clubs"), 1, 1500);
    QFuture<void> stale = clubs.load();
    // The log still holds the two requests of the previous load, so a count of 3 means the delayed
    // one has reached the backend. Without this wait the add could run before the slow load was
    // under way.
    waitUntil([&] { return requestsTo(backend, QStringLiteral("/rest/v1/clubs")) == 3; });
    ArcheryClub added;
    added.name = QStringLiteral("ZZ Range");
    added.kind = ClubKind::shop;
    added.rangeTypes = {QStringLiteral("indoor"), QStringLiteral("3d")};
    awaitResult(clubs.add(added));
    EXPECT_EQ(clubs.clubs().first().name, QStringLiteral("ZZ Range"));
    awaitResult(stale);
    EXPECT_EQ(clubs.clubs().first().name, QStringLiteral("ZZ Range"));
    EXPECT_FALSE(clubs.loading());
    EXPECT_TRUE(clubs.ownedByMe(clubs.clubs().first()));
    EXPECT_EQ(clubs.clubs().first().rangeTypes, (QStringList{QStringLiteral("indoor"), QStringLiteral("3d")}));
    EXPECT_EQ(clubs.clubs().first().kind, ClubKind::shop);
    EXPECT_EQ(clubs.clubs().first().reviewStatus, ClubReviewStatus::pending);

    // A failing load keeps the list and says so.
    backend.failNext(QStringLiteral("/rest/v1/clubs"), 1, 500);
    // The future finishes without throwing, and the failure shows only in error(). The 1000 clubs
    // kept are the 999 named ones plus ZZ Range.
    awaitResult(clubs.load());
    EXPECT_EQ(clubs.error(), QString::fromLatin1(ClubRepository::loadError));
    EXPECT_EQ(clubs.clubs().size(), 1000);
}

TEST(HostedClubs, RowsReadAndWriteTheirColumns)
{
    struct Case
    {
        QJsonObject row;
        ClubKind kind;
        ClubReviewStatus status;
        QStringList ranges;
    };
    // Empty parts of range_types are dropped but spaces are kept, so "a,,b" gives two ranges while
    // " a ,b" keeps " a ". kind is case-sensitive: "Shop" falls back to club, as does a missing
    // kind. An empty review_status reads as approved.
    const std::vector<Case> cases = {
        {{{"name", "A"}, {"range_types", "a,,b"}, {"kind", "shop"}, {"review_status", "rejected"}}, ClubKind::shop, ClubReviewStatus::rejected, {"a", "b"}},
        {{{"name", "B"}, {"range_types", " a ,b"}, {"kind", "Shop"}, {"review_status", "pending"}}, ClubKind::club, ClubReviewStatus::pending, {" a ", "b"}},
        {{{"name", "C"}, {"review_status", ""}}, ClubKind::club, ClubReviewStatus::approved, {}},
    };
    for (const Case &c : cases) {
        const ArcheryClub club = ArcheryClub::fromRow(c.row);
        EXPECT_EQ(club.kind, c.kind);
        EXPECT_EQ(club.reviewStatus, c.status);
        EXPECT_EQ(club.rangeTypes, c.ranges);
        EXPECT_TRUE(club.location.isEmpty());
    }
    EXPECT_THROW(ArcheryClub::fromRow({{"name", 3}}), std::invalid_argument);
    const QJsonObject row = ArcheryClub::fromRow(cases[0].row).toRow();
    // QJsonObject keeps its keys sorted, hence the alphabetical list. review_status is absent
    // although the source row had one, so writing a club back does not send its status.
    EXPECT_EQ(row.keys(), (QStringList{"email", "kind", "location", "name", "notes", "phone", "range_types", "website"}));
    EXPECT_EQ(row["range_types"].toString(), QStringLiteral("a,b"));
}

TEST(HostedCoachLinks, InviteRedeemSummaryAndRevoke)
{
    DevBackend backend;
    HostedDevice athlete(backend), coach(backend);
    // Uses the athlete's client before any account exists. Creating and redeeming fail with a
    // message, whereas listing invites gives an empty list.
    CoachLinkRepository signedOut(athlete.client());
    EXPECT_EQ(failureOf<CoachLinkException>(signedOut.createInvite(QStringLiteral("u-1"))).message(),
              QStringLiteral("Sign in first to invite a coach."));
    EXPECT_EQ(failureOf<CoachLinkException>(signedOut.redeem(QStringLiteral("ABCDEFGH"))).message(),
              QStringLiteral("Sign in first to add an athlete."));
    EXPECT_TRUE(awaitResult(signedOut.myInvites()).isEmpty());

    athlete.device.signUp(backend, QStringLiteral("athlete@example.test"));
    coach.device.signUp(backend, QStringLiteral("coach@example.test"));
    for (int i = 0; i < 200; ++i) {
        const QString code = CoachLinkRepository::generateCode();
        ASSERT_EQ(code.size(), 8);
        for (QChar c : QStringLiteral("ILO01"))
            ASSERT_FALSE(code.contains(c)) << code.toStdString();
    }

    CoachLinkRepository athletes(athlete.client());
    const QString code = awaitResult(athletes.createInvite(QStringLiteral("u-1")));
    CoachLinkRepository coaches(coach.client());
    EXPECT_EQ(failureOf<CoachLinkException>(coaches.athleteSummary(QStringLiteral("u-1"))).message(),
              QStringLiteral("You are not linked to this archer."));
    // The code goes in as lower case with a space on either side, yet the logged p_code must equal
    // the original: redeem() trims and upper-cases before it calls the backend.
    awaitResult(coaches.redeem(QStringLiteral(" ") + code.toLower() + QStringLiteral(" ")));
    const QJsonArray rpc = backend.records(QStringLiteral("rpc"));
    EXPECT_EQ(rpc.last().toObject()["params"].toObject()["p_code"].toString(), code);
    EXPECT_EQ(failureOf<CoachLinkException>(coaches.redeem(code)).message(),
              QStringLiteral("That invite code is not valid or was already used."));

    QList<CoachLink> coached = awaitResult(coaches.myCoachedAthletes());
    ASSERT_EQ(coached.size(), 1);
    EXPECT_EQ(coached[0].status, QStringLiteral("active"));
    EXPECT_TRUE(coached[0].redeemedAt);
    const QJsonObject summary = awaitResult(coaches.athleteSummary(QStringLiteral("u-1")));
    EXPECT_TRUE(summary.contains(QStringLiteral("recent_rounds")));
    EXPECT_TRUE(summary["draw_cycles"].isArray());

    // Revoking keeps the row. It leaves the coach's list but stays in the athlete's, with its code
    // and the status revoked.
    awaitResult(athletes.revoke(coached[0].id));
    EXPECT_TRUE(awaitResult(coaches.myCoachedAthletes()).isEmpty());
    const QList<CoachLink> mine = awaitResult(athletes.myInvites());
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].status, QStringLiteral("revoked"));
    EXPECT_EQ(mine[0].inviteCode, code);
}

TEST(HostedCoachLinks, TakenCodesRetryFiveTimesOtherRefusalsOnce)
{
    DevBackend backend;
    HostedDevice athlete(backend);
    athlete.device.signUp(backend, QStringLiteral("athlete@example.test"));
    int made = 0;
    // The injected generator repeats one code, so each invite after the first collides. made ends
    // at 6: one code for the first invite and five for the failed one.
    CoachLinkRepository same(athlete.client(), [&] {
        ++made;
        return QStringLiteral("AAAAAAAA");
    });
    EXPECT_EQ(awaitResult(same.createInvite(QStringLiteral("u-1"))), QStringLiteral("AAAAAAAA"));
    backend.clearLog();
    EXPECT_EQ(failureOf<CoachLinkException>(same.createInvite(QStringLiteral("u-1"))).message(),
              QStringLiteral("Could not generate a unique invite code -- try again."));
    EXPECT_EQ(requestsTo(backend, QStringLiteral("/rest/v1/coach_links")), 5);
    EXPECT_EQ(made, 6);

    backend.clearLog();
    backend.failNext(QStringLiteral("/rest/v1/coach_links"), 1, 400,
                     {{QStringLiteral("message"), QStringLiteral("nope")}, {QStringLiteral("code"), QStringLiteral("42501")}});
    CoachLinkRepository fresh(athlete.client());
    // A refusal other than a taken code comes through as the TableError itself, with its code
    // unchanged.
    EXPECT_EQ(failureOf<TableError>(fresh.createInvite(QStringLiteral("u-1"))).code(), QStringLiteral("42501"));
    EXPECT_EQ(requestsTo(backend, QStringLiteral("/rest/v1/coach_links")), 1);

    // One malformed row is skipped, the rest listed.
    awaitResult(athlete.client().from(QStringLiteral("coach_links")).insert(QJsonObject{
        {QStringLiteral("athlete_uuid"), QStringLiteral("u-2")}, {QStringLiteral("invite_code"), 7}, {QStringLiteral("status"), QStringLiteral("pending")}}));
    // The one invite listed is AAAAAAAA: the refused insert stored nothing, and the new row is
    // dropped because its invite_code is a number.
    EXPECT_EQ(awaitResult(fresh.myInvites()).size(), 1);
}

} // namespace

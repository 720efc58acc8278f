// The live share sheet once end to end: the stand-in backend, the real sync and the
// real share calls; and a sync awaited by the sheet is one that starts after the call.

#include "cloud/round_share_repository.h"
#include "cloud/sync/sync_test_support.h"
#include "data/shoot_repository.h"
#include "features/scoring/rounds/round_share_status.h"
#include "features/scoring/ui/live_share/live_share_sheet.h"

#include <gtest/gtest.h>

namespace {

// Polls through waitUntil until `done` holds. Timers on the device's scheduler move when the test
// advances them, so each poll first pushes the pending ones 2000 on. The result of waitUntil is
// dropped, so callers check the outcome themselves.
void drive(SyncDevice &device, const std::function<bool()> &done)
{
    waitUntil(
        [&] {
            // Advancing before `done` is asked lets a timer that finishes the work count in the
            // same poll.
            if (device.scheduler.active() > 0)
                device.scheduler.advance(2000);
            return done();
        });
}

} // namespace

TEST(PhotoScoreLiveShareBackend, CreateAndStopAgainstTheStandIn)
{
    DevBackend backend;
    SyncDevice device(backend);
    device.signUp(backend, QStringLiteral("live@example.test"));
    ShootRepository rounds(*device.database);
    rounds.load();
    NewRound setup;
    setup.shooters = {NewShooter{QStringLiteral("Ann")}};
    setup.format = QStringLiteral("wa18");
    setup.name = QStringLiteral("Club night");
    // An option unrelated to sharing, checked again below: storing the share token must leave it
    // in place.
    setup.options = QJsonObject{{QStringLiteral("bonus"), true}};
    const ShootRound round = rounds.createRound(setup);

    RoundShareRepository shares(*device.remote.client);
    LiveShareServices services;
    // The callbacks hold references to `device` and `shares`. The sheet is declared after both and
    // so is destroyed before them.
    services.signedIn = [&] { return device.auth.signedIn(); };
    services.offline = [] { return false; };
    services.syncRunning = [&] { return device.sync.running(); };
    services.syncProblem = [&] { return device.sync.lastMessage(); };
    // A run already under way may have passed the round's table, so the sheet waits for a later
    // one.
    services.sync = [&] { return device.sync.syncFresh(); };
    services.share = [&](const QString &uuid) { return shares.share(uuid); };
    services.revoke = [&](const QString &uuid) { return shares.revoke(uuid); };
    services.notifiers = {&device.sync};

    LiveShareSheet sheet(*rounds.byId(round.id), rounds, services, QStringLiteral("https://quivora.test/"));
    sheet.startSharing();
    drive(device, [&] { return !sheet.busy(); });
    ASSERT_FALSE(sheet.error()) << qPrintable(*sheet.error());
    // `round` is a copy from before sharing; reading through byId gives the options as they are
    // now.
    const std::optional<QString> token = RoundShareStatus::shareToken(*rounds.byId(round.id));
    ASSERT_TRUE(token);
    EXPECT_EQ(sheet.link(), QStringLiteral("https://quivora.test/live/") + *token);
    EXPECT_EQ(rounds.byId(round.id)->options.value(QStringLiteral("bonus")).toBool(), true);

    sheet.stopSharing();
    drive(device, [&] { return !sheet.busy(); });
    EXPECT_FALSE(sheet.token());
    EXPECT_FALSE(RoundShareStatus::isSharedLive(*rounds.byId(round.id)));
}

TEST(PhotoScoreLiveShareBackend, AwaitedSyncStartsAfterTheCall)
{
    DevBackend backend;
    SyncDevice device(backend);
    device.signUp(backend, QStringLiteral("fresh@example.test"));
    QFuture<void> running = device.sync.syncNow();
    ASSERT_TRUE(device.sync.running());
    QFuture<void> fresh = device.sync.syncFresh();
    // Driving stops as soon as the first run ends, which leaves the second one still to be
    // observed.
    drive(device, [&] { return running.isFinished(); });
    // The run going at the call has ended; the awaited one is the re-run after it.
    EXPECT_FALSE(fresh.isFinished());
    EXPECT_TRUE(device.sync.running());
    drive(device, [&] { return fresh.isFinished(); });
    EXPECT_FALSE(device.sync.running());
}

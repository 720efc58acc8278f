// When runs start, how they end, and what they show: debounce, staleness, failing
// tables, sign-out during a run, calls during a run, the reload step.

#include "sync_test_support.h"

#include "cloud/sync_repository_link.h"
#include "data/archer_repository.h"
#include "support/error_log.h"

#include <gtest/gtest.h>

namespace {

// Counts the runs a service starts.
struct RunCounter
{
    explicit RunCounter(SyncService &sync)
    {
        QObject::connect(&sync, &SyncService::changed, &context, [this, &sync] {
            if (sync.running() && !wasRunning)
                ++runs;
            wasRunning = sync.running();
        });
    }
    QObject context;
    int runs = 0;
    bool wasRunning = false;
};

class SyncRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        device.signUp(backend, QStringLiteral("runner@example.test"));
    }
    // Holds the stand-in's replies until the device has a request in flight.
    void holdUntilRequest()
    {
        backend.clearLog();
        backend.holdReplies(true);
    }
    void waitForRequest()
    {
        ASSERT_TRUE(waitUntil([&] { return backend.log().size() > 0; }));
    }

    DevBackend backend;
    SyncDevice device{backend};
};

TEST_F(SyncRun, TenWritesWithinTwoSecondsLeadToOneRunTwoSecondsAfterTheLast)
{
    RunCounter counter(device.sync);
    for (int i = 0; i < 10; ++i) {
        device.sync.requestSync();
        device.scheduler.advance(200);
    }
    EXPECT_EQ(counter.runs, 0);
    device.scheduler.advance(1799);
    EXPECT_EQ(counter.runs, 0);
    device.scheduler.advance(1);
    EXPECT_EQ(counter.runs, 1);
    device.settle();
    EXPECT_EQ(counter.runs, 1);
}

TEST_F(SyncRun, SignedOutNothingStartsAndTheStatusStays)
{
    const QString before = device.sync.status();
    EXPECT_TRUE(before.startsWith(QStringLiteral("Synced ")));
    awaitResult(device.remote.client->signOut());
    device.sync.requestSync();
    EXPECT_EQ(device.scheduler.active(), 0u);
    EXPECT_TRUE(device.sync.syncNow().isFinished());
    EXPECT_FALSE(device.sync.running());
    EXPECT_EQ(device.sync.status(), before);
    EXPECT_FALSE(device.sync.firstSyncDone());
}

TEST_F(SyncRun, SyncIfStaleWaitsThreeHundredSeconds)
{
    RunCounter counter(device.sync);
    device.clock.advanceMs(299 * 1000);
    device.sync.syncIfStale();
    EXPECT_EQ(counter.runs, 0);
    device.clock.advanceMs(1000);
    device.sync.syncIfStale();
    EXPECT_EQ(counter.runs, 1);
    device.settle();
}

TEST_F(SyncRun, AFailingTableLeavesTheOthersSyncedAndSaysSo)
{
    device.addArcher(QStringLiteral("Robin"));
    device.tick();
    device.db().insert(QStringLiteral("courses"), {{QStringLiteral("name"), QStringLiteral("Hill")},
                                                   {QStringLiteral("created_at"), device.now()},
                                                   {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                   {QStringLiteral("updated_at"), device.now()}});
    const QDateTime before = *device.sync.lastSyncAt();
    device.tick(60000);
    // Transient failures: the first try and both retries fail.
    backend.failNext(QStringLiteral("/rest/v1/archers"), 3, 503);
    device.run();
    EXPECT_EQ(device.sync.lastMessage().value_or(QString()), QString::fromUtf8(SyncService::tableErrorMessage));
    EXPECT_EQ(device.sync.status(), QString::fromUtf8(SyncService::tableErrorMessage));
    EXPECT_GT(*device.sync.lastSyncAt(), before);
    EXPECT_FALSE(device.sync.archersSynced());
    EXPECT_EQ(backend.rows(QStringLiteral("courses")).size(), 1);
    EXPECT_EQ(backend.rows(QStringLiteral("archers")).size(), 0);
    EXPECT_TRUE(ErrorLog::instance().snapshot().contains(QStringLiteral("Cloud sync (archers)")));

    device.run();
    EXPECT_FALSE(device.sync.lastMessage());
    EXPECT_EQ(backend.rows(QStringLiteral("archers")).size(), 1);
    EXPECT_TRUE(device.sync.archersSynced());
}

// Signed out while the run waits for the backend, signed in again before it ends:
// the run stops, and exactly one new run follows.
TEST_F(SyncRun, SignOutAndInDuringARunAbortsItAndQueuesOneRerun)
{
    RunCounter counter(device.sync);
    holdUntilRequest();
    QFuture<void> first = device.sync.syncNow();
    waitForRequest();
    device.remote.client->signOut();
    EXPECT_FALSE(device.sync.firstSyncDone());
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonValue &entry : backend.log())
            if (entry.toObject().value(QStringLiteral("path")).toString() == QLatin1String("/auth/v1/logout"))
                return true;
        return false;
    }));
    QFuture<void> signIn =
        device.remote.client->signInWithPassword(QStringLiteral("runner@example.test"), QStringLiteral("archery-123"));
    ASSERT_TRUE(waitUntil([&] { return backend.log().size() >= 3; }));
    backend.holdReplies(false);
    awaitResult(signIn);
    awaitResult(first);
    device.settle();
    EXPECT_EQ(counter.runs, 2);
    EXPECT_TRUE(device.sync.firstSyncDone());
    EXPECT_FALSE(device.sync.rerunQueued());
}

// A score entered while a run is on its way gets a run of its own after it.
TEST_F(SyncRun, ACallDuringARunQueuesExactlyOneRerun)
{
    RunCounter counter(device.sync);
    holdUntilRequest();
    device.sync.syncNow();
    waitForRequest();
    device.sync.syncNow();
    device.sync.syncNow();
    EXPECT_TRUE(device.sync.rerunQueued());
    backend.holdReplies(false);
    device.settle();
    EXPECT_EQ(counter.runs, 2);
    EXPECT_TRUE(device.sync.firstSyncDone());
}

TEST_F(SyncRun, AFailingReloadIsLoggedAndChangesNoMessage)
{
    device.sync.setOnAfterSync([] { throw StoreError(StoreError::Kind::Failed, QStringLiteral("reload broke")); });
    device.run();
    EXPECT_FALSE(device.sync.lastMessage());
    EXPECT_TRUE(ErrorLog::instance().snapshot().contains(QStringLiteral("Cloud sync (reload)")));
}

// The start-up wiring: a store write asks for one run 2 s later; the run, which
// changes nothing here, notifies no store and asks for no other run.
TEST_F(SyncRun, AStoreWriteLeadsToOneRunAndTheReloadStartsNone)
{
    ArcherRepository archers(*device.database, device.clock);
    archers.load();
    SyncRepositoryLink link(device.sync, {&archers});
    RunCounter counter(device.sync);
    ChangeCounter reloads(&archers);

    ArcherProfile profile;
    profile.name = QStringLiteral("Robin");
    archers.save(profile);
    EXPECT_EQ(counter.runs, 0);
    device.scheduler.advance(SyncService::debounceMs);
    EXPECT_EQ(counter.runs, 1);
    ASSERT_TRUE(waitUntil([&] { return !device.sync.running(); }));
    EXPECT_EQ(reloads.count(), 1); // the save's own
    EXPECT_EQ(device.scheduler.active(), 0u);
    device.settle();
    EXPECT_EQ(counter.runs, 1);
    EXPECT_EQ(backend.rows(QStringLiteral("archers")).size(), 1);
}

} // namespace

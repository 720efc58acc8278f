// Two devices of one user through the real sync and the stand-in: no edit is lost to
// a clock running fast or set back, a deleted round never comes back empty, and an
// account switch loses no row and no odometer link.

#include "sync_test_support.h"

#include "data/archer_repository.h"
#include "data/local_stamps.h"
#include "data/shoot_repository.h"

#include <QDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// In milliseconds, the unit in which the tests below give clock skews and ticks.
constexpr qint64 kMinute = 60 * 1000;

// A fixed moment in UTC, so stamps do not depend on the machine's clock or time zone, and the skew
// given to a device is its whole distance from the others at the start.
QDateTime start()
{
    return QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
}

// A device with the stores a user edits through.
struct Device
{
    Device(DevBackend &backend, qint64 skewMs) : sync(backend, start().addMSecs(skewMs)) {}

    // The store is made once and loaded anew on each call. A sync run writes to the same database
    // without going through this store, so a test that calls this after a run works on what the
    // run pulled.
    ArcherRepository &archers()
    {
        if (!_archers)
            _archers = std::make_unique<ArcherRepository>(*sync.database, sync.clock);
        _archers->load();
        return *_archers;
    }
    ShootRepository &rounds()
    {
        if (!_rounds)
            _rounds = std::make_unique<ShootRepository>(*sync.database, sync.clock);
        _rounds->load();
        return *_rounds;
    }
    // The two devices share a row's uuid but number their rows on their own, so an id must be
    // looked up on the device that will use it. The table name is put in as text because SQL
    // cannot bind a name as a parameter.
    qint64 idOf(const QString &table, const QString &uuid)
    {
        return sync.db().scalar(QStringLiteral("SELECT id FROM %1 WHERE uuid = ?").arg(table), {uuid}).toLongLong();
    }

    // Must stay above the stores: they are built on its database and clock, and members are
    // destroyed from the last to the first, so the stores go before what they refer to.
    SyncDevice sync;

private:
    std::unique_ptr<ArcherRepository> _archers;
    std::unique_ptr<ShootRepository> _rounds;
};

class SyncHardeningTwoDevices : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // backend that did not start.
    void SetUp() override { ASSERT_TRUE(backend.isRunning()); }

    // Both devices signed in as one user; the second's clock is `skewMs` off.
    void pair(qint64 firstSkewMs, qint64 secondSkewMs)
    {
        // A test may call this once per case. Each call replaces both devices and signs up a new
        // address (two-devices-1, then two-devices-2), so a case does not pull the rows of the one
        // before it.
        one = std::make_unique<Device>(backend, firstSkewMs);
        two = std::make_unique<Device>(backend, secondSkewMs);
        const QString email = QStringLiteral("two-devices-%1@example.test").arg(++_pairs);
        // The sign-up comes first because it creates the account that the second device signs in
        // to.
        one->sync.signUp(backend, email);
        two->sync.signIn(email);
    }
    // The order inside a pass matters: device one runs first, so its change can reach device two
    // in the same pass, while a change made on device two reaches device one in the next pass.
    // That is why the default is two.
    void syncBoth(int rounds = 2)
    {
        for (int i = 0; i < rounds; ++i) {
            one->sync.tick(10);
            one->sync.run();
            two->sync.tick(10);
            two->sync.run();
        }
    }

    // Declared before the devices, so it is destroyed after them; they are built on a reference to
    // it.
    DevBackend backend;
    std::unique_ptr<Device> one, two;

private:
    int _pairs = 0;
};

TEST_F(SyncHardeningTwoDevices, AnEditAfterPullingFromAFastDeviceIsKept)
{
    // Device one runs ten minutes ahead, so Robin is stamped at about 12:10 while device two's
    // clock still reads about 12:00.
    pair(10 * kMinute, 0);
    ArcherProfile robin;
    robin.name = QStringLiteral("Robin");
    robin = one->archers().save(robin);
    const QString uuid = one->sync.uuidOf(QStringLiteral("archers"), *robin.id);
    one->sync.run();
    two->sync.run();

    // Device two edits at about 12:01 by its own clock. A stamp read straight off that clock would
    // be some nine minutes older than the row it has just pulled, and the rename would lose to the
    // name it replaces.
    two->sync.tick(kMinute);
    ArcherProfile pulled = two->archers().archers().value(0);
    ASSERT_EQ(pulled.name, QStringLiteral("Robin"));
    pulled.name = QStringLiteral("Robin Hood");
    two->archers().save(pulled);
    syncBoth();

    EXPECT_EQ(one->sync.value(QStringLiteral("archers"), QStringLiteral("name"), uuid).toString(), QStringLiteral("Robin Hood"));
    EXPECT_EQ(two->sync.value(QStringLiteral("archers"), QStringLiteral("name"), uuid).toString(), QStringLiteral("Robin Hood"));
}

TEST_F(SyncHardeningTwoDevices, ARowMadeAfterTheClockStepsBackReachesTheOtherDevice)
{
    pair(0, 0);
    // The steps add up, as both passes use the same pair: the second starts from a clock already
    // five minutes back and ends about 65 minutes behind device two.
    for (const qint64 step : {-5 * kMinute, -60 * kMinute}) {
        ArcherProfile before;
        before.name = QStringLiteral("Before %1").arg(step);
        one->archers().save(before);
        // The row must be sent before the clock steps back. Only then has device one sent a stamp
        // that lies above the clock's new time, which is the case in which a later row could be
        // passed over.
        one->sync.run();
        one->sync.tick(step);
        ArcherProfile after;
        after.name = QStringLiteral("After %1").arg(step);
        after = one->archers().save(after);
        const QString uuid = one->sync.uuidOf(QStringLiteral("archers"), *after.id);
        syncBoth();
        EXPECT_EQ(two->sync.value(QStringLiteral("archers"), QStringLiteral("name"), uuid).toString(), after.name) << step;
    }
}

// The clock is set back while a push is on its way: the archer made then is stamped
// below one the push has sent, and still goes up with the next run.
TEST_F(SyncHardeningTwoDevices, ARowMadeWhileAPushRunsAfterTheClockStepsBackIsSent)
{
    pair(0, 0);
    ArcherProfile first;
    first.name = QStringLiteral("First");
    one->archers().save(first);
    one->sync.run();

    one->sync.tick(10 * kMinute);
    ArcherProfile ahead;
    ahead.name = QStringLiteral("Made ahead");
    one->archers().save(ahead);
    // The push of "First" has already posted to archers. Without clearing the log the wait below
    // could be met by that old request, before the new push has sent anything.
    backend.clearLog();
    // With replies held, the push stays under way for as long as the test needs to set the clock
    // back and save another archer.
    backend.holdReplies(true);
    QFuture<void> running = one->sync.sync.syncNow();
    const bool sent = waitUntil([this] {
        return backend.countRequests([](const QJsonObject &request) {
                   return request.value(QStringLiteral("method")).toString() == QLatin1String("POST")
                          && request.value(QStringLiteral("path")).toString() == QLatin1String("/rest/v1/archers");
               }) > 0;
    });
    // Takes back the ten minutes added before "Made ahead", so by the clock alone the next archer
    // would be stamped ten minutes below a row that is already on its way.
    one->sync.tick(-10 * kMinute);
    ArcherProfile during;
    during.name = QStringLiteral("Made during the push");
    during = one->archers().save(during);
    const QString uuid = one->sync.uuidOf(QStringLiteral("archers"), *during.id);
    // Replies are released before the assertion on `sent`, because a failed ASSERT leaves the test
    // at once and would leave the run waiting for held replies.
    backend.holdReplies(false);
    ASSERT_TRUE(sent);
    awaitResult(running);
    one->sync.settle();
    syncBoth();
    EXPECT_EQ(two->sync.value(QStringLiteral("archers"), QStringLiteral("name"), uuid).toString(), during.name);
}

// A round with one shooter and three scores, on both devices.
QString sharedRound(Device &one, Device &two, const std::function<void()> &syncBoth)
{
    NewRound spec;
    spec.name = QStringLiteral("Field day");
    spec.scoringSystem = QStringLiteral("asa");
    spec.targetCount = 3;
    spec.shooters = {NewShooter{QStringLiteral("Robin")}};
    const ShootRound round = one.rounds().createRound(spec);
    const qint64 shooter = round.archers.value(0).id;
    // Three targets scored 10, 11 and 12; expectWholeRound counts on exactly one shooter and three
    // scores.
    for (int target = 0; target < 3; ++target)
        one.rounds().setScore(shooter, target, 10 + target);
    // Passed in as a function because this helper stands outside the fixture that owns both
    // devices.
    syncBoth();
    const QString uuid = one.sync.uuidOf(QStringLiteral("rounds"), round.id);
    // Counts the scores of the whole table, which works because pair() gives each case new
    // devices. It is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(two.sync.count(QStringLiteral("round_scores"), QStringLiteral("deleted_at IS NULL")), 3);
    return uuid;
}

// The round is live with its shooter and every score, or deleted with all of them,
// and both devices agree.
void expectWholeRound(Device &device, const QString &uuid, bool live, const char *where)
{
    SqlConnection &db = device.sync.db();
    const QVariant deleted = db.scalar(QStringLiteral("SELECT deleted_at FROM rounds WHERE uuid = ?"), {uuid});
    // Should a round that is not there at all read as null too, the two counts below still catch
    // it: their joins would find nothing and give 0.
    EXPECT_EQ(deleted.isNull(), live) << where;
    // The shooter and scores must share the state of their round. A live round with two live
    // scores and one deleted counts 2 instead of 3 and fails.
    const QString liveness = live ? QStringLiteral("IS NULL") : QStringLiteral("IS NOT NULL");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM round_archers a JOIN rounds r ON r.id = a.round_id "
                                       "WHERE r.uuid = ? AND a.deleted_at %1").arg(liveness), {uuid}).toInt(), 1) << where;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM round_scores s JOIN round_archers a ON a.id = s.round_archer_id "
                                       "JOIN rounds r ON r.id = a.round_id WHERE r.uuid = ? AND s.deleted_at %1").arg(liveness),
                        {uuid}).toInt(), 3) << where;
}

// Device one deletes a round, device two pulls the delete, and device one undoes it
// within the undo time: the round comes back whole everywhere.
TEST_F(SyncHardeningTwoDevices, AnUndoneDeleteBringsTheRoundBackWhole)
{
    const struct
    {
        // With 30 s the second clock is far ahead of the undo, which comes two or three seconds
        // after the shared round on device one's clock. Had the pulled delete been stamped anew by
        // device two, it would look newer than the undo.
        qint64 secondSkewMs;
        bool pullBeforeUndo;
        const char *name;
    } cases[] = {
        {0, true, "same clocks, device one syncs before the undo"},
        {30 * 1000, false, "device two 30 s ahead, no sync before the undo"},
        {30 * 1000, true, "device two 30 s ahead, device one syncs before the undo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pair(0, c.secondSkewMs);
        const QString uuid = sharedRound(*one, *two, [this] { syncBoth(); });
        const qint64 roundId = one->idOf(QStringLiteral("rounds"), uuid);

        one->sync.tick(1000);
        const std::optional<DeletedRounds> token = one->rounds().deleteRound(roundId);
        ASSERT_TRUE(token);
        one->sync.run();
        two->sync.tick(1000);
        two->sync.run();
        // This extra run lets device one take in whatever device two sent after pulling the
        // delete, so the undo starts from that state and not from device one's own delete.
        if (c.pullBeforeUndo) {
            one->sync.tick(1000);
            one->sync.run();
        }
        one->sync.tick(1000);
        one->rounds().restoreRounds(*token);
        syncBoth(3);
        expectWholeRound(*one, uuid, true, "device one");
        expectWholeRound(*two, uuid, true, "device two");
        // Both old devices are gone before pair() builds new ones; assigning alone would build
        // each new device while the old one still exists.
        one.reset();
        two.reset();
    }
}

// Device one deletes a round; device two, offline, renames it a moment later (or,
// its clock behind, a moment "before"). Whichever syncs first, the round ends live
// with everything in it, or deleted with everything in it.
TEST_F(SyncHardeningTwoDevices, ADeleteAndARenameNeverLeaveAnEmptyRound)
{
    const struct
    {
        // By the clocks, the delete falls 1 s after the shared round and the rename 2 s after it.
        // With no skew the rename is 1 s newer and wins; with device two 5 s behind it is stamped
        // at -3 s, 4 s older, and loses. Who syncs first must not change that.
        bool oneSyncsFirst;
        qint64 secondSkewMs;
        bool renameWins;
    } cases[] = {
        {true, 0, true},
        {false, 0, true},
        {true, -5000, false},
        {false, -5000, false},
    };
    for (const auto &c : cases) {
        const std::string name = std::string(c.oneSyncsFirst ? "device one" : "device two") + " syncs first, rename "
                                 + (c.renameWins ? "newer" : "older");
        SCOPED_TRACE(name);
        pair(0, c.secondSkewMs);
        const QString uuid = sharedRound(*one, *two, [this] { syncBoth(); });

        one->sync.tick(1000);
        two->sync.tick(1000);
        ASSERT_TRUE(one->rounds().deleteRound(one->idOf(QStringLiteral("rounds"), uuid)));
        // No run stands between the delete and the rename, so device two renames a round it still
        // holds as live.
        one->sync.tick(1000);
        two->sync.tick(1000);
        RoundChanges rename;
        rename.name = QStringLiteral("Renamed");
        two->rounds().updateRound(two->idOf(QStringLiteral("rounds"), uuid), rename);

        Device &first = c.oneSyncsFirst ? *one : *two;
        Device &second = c.oneSyncsFirst ? *two : *one;
        // After these two runs the second device has seen the first one's change but not the other
        // way round; the passes that follow bring both to the same state.
        first.sync.run();
        second.sync.run();
        syncBoth(3);
        expectWholeRound(*one, uuid, c.renameWins, "device one");
        expectWholeRound(*two, uuid, c.renameWins, "device two");
        one.reset();
        two.reset();
    }
}

// ---------------------------------------------------------------- account switch

class SyncHardeningAccountSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        // Creates the second account on the backend, so that `device` can later sign in to it.
        other.signUp(backend, QStringLiteral("b@example.test"));
        awaitResult(other.remote.client->signOut());
        device.signUp(backend, QStringLiteral("a@example.test"));
        // Works on the fixture's own two fields: a test may set keepUnsent after this point, and
        // reads `asked` to see how often the question came.
        device.sync.setAskToKeepUnsent(answerKeepUnsent(asked, keepUnsent));
    }

    QStringList backups(const QString &kind) const
    {
        return QDir(device.dir.path()).entryList({QStringLiteral("quivora.db.%1-*.bak").arg(kind)}, QDir::Files);
    }
    // Writes past the stores, so it fills in the sync columns itself. The tick gives each row a
    // moment of its own, and the stamp comes from LocalStamps as it takes more than the bare
    // clock.
    qint64 insert(const QString &table, SqlRow row)
    {
        device.tick();
        row.insert(QStringLiteral("uuid"), AppDatabase::newUuid());
        row.insert(QStringLiteral("updated_at"), LocalStamps::next(device.db(), device.now()));
        if (table != QLatin1String("round_archers"))
            row.insert(QStringLiteral("created_at"), device.now());
        return device.db().insert(table, row);
    }
    void signOut() { awaitResult(device.auth.signOut()); }
    void signIn(const QString &email) { device.signIn(email); }

    DevBackend backend;
    SyncDevice device{backend, start()};
    SyncDevice other{backend, start()};
    bool keepUnsent = false;
    int asked = 0;
};

TEST_F(SyncHardeningAccountSwitch, AToBToAKeepsEveryRowOfA)
{
    const qint64 bow = insert(QStringLiteral("bows"), {{QStringLiteral("name"), QStringLiteral("A's bow")}});
    const QString bowUuid = device.uuidOf(QStringLiteral("bows"), bow);
    // The log and the service item point at the bow by its local id, not by uuid, so they are the
    // links that can break when the bow is wiped and pulled again.
    device.db().rawUpdate(QStringLiteral("INSERT INTO bow_arrow_log (bow_id, arrows, logged_at, source) VALUES (?, 120, 1, 'manual')"), {bow});
    device.db().rawUpdate(QStringLiteral("INSERT INTO bow_service_items (bow_id, name, interval_arrows) VALUES (?, 'String', 1500)"), {bow});
    device.run();

    // An arrow, and a sign-out before the delayed sync would have run.
    const qint64 arrow = insert(QStringLiteral("arrows"), {{QStringLiteral("name"), QStringLiteral("A's arrow")}});
    const QString arrowUuid = device.uuidOf(QStringLiteral("arrows"), arrow);
    device.sync.requestSync();
    signOut();
    // Nothing may stay scheduled after the sign-out, or the delayed sync could start under the
    // next account.
    EXPECT_EQ(device.scheduler.active(), 0);
    EXPECT_FALSE(device.sync.lastMessage());

    // Made while signed out: not A's, and B does not want it.
    const qint64 loose = insert(QStringLiteral("arrows"), {{QStringLiteral("name"), QStringLiteral("Made signed out")}});
    const QString looseUuid = device.uuidOf(QStringLiteral("arrows"), loose);

    signIn(QStringLiteral("b@example.test"));
    // The loose arrow raises the question once. keepUnsent is false here, so the arrow is left to
    // the backup and wiped.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(backups(QStringLiteral("account-switch")).size(), 1);
    const QString firstBackup = device.dir.file(backups(QStringLiteral("account-switch")).first());
    EXPECT_TRUE(device.sync.status().contains(QDir::toNativeSeparators(firstBackup)));
    EXPECT_EQ(device.count(QStringLiteral("arrows")), 0);
    {
        SqlConnection copy(firstBackup);
        EXPECT_EQ(copy.scalar(QStringLiteral("SELECT name FROM arrows WHERE uuid = ?"), {looseUuid}).toString(),
                  QStringLiteral("Made signed out"));
    }
    signOut();

    // Back as A in the same millisecond: a second backup beside the first.
    signIn(QStringLiteral("a@example.test"));
    EXPECT_EQ(backups(QStringLiteral("account-switch")).size(), 2);
    EXPECT_EQ(device.value(QStringLiteral("arrows"), QStringLiteral("name"), arrowUuid).toString(), QStringLiteral("A's arrow"));
    EXPECT_EQ(device.value(QStringLiteral("bows"), QStringLiteral("name"), bowUuid).toString(), QStringLiteral("A's bow"));
    EXPECT_EQ(device.count(QStringLiteral("arrows"), QStringLiteral("uuid = '%1'").arg(looseUuid)), 0);
    for (const QJsonValue &row : backend.rows(QStringLiteral("arrows")))
        EXPECT_NE(row.toObject().value(QStringLiteral("uuid")).toString(), looseUuid);

    // The odometer follows the bow to its new id.
    const qint64 newBow = device.value(QStringLiteral("bows"), QStringLiteral("id"), bowUuid).toLongLong();
    // Makes the checks below count: had the bow got its old id back, the links would hold even if
    // nothing had moved them.
    EXPECT_NE(newBow, bow);
    EXPECT_EQ(device.db().scalar(QStringLiteral("SELECT SUM(arrows) FROM bow_arrow_log WHERE bow_id = ?"), {newBow}).toInt(), 120);
    EXPECT_EQ(device.count(QStringLiteral("bow_service_items"), QStringLiteral("bow_id = %1").arg(newBow)), 1);
    EXPECT_EQ(device.count(QStringLiteral("bow_arrow_log"), QStringLiteral("bow_id NOT IN (SELECT id FROM bows)")), 0);
}

TEST_F(SyncHardeningAccountSwitch, TwoBackupsInOneMillisecondAreBothKept)
{
    const QString first = device.sync._backupLocalData(QStringLiteral("account-switch"));
    insert(QStringLiteral("arrows"), {{QStringLiteral("name"), QStringLiteral("Between")}});
    // insert() moved the clock on by one millisecond; taking it back makes both backups ask for
    // the same name.
    device.clock.advanceMs(-1); // the same moment as the first
    const QString second = device.sync._backupLocalData(QStringLiteral("account-switch"));
    EXPECT_NE(first, second);
    EXPECT_EQ(backups(QStringLiteral("account-switch")).size(), 2);
    // The older copy must lack the arrow and the newer one must hold it, which shows that the
    // second backup did not overwrite the first.
    SqlConnection older(first);
    EXPECT_EQ(older.scalar(QStringLiteral("SELECT COUNT(*) FROM arrows WHERE name = 'Between'")).toInt(), 0);
    SqlConnection newer(second);
    EXPECT_EQ(newer.scalar(QStringLiteral("SELECT COUNT(*) FROM arrows WHERE name = 'Between'")).toInt(), 1);
}

TEST_F(SyncHardeningAccountSwitch, RowsMadeSignedOutJoinTheNextAccountWhenTheUserSaysSo)
{
    device.run();
    signOut();
    const qint64 loose = insert(QStringLiteral("arrows"), {{QStringLiteral("name"), QStringLiteral("Made signed out")}});
    const QString looseUuid = device.uuidOf(QStringLiteral("arrows"), loose);
    keepUnsent = true;
    signIn(QStringLiteral("b@example.test"));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(device.sync.lastMessage());
    EXPECT_EQ(device.value(QStringLiteral("arrows"), QStringLiteral("name"), looseUuid).toString(), QStringLiteral("Made signed out"));
    bool uploaded = false;
    for (const QJsonValue &row : backend.rows(QStringLiteral("arrows")))
        uploaded = uploaded || row.toObject().value(QStringLiteral("uuid")).toString() == looseUuid;
    EXPECT_TRUE(uploaded);
}

// The backend is gone when the user signs out: the sign-out still ends, and the
// message names the backup that holds the unsent change.
TEST_F(SyncHardeningAccountSwitch, AFailedSyncAtSignOutNamesTheBackup)
{
    device.run();
    insert(QStringLiteral("arrows"), {{QStringLiteral("name"), QStringLiteral("Unsent")}});
    // The pattern covers the table paths but not those under /auth/v1, so it is the sync that
    // fails and not the sign-out request.
    backend.failNext(QStringLiteral("/rest/v1/*"), 1000, 500);
    QFuture<void> signingOut = device.auth.signOut();
    // The scheduler moves on when the test advances it, so the wait does so whenever something is
    // pending; otherwise a delayed step could keep the sign-out open.
    waitUntil(
        [&] {
            if (device.scheduler.active() > 0)
                device.scheduler.advance(1000);
            return signingOut.isFinished();
        });
    // The result of the wait is not checked above, so a wait that gave up shows here.
    ASSERT_TRUE(signingOut.isFinished());
    EXPECT_FALSE(device.auth.signedIn());
    ASSERT_EQ(backups(QStringLiteral("sign-out")).size(), 1);
    const QString backup = device.dir.file(backups(QStringLiteral("sign-out")).first());
    EXPECT_TRUE(device.sync.lastMessage().value_or(QString()).contains(QDir::toNativeSeparators(backup)))
        << device.sync.lastMessage().value_or(QStringLiteral("(no message)")).toStdString();
    SqlConnection copy(backup);
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM arrows WHERE name = 'Unsent'")).toInt(), 1);
}

} // namespace

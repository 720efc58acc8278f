// Two devices of one user and the stand-in: rows travel both ways, the newer row
// wins everywhere, and rows that arrive late or out of order are not lost.

#include "sync_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Drives two local databases, a and b, through sync runs against one shared backend and compares
// the rows they end up with. The fixture creates an account on a and signs b in to it, so a change
// made on one device reaches the other when the first runs and then the second. Rows are matched
// across devices by uuid, because the integer ids belong to one database. Tests write rows
// straight into the databases and move each device's own clock by hand, which fixes the stamps
// that decide between copies. Request counts come from the backend's log, so a test clears it
// before the run it wants to measure.
class SyncTwoDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a backend that did not
        // start shows up here and not as a series of wrong rows. The sign-up on a has to come
        // before the sign-in on b, since b uses the account that a creates.
        ASSERT_TRUE(backend.isRunning());
        a.signUp(backend, email);
        b.signIn(email);
        // The streamed text is evaluated just when the assertion fails, which is when
        // lastMessage() holds a value, so the dereference has something to read.
        ASSERT_FALSE(a.sync.lastMessage()) << a.sync.lastMessage()->toStdString();
    }

    // Sets a row's column and stamp by hand (the stamp decides which copy wins).
    static void stamp(SyncDevice &device, const QString &table, const QString &uuid, const QString &column,
                      const QVariant &value, qint64 at)
    {
        // Table and column names cannot be bound as SQL parameters, so they are put into the text,
        // while the value, the stamp and the uuid are bound in the order of the question marks.
        // The table needs a uuid column, and a uuid that matches no row changes nothing.
        device.db().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = ?, updated_at = ? WHERE uuid = ?").arg(table, column),
                              {value, at, uuid});
    }
    // Counts the logged requests since the last clearLog(). The path must match exactly and the
    // log keeps the query apart from it, so several pages of one table add up under the same path.
    int requests(const QString &method, const QString &path)
    {
        return backend.countRequests([&](const QJsonObject &entry) {
            return entry.value(QStringLiteral("method")).toString() == method
                   && entry.value(QStringLiteral("path")).toString() == path;
        });
    }

    const QString email = QStringLiteral("pair@example.test");
    // Declared before the devices because both take it in their initialisers. Members are
    // destroyed in reverse order, so the backend also outlives a and b.
    DevBackend backend;
    SyncDevice a{backend};
    SyncDevice b{backend};
};

TEST_F(SyncTwoDevices, RowsTravelBothWaysAndPulledRowsAreNotSentBack)
{
    // addArcher() returns a's local id, which means nothing on b, so the uuid is taken to find the
    // same row there.
    const QString uuid = a.uuidOf(QStringLiteral("archers"), a.addArcher(QStringLiteral("Robin")));
    a.run();
    b.run();
    EXPECT_EQ(b.value(QStringLiteral("archers"), QStringLiteral("name"), uuid).toString(), QStringLiteral("Robin"));
    EXPECT_FALSE(b.sync.lastMessage());

    // b's first run has stored the pulled archer. Clearing the log here leaves just its second run
    // to be counted, where a POST to archers would mean that b took the pulled row for an edit of
    // its own.
    backend.clearLog();
    b.run();
    EXPECT_EQ(requests(QStringLiteral("POST"), QStringLiteral("/rest/v1/archers")), 0);
    EXPECT_TRUE(b.sync.firstSyncDone());
    EXPECT_TRUE(b.sync.archersSynced());

    // Every read names the user itself, whatever row rules the backend keeps.
    int reads = 0;
    for (const QJsonValue &value : backend.log()) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        // Pushes and requests outside the table interface, such as sign-in, are skipped, since the
        // user_id filter is expected on table reads.
        if (entry.value(QStringLiteral("method")).toString() != QLatin1String("GET") || !path.startsWith(QLatin1String("/rest/v1/")))
            continue;
        ++reads;
        EXPECT_EQ(entry.value(QStringLiteral("query")).toObject().value(QStringLiteral("user_id")).toString(),
                  QStringLiteral("eq.") + b.userId())
            << path.toStdString();
    }
    // The lower bound keeps the loop above from passing merely because the log held few reads or
    // none.
    EXPECT_GE(reads, 26);
}

// Each device edits the same archer; the stamps and the order of syncing vary.
TEST_F(SyncTwoDevices, TheLaterEditWinsOnBothWhicheverSyncsFirst)
{
    struct Case
    {
        const char *name;
        // Added to a base stamp common to both devices, so the larger offset marks the newer edit
        // and equal offsets make a tie.
        qint64 aOffset, bOffset;
        bool bFirst;
        const char *expectA, *expectB;
    };
    // In the second case a sends "A" stamped base + 10, then b brings "B" stamped base + 20. The
    // backend must take the later stamp, and a must give up its own copy on its next run. The
    // third case is the mirror image: b arrives second with an older row, which must not replace
    // "A".
    const Case cases[] = {
        {"newer syncs first", 10, 20, true, "B", "B"},
        {"older syncs first", 10, 20, false, "B", "B"},
        {"a newer, a first", 30, 20, false, "A", "A"},
        {"a newer, b first", 30, 20, true, "A", "A"},
        // One stamp, two versions: the one that reached the backend first stays, on both.
        {"equal times, a first", 20, 20, false, "A", "A"},
        {"equal times, b first", 20, 20, true, "B", "B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The devices and the backend are shared by all the cases, so each case works on a new
        // archer that both devices hold before they edit it.
        const QString uuid = a.uuidOf(QStringLiteral("archers"), a.addArcher(QStringLiteral("start")));
        a.run();
        b.run();
        // Taking the later of the two clocks puts both edits after whatever either device has
        // stamped so far. If both clocks read 5000, base is 6000, the first case stamps 6010 and
        // 6020, and the ticks bring the clocks to 7000, past both edits.
        const qint64 base = std::max(a.now(), b.now()) + 1000;
        a.tick(2000);
        b.tick(2000);
        stamp(a, QStringLiteral("archers"), uuid, QStringLiteral("name"), QStringLiteral("A"), base + c.aOffset);
        stamp(b, QStringLiteral("archers"), uuid, QStringLiteral("name"), QStringLiteral("B"), base + c.bOffset);
        SyncDevice &first = c.bFirst ? b : a;
        SyncDevice &second = c.bFirst ? a : b;
        // One run per device is not enough: when the newer edit is sent second, the first device
        // can learn of it just by running again. The fourth run checks that the result holds once
        // both have seen each other's copy.
        first.run();
        second.run();
        first.run();
        second.run();
        EXPECT_EQ(a.value(QStringLiteral("archers"), QStringLiteral("name"), uuid).toString(), QLatin1String(c.expectA));
        EXPECT_EQ(b.value(QStringLiteral("archers"), QStringLiteral("name"), uuid).toString(), QLatin1String(c.expectB));
    }
}

// A device whose clock runs an hour behind pushes after the other pulled newer
// rows: its row is older than the other's last pull, yet reaches it.
TEST_F(SyncTwoDevices, ARowPushedLateFromAClockBehindIsStillPulled)
{
    a.clock.advanceMs(-3600 * 1000);
    b.addArcher(QStringLiteral("fresh"));
    b.run();
    // a pulls "fresh" before it adds "late", so it already holds a row stamped about an hour after
    // its own clock. If the pulled stamp moved a's push position forward, "late" would count as
    // sent and stay on a.
    a.run();
    const QString late = a.uuidOf(QStringLiteral("archers"), a.addArcher(QStringLiteral("late")));
    a.tick(10);
    a.run();
    // "late" carries a stamp about an hour below that of "fresh". A pull that asked just for
    // stamps above the newest one seen would pass it by.
    b.run();
    EXPECT_EQ(b.value(QStringLiteral("archers"), QStringLiteral("name"), late).toString(), QStringLiteral("late"));
}

// The archers pull fails once on B: a gear row of the new archer is skipped for
// its missing parent while a later gear row is written. The skipped row arrives
// with the next run.
TEST_F(SyncTwoDevices, ARowSkippedForItsMissingParentArrivesWithTheNextRun)
{
    // Both devices hold this archer before the failure, so a gear row that names it finds its
    // parent on b.
    const qint64 known = a.addArcher(QStringLiteral("known"));
    a.run();
    b.run();
    const qint64 fresh = a.addArcher(QStringLiteral("fresh"));
    auto addGear = [&](qint64 archer, const QString &brand) {
        // Moving the clock before each insert gives the second gear row a later stamp than the
        // first. That order matters: the row that can be written is newer than the one that must
        // be skipped.
        a.tick();
        return a.db().insert(QStringLiteral("gear"), {{QStringLiteral("archer_id"), archer},
                                                      {QStringLiteral("category"), QStringLiteral("release")},
                                                      {QStringLiteral("brand"), brand},
                                                      {QStringLiteral("created_at"), a.now()},
                                                      {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                      {QStringLiteral("updated_at"), a.now()}});
    };
    const QString skipped = a.uuidOf(QStringLiteral("gear"), addGear(fresh, QStringLiteral("first")));
    const QString written = a.uuidOf(QStringLiteral("gear"), addGear(known, QStringLiteral("second")));
    a.run();

    // The failed read leaves b without the "fresh" archer while the run goes on to the gear table.
    // There "first" has no parent to point to, and "second" hangs on the known archer.
    backend.failNext(QStringLiteral("/rest/v1/archers"), 1, 400);
    b.run();
    EXPECT_EQ(b.count(QStringLiteral("gear"), QStringLiteral("uuid = '%1'").arg(skipped)), 0);
    EXPECT_EQ(b.count(QStringLiteral("gear"), QStringLiteral("uuid = '%1'").arg(written)), 1);
    EXPECT_EQ(*b.sync.lastMessage(), QString::fromUtf8(SyncService::tableErrorMessage));

    // Had the gear pull moved its position up to "second", the older "first" would now lie behind
    // it and be lost. The clean run also has to clear the message left by the failed one.
    b.run();
    EXPECT_EQ(b.value(QStringLiteral("gear"), QStringLiteral("brand"), skipped).toString(), QStringLiteral("first"));
    EXPECT_FALSE(b.sync.lastMessage());
}

// B edits an archer it has not sent yet, then pulls a newer row of the same table
// (A's clock is ahead): the pull must not move B's push watermark past the edit.
TEST_F(SyncTwoDevices, APullDoesNotPassLocalEditsNotSentYet)
{
    const qint64 mine = b.addArcher(QStringLiteral("mine"));
    const QString mineUuid = b.uuidOf(QStringLiteral("archers"), mine);
    b.run();
    a.run();
    // The archer added next is stamped an hour ahead, well above the stamp b's clock gives to its
    // own edit below.
    a.clock.advanceMs(3600 * 1000);
    a.addArcher(QStringLiteral("ahead"));
    a.run();

    b.edit(QStringLiteral("archers"), mine, QStringLiteral("name"), QStringLiteral("edited"));
    // Pulls one table without the rest of a run, so the newer row lands on b while the edit is
    // still unsent. The test depends on the first table spec being archers, the table that holds
    // both rows. If the pull raised the push position to the stamp of "ahead", the following run
    // would leave "edited" behind.
    awaitResult(b.sync._pullTable(SyncService::tableSpecs().front()));
    b.run();
    a.run();
    EXPECT_EQ(a.value(QStringLiteral("archers"), QStringLiteral("name"), mineUuid).toString(), QStringLiteral("edited"));
}

// A row stored with no uuid has no identity that another device could match, so the run must give
// it one before it is sent.
TEST_F(SyncTwoDevices, RowsWithoutUuidGetOneAndTravel)
{
    a.tick();
    const qint64 id = a.db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("legacy")},
                                                                 {QStringLiteral("created_at"), a.now()},
                                                                 {QStringLiteral("updated_at"), a.now()}});
    // Read before the run to show that handing out a uuid does not count as an edit: the row must
    // go up with the stamp it had.
    const qint64 stampBefore = a.db().scalar(QStringLiteral("SELECT updated_at FROM archers WHERE id = ?"), {id}).toLongLong();
    a.run();
    const QString uuid = a.uuidOf(QStringLiteral("archers"), id);
    // The lookups below search by this uuid, so the test stops here if the row got none.
    ASSERT_FALSE(uuid.isEmpty());
    EXPECT_EQ(a.value(QStringLiteral("archers"), QStringLiteral("updated_at"), uuid).toLongLong(), stampBefore);
    b.run();
    EXPECT_EQ(b.value(QStringLiteral("archers"), QStringLiteral("name"), uuid).toString(), QStringLiteral("legacy"));
}

// 1,200 rows go up in three upserts of at most 500 and come down in pages of 1,000.
TEST_F(SyncTwoDevices, ManyRowsTravelInChunksAndPages)
{
    a.db().transaction([&] {
        // The stamps rise by one from now - 5000 to now - 3801, so they are distinct and lie in
        // the past of a's clock.
        for (int i = 0; i < 1200; ++i)
            a.db().insert(QStringLiteral("courses"), {{QStringLiteral("name"), QStringLiteral("Course %1").arg(i)},
                                                      {QStringLiteral("created_at"), a.now()},
                                                      {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                      {QStringLiteral("updated_at"), a.now() - 5000 + i}});
    });
    backend.clearLog();
    a.run();
    // 1200 rows split into 500, 500 and 200.
    EXPECT_EQ(requests(QStringLiteral("POST"), QStringLiteral("/rest/v1/courses")), 3);
    // Cleared again so that reads made by a's run do not enter b's count. b then needs one page of
    // 1000 rows and a second of 200, and the row count at the end shows that none fell between the
    // two pages.
    backend.clearLog();
    b.run();
    EXPECT_EQ(requests(QStringLiteral("GET"), QStringLiteral("/rest/v1/courses")), 2);
    EXPECT_EQ(b.count(QStringLiteral("courses")), 1200);
}

// The archer names its active bow and the bow names its archer, so no order of tables can have
// both parents in place first. The archer is stored without its bow, the link waits in
// deferredLinks(), and it is filled in once the bow exists.
TEST_F(SyncTwoDevices, AnActiveBowPulledBeforeItsBowIsLinkedAtTheEnd)
{
    const qint64 archer = a.addArcher(QStringLiteral("Robin"));
    a.tick();
    const qint64 bow = a.db().insert(QStringLiteral("bows"), {{QStringLiteral("name"), QStringLiteral("Recurve")},
                                                              {QStringLiteral("archer_id"), archer},
                                                              {QStringLiteral("created_at"), a.now()},
                                                              {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                              {QStringLiteral("updated_at"), a.now()}});
    a.edit(QStringLiteral("archers"), archer, QStringLiteral("active_bow_id"), bow);
    a.run();
    b.run();
    const QString archerUuid = a.uuidOf(QStringLiteral("archers"), archer);
    // The same bow may have another id on b, so the expected value is found through the uuid and
    // not taken from a.
    const qint64 localBow = b.db().scalar(QStringLiteral("SELECT id FROM bows WHERE uuid = ?"),
                                          {a.uuidOf(QStringLiteral("bows"), bow)}).toLongLong();
    EXPECT_EQ(b.value(QStringLiteral("archers"), QStringLiteral("active_bow_id"), archerUuid).toLongLong(), localBow);
    // A link that has been resolved must leave the waiting list, or it would be applied again
    // later.
    EXPECT_TRUE(b.sync.deferredLinks().empty());
}

// A round with a round archer, a score and an arrow value, and an arrow set named by
// a sight tape; A deletes the round and the arrow set.
TEST_F(SyncTwoDevices, APulledRoundDeleteCascadesAndAnArrowDeleteUnlinks)
{
    const qint64 archer = a.addArcher(QStringLiteral("Robin"));
    a.tick();
    SqlConnection &db = a.db();
    const qint64 bow = db.insert(QStringLiteral("bows"), {{QStringLiteral("name"), QStringLiteral("Bow")},
                                                          {QStringLiteral("created_at"), a.now()},
                                                          {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                          {QStringLiteral("updated_at"), a.now()}});
    const qint64 arrow = db.insert(QStringLiteral("arrows"), {{QStringLiteral("name"), QStringLiteral("X10")},
                                                              {QStringLiteral("archer_id"), archer},
                                                              {QStringLiteral("created_at"), a.now()},
                                                              {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                              {QStringLiteral("updated_at"), a.now()}});
    // The tape belongs to the bow and merely refers to the arrow set, so it can outlive the arrow
    // set with an empty arrow_id.
    db.insert(QStringLiteral("sight_tapes"),
              {{QStringLiteral("bow_id"), bow}, {QStringLiteral("arrow_id"), arrow},
               {QStringLiteral("name"), QStringLiteral("Tape")}, {QStringLiteral("density_altitude_ft"), 0.0},
               {QStringLiteral("arrow_speed_fps"), 280.0}, {QStringLiteral("drag_coefficient"), 0.1},
               {QStringLiteral("unit"), QStringLiteral("yd")}, {QStringLiteral("marks_json"), QStringLiteral("[]")},
               {QStringLiteral("created_at"), a.now()}, {QStringLiteral("uuid"), AppDatabase::newUuid()},
               {QStringLiteral("updated_at"), a.now()}});
    const qint64 round = db.insert(QStringLiteral("rounds"), {{QStringLiteral("name"), QStringLiteral("Round")},
                                                              {QStringLiteral("scoring_system"), QStringLiteral("asa")},
                                                              {QStringLiteral("target_count"), 20},
                                                              {QStringLiteral("started_at"), a.now()},
                                                              {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                              {QStringLiteral("updated_at"), a.now()}});
    const qint64 ra = db.insert(QStringLiteral("round_archers"), {{QStringLiteral("round_id"), round},
                                                                  {QStringLiteral("name"), QStringLiteral("Robin")},
                                                                  {QStringLiteral("position"), 0},
                                                                  {QStringLiteral("profile_id"), archer},
                                                                  {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                                  {QStringLiteral("updated_at"), a.now()}});
    // Scores and arrow values are inserted without a uuid. They are told apart by their round
    // archer and their indexes, so they depend on the parent having arrived.
    db.insert(QStringLiteral("round_scores"), {{QStringLiteral("round_archer_id"), ra},
                                               {QStringLiteral("target_index"), 0},
                                               {QStringLiteral("points"), 10},
                                               {QStringLiteral("updated_at"), a.now()}});
    db.insert(QStringLiteral("round_arrows"), {{QStringLiteral("round_archer_id"), ra},
                                               {QStringLiteral("end_index"), 0},
                                               {QStringLiteral("arrow_index"), 0},
                                               {QStringLiteral("value"), 9},
                                               {QStringLiteral("updated_at"), a.now()}});
    a.run();
    b.run();
    // These rows must be live on b first. Otherwise the zero counts after the delete would also
    // hold for rows that had never been pulled.
    ASSERT_EQ(b.count(QStringLiteral("round_scores"), QStringLiteral("deleted_at IS NULL")), 1);
    ASSERT_EQ(b.count(QStringLiteral("round_arrows"), QStringLiteral("deleted_at IS NULL")), 1);
    ASSERT_EQ(b.count(QStringLiteral("sight_tapes"), QStringLiteral("arrow_id IS NOT NULL")), 1);

    // A delete is a stamp in deleted_at, so it travels like an ordinary edit. Just the round and
    // the arrow set are marked on a, which leaves b to work out from the pulled parents what
    // happens to the rows below them.
    a.edit(QStringLiteral("rounds"), round, QStringLiteral("deleted_at"), a.now() + 1);
    a.edit(QStringLiteral("arrows"), arrow, QStringLiteral("deleted_at"), a.now() + 1);
    a.run();
    // b's clock is moved on so that the rows it marks while applying the deletes get later stamps
    // than the copies from a, which they need in order to win on the way back.
    b.tick(5000);
    b.run();
    EXPECT_EQ(b.count(QStringLiteral("round_archers"), QStringLiteral("deleted_at IS NULL")), 0);
    EXPECT_EQ(b.count(QStringLiteral("round_scores"), QStringLiteral("deleted_at IS NULL")), 0);
    EXPECT_EQ(b.count(QStringLiteral("round_arrows"), QStringLiteral("deleted_at IS NULL")), 0);
    // The tape has to stay live and lose its link: deleting an arrow set clears the reference,
    // while deleting a round takes its archers, scores and arrow values along.
    EXPECT_EQ(b.count(QStringLiteral("sight_tapes"), QStringLiteral("deleted_at IS NULL AND arrow_id IS NULL")), 1);
    // B's cascade goes back up and reaches A as well.
    a.run();
    EXPECT_EQ(a.count(QStringLiteral("round_scores"), QStringLiteral("deleted_at IS NULL")), 0);
}

TEST_F(SyncTwoDevices, ScoresFollowTheLaterCopyAndKeepOnlyLocalColumns)
{
    const qint64 archer = a.addArcher(QStringLiteral("Robin"));
    a.tick();
    const qint64 round = a.db().insert(QStringLiteral("rounds"), {{QStringLiteral("name"), QStringLiteral("Round")},
                                                                  {QStringLiteral("scoring_system"), QStringLiteral("asa")},
                                                                  {QStringLiteral("target_count"), 20},
                                                                  {QStringLiteral("started_at"), a.now()},
                                                                  {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                                  {QStringLiteral("updated_at"), a.now()}});
    const qint64 ra = a.db().insert(QStringLiteral("round_archers"), {{QStringLiteral("round_id"), round},
                                                                      {QStringLiteral("name"), QStringLiteral("Robin")},
                                                                      {QStringLiteral("position"), 0},
                                                                      {QStringLiteral("profile_id"), archer},
                                                                      {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                                      {QStringLiteral("updated_at"), a.now()}});
    a.run();
    // A row on the backend with a column no device has, and a boolean.
    const QString raUuid = a.uuidOf(QStringLiteral("round_archers"), ra);
    // The unknown "ghost" column has to be dropped on the pull, since naming it in an insert would
    // make the statement fail, and the JSON true has to be stored as 1. user_id is set because
    // reads filter on it.
    QJsonObject remote{{QStringLiteral("round_archer_uuid"), raUuid}, {QStringLiteral("user_id"), a.userId()},
                       {QStringLiteral("end_index"), 0},            {QStringLiteral("arrow_index"), 0},
                       {QStringLiteral("value"), 10},               {QStringLiteral("is_x"), true},
                       {QStringLiteral("ghost"), QStringLiteral("boo")},
                       {QStringLiteral("updated_at"), SyncService::toRemoteTime(a.now() + 10)}};
    // Written straight to the backend, so no device holds a local copy. The conflict columns are
    // the row's identity: the round archer's uuid, the end and the arrow.
    awaitResult(a.remote.client->from(QStringLiteral("round_arrows"))
                    .upsert(QJsonArray{remote}, QStringLiteral("round_archer_uuid,end_index,arrow_index")));
    b.run();
    EXPECT_FALSE(b.sync.lastMessage());
    EXPECT_EQ(b.db().scalar(QStringLiteral("SELECT is_x FROM round_arrows")).toInt(), 1);

    // Each database numbers its round archers itself, so b's competing score needs b's own id for
    // the shared parent.
    const qint64 bRa = b.db().scalar(QStringLiteral("SELECT id FROM round_archers WHERE uuid = ?"), {raUuid}).toLongLong();
    const qint64 base = std::max(a.now(), b.now()) + 1000;
    // Both devices now hold a score for target 3 of the same round archer, 8 points stamped base +
    // 5 on a and 5 points stamped base + 1 on b. They are one row to the backend, so the copies
    // compete although they were inserted separately.
    a.db().insert(QStringLiteral("round_scores"), {{QStringLiteral("round_archer_id"), ra},
                                                   {QStringLiteral("target_index"), 3},
                                                   {QStringLiteral("points"), 8},
                                                   {QStringLiteral("updated_at"), base + 5}});
    b.db().insert(QStringLiteral("round_scores"), {{QStringLiteral("round_archer_id"), bRa},
                                                   {QStringLiteral("target_index"), 3},
                                                   {QStringLiteral("points"), 5},
                                                   {QStringLiteral("updated_at"), base + 1}});
    // Brings the clocks forward after the stamps were set ahead of them by about 1000.
    a.tick(3000);
    b.tick(3000);
    a.run();
    b.run();
    // a sends 8 first and b follows with the older 5. This last run would bring the 5 back to a if
    // b's push had replaced the newer score.
    a.run();
    EXPECT_EQ(a.db().scalar(QStringLiteral("SELECT points FROM round_scores WHERE target_index = 3")).toInt(), 8);
    EXPECT_EQ(b.db().scalar(QStringLiteral("SELECT points FROM round_scores WHERE target_index = 3")).toInt(), 8);
}

// Two users mark the same event; a removal reaches the other device as a row.
TEST_F(SyncTwoDevices, EventMarksBelongToTheirUserAndRemovalsTravelAsRows)
{
    // Event marks are identified by their key and carry no uuid, so two users can produce the same
    // key independently.
    auto mark = [](SyncDevice &device, const QString &key) {
        device.tick();
        device.db().insert(QStringLiteral("event_marks"), {{QStringLiteral("key"), key},
                                                          {QStringLiteral("marked_at"), device.now()},
                                                          {QStringLiteral("updated_at"), device.now()}});
    };
    mark(a, QStringLiteral("nfaa-indoor-2026"));
    a.run();
    // A third device under a different account on the same backend. Its push of the same key must
    // neither fail nor touch the mark of the first user.
    SyncDevice other(backend);
    other.signUp(backend, QStringLiteral("other@example.test"));
    mark(other, QStringLiteral("nfaa-indoor-2026"));
    other.run();
    EXPECT_FALSE(other.sync.lastMessage());

    b.run();
    ASSERT_EQ(b.count(QStringLiteral("event_marks"), QStringLiteral("deleted_at IS NULL")), 1);
    a.tick(10);
    // The statement needs no WHERE because a holds a single mark. updated_at moves together with
    // deleted_at, since the removal has to be newer than the mark to be sent and to win on b.
    a.db().rawUpdate(QStringLiteral("UPDATE event_marks SET deleted_at = ?, updated_at = ?"), {a.now(), a.now()});
    a.run();
    b.run();
    // The total stays at one: the row remains on b and is marked as removed. Erasing it on a would
    // have left nothing to send.
    EXPECT_EQ(b.count(QStringLiteral("event_marks")), 1);
    EXPECT_EQ(b.count(QStringLiteral("event_marks"), QStringLiteral("deleted_at IS NOT NULL")), 1);
    // The other user's mark has the same key and must still be live after a's removal has gone
    // through the backend.
    other.run();
    EXPECT_EQ(other.count(QStringLiteral("event_marks"), QStringLiteral("deleted_at IS NULL")), 1);
}

} // namespace

/*
 * Checks how tuning sessions are stored, above all the rule that a bow keeps one open session per
 * workflow: the one started last stays and older ones are soft-deleted, on load and on save alike.
 * Tests write through the repository or straight into the table, then compare the repository's
 * list with the rows, with its change signals or with a second repository over the same database.
 * The last test needs no database and reads a session from a hand-made row.
 */
#include "data/tuning_repository.h"
#include "store_test_db.h"

#include <functional>

namespace {

class TuningStore : public StoreTestDb
{
protected:
    void SetUp() override
    {
        // The base SetUp() opens the database that addBow() writes to, so it runs first. The
        // repository is built but not loaded, which lets a test plant rows before calling load().
        StoreTestDb::SetUp();
        bow = addBow();
        otherBow = addBow(QStringLiteral("Spare"));
        repo = std::make_unique<TuningRepository>(*db, clock);
    }
    TuningSession session(qint64 bowId, const QString &workflow, const QDateTime &started,
                          std::optional<QDateTime> finished = std::nullopt)
    {
        // The session has no id, so saving it inserts a row; without a finish time it counts as
        // open.
        TuningSession s;
        s.bowId = bowId;
        s.workflow = workflow;
        s.startedAt = started;
        s.finishedAt = finished;
        return s;
    }
    // Rows written as the sync engine would: straight into the table.
    qint64 insertRaw(const TuningSession &s)
    {
        SqlRow row = s.toRow();
        row.insert(QStringLiteral("uuid"), AppDatabase::newUuid());
        // An updated_at of 1 lies far from the fake clock's time, so a row that the repository
        // stamps later can be told from one it left alone.
        row.insert(QStringLiteral("updated_at"), 1);
        return sql().insert(QStringLiteral("tuning_sessions"), row);
    }
    bool deleted(qint64 id)
    {
        return !scalar(QStringLiteral("SELECT deleted_at FROM tuning_sessions WHERE id = ?"), {id}).isNull();
    }

    qint64 bow = 0;
    qint64 otherBow = 0;
    std::unique_ptr<TuningRepository> repo;
};

TEST_F(TuningStore, LoadKeepsTheNewestOpenSessionPerBowAndWorkflow)
{
    struct Case
    {
        const char *what;
        bool onOtherBow;
        const char *workflow;
        int startHour;
        bool finished;
        bool survives;
    };
    // Only open sessions of the same bow and workflow compete. The paper runs of 10:00 and 11:00
    // on the first bow do, and the earlier one goes; another workflow, another bow or a finish
    // time keeps a session out of the contest.
    const Case cases[] = {
        {"older open paper", false, "paper", 10, false, false},
        {"newer open paper", false, "paper", 11, false, true},
        {"open walkback, same bow", false, "walkback", 9, false, true},
        {"open paper, other bow", true, "paper", 8, false, true},
        {"finished paper", false, "paper", 7, true, true},
        {"another finished paper", false, "paper", 6, true, true},
    };
    std::vector<qint64> ids;
    for (const Case &c : cases) {
        ids.push_back(insertRaw(session(c.onOtherBow ? otherBow : bow, QString::fromLatin1(c.workflow), at(c.startHour),
                                        c.finished ? std::optional(at(c.startHour, 30)) : std::nullopt)));
    }
    ChangeCounter changes(repo.get());
    repo->load();
    // Pruning and loading are announced together, as one change.
    EXPECT_EQ(changes.count(), 1);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(deleted(ids[i]), !cases[i].survives) << cases[i].what;
    // Six rows went in and one was pruned. That row also moves from updated_at 1 to the clock's
    // time, so the pruning is a stamped write.
    EXPECT_EQ(repo->sessions().size(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT updated_at FROM tuning_sessions WHERE id = ?"), {ids[0]}).toLongLong(),
              clock.nowMs());

    EXPECT_EQ(repo->openSessions(bow).size(), 2);
    EXPECT_EQ(repo->openSessions(bow)[0].workflow, QStringLiteral("paper"));
    EXPECT_EQ(repo->openFor(bow, QStringLiteral("paper"))->id, ids[1]);
    // The first bow keeps the runs of 11, 9, 7 and 6 o'clock, finished ones included, newest
    // first, so the last one started at 6.
    EXPECT_EQ(repo->forBow(bow).size(), 4);
    EXPECT_EQ(repo->forBow(bow).last().startedAt, at(6));
}

TEST_F(TuningStore, SaveInsertsWithUuidUpdatesKeepingItAndFinishesAndReopens)
{
    repo->load();
    TuningSession fresh = session(bow, QStringLiteral("paper"), at(10));
    fresh.steps = {{QStringLiteral("tear"), {{QStringLiteral("result"), QStringLiteral("nock high")}}}};
    const TuningSession saved = repo->save(fresh);
    ASSERT_TRUE(saved.id);
    ASSERT_TRUE(saved.uuid);
    EXPECT_EQ(saved.steps, fresh.steps);

    // Time moves on so that the stamp of the update differs from that of the insert; with a still
    // clock, a missing stamp would pass unseen.
    clock.advanceMs(5000);
    TuningSessionChanges finish;
    finish.finishedAt = at(12);
    finish.notes = QStringLiteral("done");
    const TuningSession finished = repo->save(saved.copyWith(finish, clock));
    EXPECT_EQ(finished.uuid, saved.uuid);
    EXPECT_EQ(finished.finishedAt, at(12));
    EXPECT_EQ(finished.updatedAt->toMSecsSinceEpoch(), clock.nowMs());
    EXPECT_FALSE(repo->openFor(bow, QStringLiteral("paper")));
    EXPECT_TRUE(repo->openSessions(bow).isEmpty());

    TuningSessionChanges reopen;
    reopen.finishedAt = at(13);
    reopen.reopen = true;
    const TuningSession reopened = repo->save(finished.copyWith(reopen, clock));
    EXPECT_TRUE(reopened.isOpen());
    EXPECT_EQ(reopened.notes, QStringLiteral("done"));
}

// An update re-reads only its own row when it can: the list must still be what a
// full load gives, whether the change kept the row in place, moved it, or reopened
// it beside a newer open run of its workflow.
TEST_F(TuningStore, UpdatesLeaveTheSameListAsAFreshLoad)
{
    // Turns each session into one line, so that both content and order are compared. A finish time
    // of -1 stands for an open session, and the steps are compared in their stored JSON form.
    const auto shown = [](const QList<TuningSession> &sessions) {
        QStringList lines;
        for (const TuningSession &s : sessions)
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(*s.id)
                         .arg(s.startedAt.toMSecsSinceEpoch())
                         .arg(s.finishedAt ? s.finishedAt->toMSecsSinceEpoch() : -1)
                         .arg(s.notes, s.toRow().value(QStringLiteral("steps_json")).toString())
                         .arg(s.updatedAt->toMSecsSinceEpoch());
        return lines;
    };
    repo->load();
    TuningSession first = repo->save(session(bow, QStringLiteral("paper"), at(10), at(11)));
    TuningSession second = repo->save(session(bow, QStringLiteral("paper"), at(12)));
    repo->save(session(otherBow, QStringLiteral("paper"), at(12)));
    // Saves one edit, then loads a second repository from the same database and compares the two
    // lists. The session is passed by reference and replaced by the saved one, so the next edit
    // builds on the current state.
    const auto change = [&](TuningSession &s, const std::function<void(TuningSessionChanges &)> &edit) {
        clock.advanceMs(1000);
        TuningSessionChanges changes;
        edit(changes);
        s = repo->save(s.copyWith(changes, clock));
        TuningRepository fresh(*db, clock);
        fresh.load();
        EXPECT_EQ(shown(repo->sessions()), shown(fresh.sessions()));
    };
    change(second, [](TuningSessionChanges &c) {
        c.steps = TuningSteps{{QStringLiteral("tear"), {{QStringLiteral("result"), QStringLiteral("nock high")}}}};
    });
    change(first, [](TuningSessionChanges &c) { c.notes = QStringLiteral("kept in place"); });
    // The start time is set on the session itself and reaches the row through the next save. With
    // starts at 9 and 10, the order of the bow's two runs flips.
    second.startedAt = at(9); // now older than the finished run
    change(second, [](TuningSessionChanges &c) { c.notes = QStringLiteral("moved"); });
    change(first, [&](TuningSessionChanges &c) { c.reopen = true; }); // newer open run: the older one goes
    EXPECT_TRUE(deleted(*second.id));
    change(first, [&](TuningSessionChanges &c) { c.finishedAt = at(14); });
}

TEST_F(TuningStore, SavingAnOlderOpenDuplicateReturnsItThoughPruned)
{
    repo->save(session(bow, QStringLiteral("yoke"), at(11)));
    // Saving the 9 o'clock run while one from 11 is open inserts it and prunes it at once. The
    // caller still gets the session with its id, though the list no longer has it.
    const TuningSession older = repo->save(session(bow, QStringLiteral("yoke"), at(9)));
    ASSERT_TRUE(older.id);
    EXPECT_FALSE(repo->byId(older.id));
    EXPECT_TRUE(deleted(*older.id));

    TuningSession missing = older;
    // Only the id differs from a valid session. An update that finds no row must throw instead of
    // inserting one.
    missing.id = 4242;
    EXPECT_THROW(repo->save(missing), StoreError);
}

TEST_F(TuningStore, DropOtherOpenDiscardsOtherOpenRunsOfThatWorkflowOnly)
{
    const qint64 finished = insertRaw(session(bow, QStringLiteral("paper"), at(6), at(7)));
    const qint64 otherWorkflow = insertRaw(session(bow, QStringLiteral("bareshaft"), at(8)));
    repo->load();
    const TuningSession started = repo->save(session(bow, QStringLiteral("paper"), at(9)));

    ChangeCounter changes(repo.get());
    // The run passed in is itself the only open one for its bow and workflow, and it is not
    // counted as another.
    repo->dropOtherOpen(started);
    EXPECT_EQ(changes.count(), 0) << "nothing to drop: no write, no reload";

    // A run about to start afresh (not saved yet) discards the one in progress.
    repo->dropOtherOpen(session(bow, QStringLiteral("paper"), at(10)));
    EXPECT_EQ(changes.count(), 1);
    // The session passed in has no id, so the saved run of 9 o'clock counts as another and goes.
    // The finished run and the other workflow stay.
    EXPECT_TRUE(deleted(*started.id));
    EXPECT_FALSE(deleted(finished));
    EXPECT_FALSE(deleted(otherWorkflow));
    EXPECT_FALSE(repo->openFor(bow, QStringLiteral("paper")));
}

TEST_F(TuningStore, DeleteIsSoftAndDeletingTheBowRowRemovesItsSessions)
{
    const TuningSession kept = repo->save(session(otherBow, QStringLiteral("paper"), at(9)));
    const TuningSession gone = repo->save(session(bow, QStringLiteral("paper"), at(9)));
    repo->remove(*gone.id);
    EXPECT_FALSE(repo->byId(gone.id));
    EXPECT_TRUE(deleted(*gone.id));

    repo->save(session(bow, QStringLiteral("walkback"), at(10)));
    // This deletes the bow's row for real, unlike the soft delete above. The count has no
    // deleted_at filter, so both the live session and the soft-deleted one must be gone from the
    // table.
    sql().remove(QStringLiteral("bows"), QStringLiteral("id = ?"), {bow});
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tuning_sessions WHERE bow_id = ?"), {bow}).toInt(), 0);
    // The rows went by plain SQL, past the repository, so its list is read again before it is
    // checked.
    repo->load();
    ASSERT_EQ(repo->sessions().size(), 1);
    EXPECT_EQ(repo->sessions()[0].id, kept.id);
}

TEST(TuningSessionRow, StepsReadAsTextAndMalformedStepsRefused)
{
    // Step values of mixed JSON types come back as text: the number 3 as "3" and true as "true".
    // NULL notes read as an empty string, and the open key joins bow id and workflow, here
    // "2:paper".
    SqlRow row{{QStringLiteral("id"), 1},           {QStringLiteral("bow_id"), 2},
               {QStringLiteral("workflow"), QStringLiteral("paper")}, {QStringLiteral("started_at"), 0},
               {QStringLiteral("steps_json"), QStringLiteral(R"({"tear":{"result":"left","shots":3,"ok":true}})")},
               {QStringLiteral("notes"), QVariant()}};
    const TuningSession s = TuningSession::fromRow(row);
    EXPECT_EQ(s.steps[QStringLiteral("tear")][QStringLiteral("shots")], QStringLiteral("3"));
    EXPECT_EQ(s.steps[QStringLiteral("tear")][QStringLiteral("ok")], QStringLiteral("true"));
    EXPECT_EQ(s.notes, QString());
    EXPECT_EQ(s.openKey(), QStringLiteral("2:paper"));
    row[QStringLiteral("steps_json")] = QVariant();
    EXPECT_TRUE(TuningSession::fromRow(row).steps.isEmpty());
    // NULL steps mean no steps, but a step must be an object of fields; a bare string in its place
    // is refused, not skipped.
    row[QStringLiteral("steps_json")] = QStringLiteral(R"({"tear":"left"})");
    EXPECT_THROW(TuningSession::fromRow(row), RowReadError);
}

} // namespace

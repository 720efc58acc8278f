/*
 * Checks how rounds, shooters, scores and arrows are stored, using an in-memory SQLite database
 * and a clock that moves only when a test advances it. The tests write through the repository,
 * then compare up to three views: the rounds it holds in memory, the raw table rows, and a second
 * repository loaded from the same database. Cleared and deleted rows stay in their tables with a
 * deleted_at time, so the order of clock steps and writes decides which rows share a stamp. Two
 * tests also insert rows with plain SQL and must call load() again before the repository shows
 * them.
 */
#include "common/test_support.h"
#include "data/shoot_repository.h"
#include "support/error_log.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each test, so no rounds or clock steps carry over
// from one test to the next.
class ShootStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        repo = std::make_unique<ShootRepository>(*db, clock);
        repo->load();
    }

    // The scoring system stays "asa" for both formats used here. The order of shooters sets their
    // positions, which is what shooter() indexes by.
    ShootRound create(const QString &format, int targets, const QList<NewShooter> &shooters)
    {
        NewRound spec;
        spec.shooters = shooters;
        spec.format = format;
        spec.name = QStringLiteral("Round");
        spec.scoringSystem = QStringLiteral("asa");
        spec.targetCount = targets;
        return repo->createRound(spec);
    }
    // Returns a copy, so it must be called again after a write to see the new state. The round has
    // to be loaded, because the result of byId is dereferenced unchecked.
    RoundArcher shooter(qint64 roundId, int index) const { return repo->byId(roundId)->archers.at(index); }
    // Reads the table directly and does not filter on deleted_at, so cleared scores can be
    // inspected too. The row must exist for at(0) to work.
    SqlRow scoreRow(qint64 archerId, int target)
    {
        return db->db().rawQuery(QStringLiteral("SELECT * FROM round_scores WHERE round_archer_id = ? AND target_index = ?"),
                                 {archerId, target}).at(0);
    }
    // What a store loading from scratch holds.
    QList<ShootRound> fullReload()
    {
        // It has to share this database object, since a second ":memory:" connection would open
        // its own empty database.
        ShootRepository fresh(*db, clock);
        fresh.load();
        return fresh.rounds();
    }

    // Members are destroyed in reverse order, so the repository goes before the database and clock
    // it was built on. Keep it declared last.
    FakeClock clock;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<ShootRepository> repo;
};

TEST_F(ShootStore, ThreeDRoundIsCreatedScoredEndedAndReopened)
{
    ChangeCounter changes(repo.get());
    const ShootRound round = create(QStringLiteral("3d"), 5,
                                    {{QStringLiteral("Ann"), 1}, {QStringLiteral("Guest"), std::nullopt}, {QStringLiteral("Cal"), 3}});
    // Three shooters are inserted with the round, yet listeners hear of it once.
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(round.archers.size(), 3);
    EXPECT_EQ(round.archers[0].name, QStringLiteral("Ann"));
    EXPECT_EQ(round.archers[1].profileId, std::nullopt);
    EXPECT_EQ(round.archers[2].name, QStringLiteral("Cal"));
    EXPECT_TRUE(round.archers[0].scores.empty());
    EXPECT_EQ(round.options, QJsonObject());
    const auto positions = db->db().rawQuery(QStringLiteral("SELECT position FROM round_archers ORDER BY id"));
    // Positions count from 0 in the order given, so the third shooter has 2.
    EXPECT_EQ(positions.at(2).value(QStringLiteral("position")).toInt(), 2);

    const qint64 ann = round.archers[0].id;
    repo->setScore(ann, 0, 10, QPointF(0.1, -0.2));
    repo->setScore(ann, 1, 8);
    repo->setScore(ann, 2, 5);
    repo->setScore(ann, 3, 12);
    repo->clearScore(ann, 2);
    EXPECT_EQ(changes.count(), 6) << "one notification per write";
    EXPECT_EQ(shooter(round.id, 0).scores, (std::map<int, int>{{0, 10}, {1, 8}, {3, 12}}));
    // 10 + 8 + 12 = 30; the cleared 5 no longer counts.
    EXPECT_EQ(shooter(round.id, 0).total(), 30);
    EXPECT_EQ(shooter(round.id, 0).hits.size(), 1u);

    // Re-scoring without a hit empties the hit and the arrow number.
    db->db().rawUpdate(QStringLiteral("UPDATE round_scores SET arrow_no = 2 WHERE round_archer_id = ? AND target_index = 0"), {ann});
    repo->setScore(ann, 0, 11);
    const SqlRow rescored = scoreRow(ann, 0);
    EXPECT_FALSE(rescored.value(QStringLiteral("hit_x")).isValid());
    EXPECT_FALSE(rescored.value(QStringLiteral("arrow_no")).isValid());

    clock.advanceMs(60'000);
    repo->finishRound(round.id);
    EXPECT_EQ(shooter(round.id, 1).scores.size(), 0u) << "finishing fills nothing";
    repo->reopenRound(round.id);
    EXPECT_FALSE(repo->byId(round.id)->finishedAt);

    repo->endRound(round.id);
    const RoundArcher ended = shooter(round.id, 0);
    // With 5 targets the indexes run 0 to 4. Ann has live scores at 0, 1 and 3, so ending adds
    // zeros at 2 and 4 and leaves the others as they were.
    EXPECT_EQ(ended.scores, (std::map<int, int>{{0, 11}, {1, 8}, {2, 0}, {3, 12}, {4, 0}}))
        << "the cleared target comes back with 0 points";
    EXPECT_TRUE(scoreRow(ann, 2).value(QStringLiteral("deleted_at")).isNull());
    // The guest never scored, so all five targets are filled with 0.
    EXPECT_EQ(shooter(round.id, 1).scores.size(), 5u);
    EXPECT_EQ(repo->byId(round.id)->finishedAt, clock.now());
    // Profile 1 is Ann's; no shooter in the round has profile 2.
    EXPECT_EQ(repo->historyFor(1).size(), 1);
    EXPECT_EQ(repo->historyFor(2).size(), 0);

    repo->reopenRound(round.id);
    EXPECT_TRUE(repo->historyFor(std::nullopt).isEmpty());

    changes.reset();
    repo->endRound(9999);
    EXPECT_EQ(changes.count(), 0) << "a round that is not loaded is left alone";

    // A smaller target count retires the scores beyond it, a cleared one with them.
    repo->clearScore(ann, 4);
    // Without this step the clear and the shrink would carry the same time, and the last check
    // could not show that the already cleared row is stamped again.
    clock.advanceMs(1000);
    repo->updateRound(round.id, {.name = QStringLiteral("Renamed"), .targetCount = 3});
    EXPECT_EQ(repo->byId(round.id)->name, QStringLiteral("Renamed"));
    // A count of 3 keeps indexes 0 to 2, so targets 3 and 4 are retired.
    EXPECT_EQ(shooter(round.id, 0).scores.size(), 3u);
    EXPECT_EQ(scoreRow(ann, 4).value(QStringLiteral("deleted_at")).toLongLong(), clock.nowMs());
}

TEST_F(ShootStore, EndRoundTotalsEndsAndXCounts)
{
    const ShootRound round = create(QStringLiteral("wa_720"), 12, {{QStringLiteral("Ann"), 1}});
    const qint64 ann = round.archers[0].id;
    repo->setScore(ann, 0, 7); // ignored in the total once arrows exist
    const struct
    {
        int end, arrow, value;
        bool x;
    } arrows[] = {{0, 0, 10, true}, {0, 1, 9, false}, {0, 2, 0, false}, {1, 0, 10, false}, {1, 1, 10, true}, {2, 0, 5, false}};
    for (const auto &a : arrows)
        repo->setArrow(ann, a.end, a.arrow, a.value, a.x, 4, QPointF(0.5, 0.25));

    RoundArcher archer = shooter(round.id, 0);
    // 10 + 9 + 0 + 10 + 10 + 5 = 44; the 7 scored on target 0 would have made it 51.
    EXPECT_EQ(archer.total(), 44);
    EXPECT_EQ(archer.endsTotal(), 44);
    EXPECT_EQ(archer.endScore(0), 19);
    // An end with no arrows scores 0 and need not exist.
    EXPECT_EQ(archer.endScore(7), 0);
    EXPECT_EQ(archer.xCount(), 2);
    EXPECT_EQ(archer.arrowsShot(), 6) << "a miss counts as shot";
    EXPECT_EQ(archer.ends.at(0).at(0).arrowNo, 4);
    EXPECT_EQ(archer.ends.at(0).at(0).hit, QPointF(0.5, 0.25));

    repo->clearArrow(ann, 0, 1);
    repo->clearEnd(ann, 2);
    archer = shooter(round.id, 0);
    EXPECT_EQ(archer.ends.size(), 2u) << "an end with every arrow cleared is gone";
    // Arrows 0 and 2 remain; clearing arrow 1 does not shift the later one down.
    EXPECT_EQ(archer.ends.at(0).size(), 2u);
    repo->setArrow(ann, 0, 1, 8, false); // revives and replaces the cleared arrow
    // 10 + 8 + 0 = 18.
    EXPECT_EQ(shooter(round.id, 0).endScore(0), 18);

    // Rows another device wrote: is_x other than 1 is no X; a hit needs both coordinates.
    db->db().execute(QStringLiteral("INSERT INTO round_arrows (round_archer_id, end_index, arrow_index, value, is_x, hit_x)"
                                    " VALUES (%1, 3, 0, 6, 2, 0.3);"
                                    "INSERT INTO round_scores (round_archer_id, target_index, points, hit_x)"
                                    " VALUES (%1, 1, 9, 0.4)").arg(ann));
    // The rows above bypassed the repository, so its in-memory rounds don't contain them yet.
    repo->load();
    archer = shooter(round.id, 0);
    EXPECT_EQ(archer.xCount(), 2);
    EXPECT_EQ(archer.ends.at(3).at(0).hit, std::nullopt);
    EXPECT_EQ(archer.hits.count(1), 0u);
    EXPECT_EQ(archer.scores.at(1), 9);
}

TEST_F(ShootStore, DeletionStampsShootersAndScoresAndUndoRestoresExactlyThem)
{
    const ShootRound first = create(QStringLiteral("3d"), 3, {{QStringLiteral("Ann"), 1}, {QStringLiteral("Bo"), 2}});
    clock.advanceMs(1000);
    const ShootRound second = create(QStringLiteral("wa_720"), 12, {{QStringLiteral("Ann"), 1}});
    const ShootRound kept = create(QStringLiteral("3d"), 3, {{QStringLiteral("Cy"), std::nullopt}});
    const qint64 ann = first.archers[0].id;
    repo->setScore(ann, 0, 10);
    repo->setScore(ann, 1, 8);
    repo->setArrow(second.archers[0].id, 0, 0, 9, false);
    clock.advanceMs(1000);
    repo->clearScore(ann, 1); // cleared before the deletion
    // The last two rounds start at the same moment, so this also fixes the tie: the one created
    // later comes first.
    EXPECT_EQ(repo->rounds().first().id, kept.id) << "newest start first";

    EXPECT_EQ(repo->deleteRounds({}), std::nullopt);
    // Keeps the deletion time apart from the time target 1 was cleared. If both were equal, the
    // cleared score would look like a row removed with its round.
    clock.advanceMs(1000);
    ChangeCounter changes(repo.get());
    const auto token = repo->deleteRounds({first.id, second.id});
    ASSERT_TRUE(token);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(token->deletedAt, clock.nowMs());
    EXPECT_EQ(token->roundIds, (QList<qint64>{first.id, second.id}));
    EXPECT_EQ(repo->rounds().size(), 1);
    for (const char *table : {"rounds", "round_archers", "round_scores", "round_arrows"}) {
        const int stamped = db->db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE deleted_at = ? AND updated_at = ?")
                                                .arg(QLatin1String(table)),
                                            {token->deletedAt, token->deletedAt}).toInt();
        EXPECT_GT(stamped, 0) << table;
    }
    EXPECT_EQ(repo->deleteRound(first.id), std::nullopt) << "already deleted";

    clock.advanceMs(5000);
    repo->restoreRounds(*token);
    EXPECT_EQ(repo->rounds().size(), 3);
    EXPECT_EQ(shooter(first.id, 0).scores, (std::map<int, int>{{0, 10}})) << "the target cleared before stays cleared";
    EXPECT_EQ(shooter(first.id, 1).name, QStringLiteral("Bo"));
    EXPECT_EQ(shooter(second.id, 0).arrowsShot(), 1);
    // Restoring counts as a fresh change: updated_at takes the restore time, not the value from
    // before the deletion.
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT updated_at FROM rounds WHERE id = ?"), {first.id}).toLongLong(),
              clock.nowMs());
    EXPECT_EQ(repo->rounds(), fullReload());

    changes.reset();
    repo->restoreRounds({});
    EXPECT_EQ(changes.count(), 0);

    repo->finishRound(kept.id);
    const auto finished = repo->deleteAllFinished();
    ASSERT_TRUE(finished);
    // Only this round is finished; the two restored ones are still open and stay.
    EXPECT_EQ(finished->roundIds, QList<qint64>{kept.id});
    EXPECT_EQ(repo->rounds().size(), 2);
}

TEST_F(ShootStore, RefreshAfterEachWriteMatchesAFullReload)
{
    QList<qint64> rounds;
    for (int i = 0; i < 4; ++i) {
        clock.advanceMs(i == 2 ? 0 : 60'000); // two rounds share a start time
        // Even positions are 3d rounds and odd ones wa_720, so the writes below put target scores
        // on rounds 0 and 2 and arrows on 1 and 3.
        rounds << create(i % 2 ? QStringLiteral("wa_720") : QStringLiteral("3d"), 6,
                         {{QStringLiteral("Ann"), 1}, {QStringLiteral("Bo"), std::nullopt}}).id;
    }
    const auto archerOf = [&](int round, int index) { return shooter(rounds[round], index).id; };
    // The order matters: the clears need the scores and arrows set before them, the reopen follows
    // the end, and nothing may look up a shooter of round 0 once it is deleted.
    const std::function<void()> writes[] = {
        [&] { repo->setScore(archerOf(0, 0), 0, 10, QPointF(0.2, 0.3)); },
        [&] { repo->setScore(archerOf(2, 1), 4, 7); },
        [&] { repo->setArrow(archerOf(1, 0), 0, 0, 10, true, 3); },
        [&] { repo->setArrow(archerOf(3, 1), 1, 2, 6, false, std::nullopt, QPointF(-0.4, 0.1)); },
        [&] { repo->clearScore(archerOf(2, 1), 4); },
        [&] { repo->clearEnd(archerOf(1, 0), 0); },
        [&] { repo->updateRound(rounds[0], {.options = QJsonObject{{QStringLiteral("bonus"), true}}}); },
        [&] { repo->setWeather(rounds[1], WeatherSnapshot{.tempF = 55, .capturedAt = clock.now()}, 51.5, -0.1); },
        [&] { repo->endRound(rounds[2]); },
        [&] { repo->deleteRound(rounds[0]); },
        [&] { repo->restoreRounds(*repo->deleteRounds({rounds[1], rounds[3]})); },
        [&] { repo->reopenRound(rounds[2]); },
    };
    int step = 0;
    for (const auto &write : writes) {
        clock.advanceMs(1000);
        write();
        // Checked after each write, so the first mismatch stops the test and names the write by
        // its index from 0; step 4, for example, is the clearScore call.
        ASSERT_EQ(repo->rounds(), fullReload()) << "after write " << step;
        ++step;
    }
}

TEST_F(ShootStore, UnreadableRoundRowsAreSkippedAndLogged)
{
    const ShootRound good = create(QStringLiteral("3d"), 3, {{QStringLiteral("Ann"), 1}});
    // The first row holds broken JSON. The second is well-formed JSON that still can't be read as
    // weather, so the whole round is skipped as well.
    db->db().execute(QStringLiteral(
        "INSERT INTO rounds (name, scoring_system, target_count, started_at, options_json) VALUES ('bad', 'asa', 3, 1, '{oops');"
        "INSERT INTO rounds (name, scoring_system, target_count, started_at, weather_json) VALUES ('cold', 'asa', 3, 2, '{\"windMph\":3}')"));
    // SQLite lets text into a numeric column when it can't be converted, so the bad value only
    // shows up on load.
    db->db().rawUpdate(QStringLiteral("INSERT INTO round_scores (round_archer_id, target_index, points) VALUES (?, 0, 'ten')"),
                       {good.archers[0].id});
    // The log is shared by the whole process, so earlier entries would upset the count of 3 below.
    ErrorLog::instance().clear();
    repo->load();
    ASSERT_EQ(repo->rounds().size(), 1);
    EXPECT_EQ(repo->rounds()[0].id, good.id);
    // A bad score costs only that score; its round and shooter still load.
    EXPECT_TRUE(repo->rounds()[0].archers[0].scores.empty());
    const QStringList lines = ErrorLog::instance().lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.filter(QStringLiteral("Load rounds: column options_json")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("Load round_scores: column points")).size(), 1);
}

} // namespace

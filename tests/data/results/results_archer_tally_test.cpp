// A shooter's kept total, X count and arrow count against a walk over the arrows,
// after every kind of change: on the score maps themselves and through the store.
#include "common/test_support.h"
#include "data/shoot_repository.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Walked
{
    int total = 0;
    int xCount = 0;
    int arrows = 0;
    int points = 0;

    bool operator==(const Walked &) const = default;
};

// Lets GoogleTest print the figures when a comparison fails. It must stay in the namespace of
// Walked to be found.
std::ostream &operator<<(std::ostream &out, const Walked &w)
{
    return out << "total " << w.total << ", X " << w.xCount << ", arrows " << w.arrows << ", points " << w.points;
}

// Counts everything again from the stored arrows and points, without using a kept figure. It also
// insists that no empty end remains in the map. The check is an EXPECT because an ASSERT can't be
// used in a function that returns a value.
Walked walk(const RoundArcher &archer)
{
    Walked w;
    for (const auto &[index, end] : archer.ends.map()) {
        EXPECT_FALSE(end.empty()) << "end " << index << " kept without arrows";
        for (const auto &[arrow, shot] : end) {
            w.total += shot.value;
            w.xCount += shot.isX ? 1 : 0;
            ++w.arrows;
        }
    }
    for (const auto &[target, points] : archer.scores.map())
        w.points += points;
    return w;
}

// Takes endsTotal() and the points separately. total() shows just one of the two, so an error in
// the other would go unseen.
Walked kept(const RoundArcher &archer)
{
    return Walked{archer.endsTotal(), archer.xCount(), archer.arrowsShot(), archer.scores.sum()};
}

TEST(ResultsArcherTally, RandomEditsKeepTheFiguresOfAWalk)
{
    // The fixed seed gives the same edits on every run, so a failing step can be reproduced.
    std::mt19937 random(19);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    RoundArcher archer;
    for (int step = 0; step < 2000; ++step) {
        // Six ends of four arrows are few enough that edits often meet existing arrows, and
        // erasures also meet missing ones.
        const int end = pick(6);
        const int arrow = pick(4);
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: // new arrow or a changed one, X or not
            archer.ends.set(end, arrow, ArrowShot{pick(11), pick(3) == 0, std::nullopt, std::nullopt});
            break;
        case 3:
            // Writes through the index operators instead of set(). The kept figures must follow
            // this path too, including when the end or arrow is new.
            archer.ends[end][arrow] = ArrowShot{10, true, 2, QPointF(0.1, 0.2)};
            break;
        case 4:
            archer.ends.erase(end, arrow);
            break;
        case 5:
            archer.ends.erase(end);
            break;
        case 6:
            // Gives -2 to 12, so the sum is also tested with negative points.
            archer.scores[arrow] = pick(15) - 2;
            break;
        case 7:
            if (pick(2))
                archer.scores.erase(arrow);
            else
                archer.scores.set(end, pick(12));
            break;
        }
        // Empties both maps after steps 499, 999, 1499 and 1999; the figures must return to zero
        // and build up correctly again.
        if (step % 500 == 499) {
            archer.ends.clear();
            archer.scores.clear();
        }
        ASSERT_EQ(kept(archer), walk(archer)) << "after step " << step;
    }
}

TEST(ResultsArcherTally, TotalFollowsEndsElseTargetPoints)
{
    RoundArcher archer;
    archer.scores = TargetScores{{0, 10}, {1, 8}, {4, 0}};
    EXPECT_EQ(archer.total(), 18);
    archer.ends.set(2, 0, ArrowShot{9, false, std::nullopt, std::nullopt});
    EXPECT_EQ(archer.total(), 9) << "any end counts before the per-target points";
    // Erasing an arrow that isn't there reports false and changes nothing. Erasing the last one
    // removes its end too, and so the total falls back to the target points, 10 + 8 + 0.
    EXPECT_FALSE(archer.ends.erase(2, 1));
    EXPECT_TRUE(archer.ends.erase(2, 0));
    EXPECT_TRUE(archer.ends.empty());
    EXPECT_EQ(archer.total(), 18);

    RoundArcher copy = archer;
    copy.scores.set(1, 5);
    EXPECT_EQ(copy.total(), 15);
    EXPECT_EQ(archer.total(), 18) << "a copy keeps its own figures";
    EXPECT_NE(copy, archer);
    // With the same points again the two are equal, whatever edits led there.
    copy.scores.set(1, 8);
    EXPECT_EQ(copy, archer);
}

class ResultsArcherTallyStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        repo = std::make_unique<ShootRepository>(*db, clock);
        repo->load();
        NewRound ends;
        ends.format = QStringLiteral("vegas");
        ends.scoringSystem = QStringLiteral("wa");
        ends.shooters = {{QStringLiteral("Ann")}, {QStringLiteral("Bo")}};
        endsRound = repo->createRound(ends).id;
        NewRound threeD;
        threeD.scoringSystem = QStringLiteral("asa");
        threeD.targetCount = 6;
        threeD.shooters = {{QStringLiteral("Cy")}};
        targetRound = repo->createRound(threeD).id;
    }

    qint64 archerId(qint64 roundId, int index) const { return repo->byId(roundId)->archers.at(index).id; }

    // Every shooter's kept figures equal a walk, and the store equals a fresh load.
    void expectSound(const char *after)
    {
        // Adds the name of the step to each failure reported in this function.
        SCOPED_TRACE(after);
        for (const ShootRound &round : repo->rounds()) {
            for (const RoundArcher &archer : round.archers)
                EXPECT_EQ(kept(archer), walk(archer)) << archer.name.toStdString();
        }
        // A second store on the same database knows only what was written, so an edit made in
        // memory but not saved, or the reverse, shows up as a difference.
        ShootRepository fresh(*db, clock);
        fresh.load();
        EXPECT_EQ(fresh.rounds(), repo->rounds());
    }

    FakeClock clock;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<ShootRepository> repo;
    qint64 endsRound = 0;
    qint64 targetRound = 0;
};

TEST_F(ResultsArcherTallyStore, EveryStoreEditKeepsTheFigures)
{
    const qint64 ann = archerId(endsRound, 0);
    const qint64 bo = archerId(endsRound, 1);
    const qint64 cy = archerId(targetRound, 0);
    // Ann shoots 10, 9 and 8 in each of three ends: 3 x 27 = 81, with one X per end. Bo's nine
    // arrows are all 8s.
    for (int end = 0; end < 3; ++end) {
        for (int arrow = 0; arrow < 3; ++arrow) {
            repo->setArrow(ann, end, arrow, 10 - arrow, arrow == 0);
            repo->setArrow(bo, end, arrow, 8, false);
        }
    }
    expectSound("arrows added");
    EXPECT_EQ(repo->byId(endsRound)->archers.at(0).total(), 81);
    EXPECT_EQ(repo->byId(endsRound)->archers.at(0).xCount(), 3);

    // A 10 with X becomes a 4 without: 81 - 6 = 75, and one X fewer.
    repo->setArrow(ann, 1, 0, 4, false);
    expectSound("an arrow changed, its X taken off");
    EXPECT_EQ(repo->byId(endsRound)->archers.at(0).total(), 75);
    EXPECT_EQ(repo->byId(endsRound)->archers.at(0).xCount(), 2);

    repo->clearArrow(ann, 2, 1);
    expectSound("an arrow cleared");
    repo->clearEnd(bo, 0);
    expectSound("an end cleared");
    EXPECT_EQ(repo->byId(endsRound)->archers.at(1).arrowsShot(), 6);

    // Six tens make 60; target 2 drops to 5 and target 3 is cleared, which leaves 45.
    for (int target = 0; target < 6; ++target)
        repo->setScore(cy, target, 10);
    repo->setScore(cy, 2, 5);
    repo->clearScore(cy, 3);
    expectSound("targets scored, changed and cleared");
    EXPECT_EQ(repo->byId(targetRound)->archers.at(0).total(), 45);

    // With four targets left, targets 4 and 5 go with their tens: 45 - 20 = 25.
    repo->updateRound(targetRound, RoundChanges{std::nullopt, 4, std::nullopt});
    expectSound("targets beyond a smaller count retired");
    EXPECT_EQ(repo->byId(targetRound)->archers.at(0).total(), 25);

    repo->endRound(targetRound);
    expectSound("round ended with the open targets at 0");
    // Target 3 had been cleared and now holds a 0, so there are four scores and the total stays
    // 25.
    EXPECT_EQ(repo->byId(targetRound)->archers.at(0).scores.size(), 4u);

    clock.advanceMs(1000); // the deletion's stamp differs from the earlier clears'
    const auto token = repo->deleteRounds({endsRound, targetRound});
    ASSERT_TRUE(token);
    expectSound("rounds deleted");
    repo->restoreRounds(*token);
    expectSound("rounds restored");
    // The 9 cleared from Ann's last end must not come back with the round: 75 - 9 = 66. In the
    // same way the two retired targets stay away, which keeps Cy at 25.
    EXPECT_EQ(repo->byId(endsRound)->archers.at(0).total(), 66);
    EXPECT_EQ(repo->byId(targetRound)->archers.at(0).total(), 25);
}

} // namespace

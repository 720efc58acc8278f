/*
 * Covers a shot clock that counts down to a deadline and an arrow counter that keeps a stored
 * practice session in step with its count. The clock is handed the time on start and on tick, so
 * the tests move it with made-up times and never wait. The counter tests share a fixture with an
 * in-memory database and one saved archer, and compare the counter's own numbers with the rows it
 * leaves in the store. Ending a session either closes its row or removes it, depending on what was
 * recorded.
 */
#include "common/practice_stores.h"
#include "common/test_support.h"
#include "data/analysis/photo_group_repository.h"
#include "data/app_database.h"
#include "features/practice/timer/arrow_counter.h"
#include "features/practice/timer/shot_clock.h"

#include <gtest/gtest.h>

TEST(DrillShotClock, PresetsCustomAndStatusLines)
{
    ShotClock clock;
    EXPECT_EQ(clockText(clock.remaining()), QStringLiteral("2:00"));
    EXPECT_EQ(clock.statusText(), QStringLiteral("Ready \u00b7 3 arrows"));
    EXPECT_EQ(clock.preset().label, QStringLiteral("Vegas 3-spot \u00b7 3 arrows"));
    ASSERT_TRUE(clock.selectPreset(ShotClock::customPreset));
    EXPECT_EQ(clockText(clock.remaining()), QStringLiteral("1:30"));
    // Out-of-range lengths are accepted and clamped to 30..360 seconds, so the call still returns
    // true. False is returned below, where the running clock refuses the change.
    EXPECT_TRUE(clock.setCustomSeconds(361));
    EXPECT_EQ(clock.endSeconds(), 360);
    EXPECT_TRUE(clock.setCustomSeconds(12));
    EXPECT_EQ(clock.endSeconds(), 30);
    const QDateTime t0(QDate(2026, 3, 14), QTime(9, 0));
    clock.start(t0);
    EXPECT_FALSE(clock.selectPreset(0));
    EXPECT_FALSE(clock.setCustomSeconds(60));
}

TEST(DrillShotClock, TicksFollowTheDeadline)
{
    ShotClock clock; // 2:00
    const QDateTime t0(QDate(2026, 3, 14), QTime(9, 0));
    clock.start(t0);
    EXPECT_EQ(clock.statusText(), QStringLiteral("Shooting"));
    // At 0.5 s there are 119.5 s left, which round up to 120, the number already shown.
    EXPECT_FALSE(clock.tick(t0.addMSecs(500)).changed); // still 2:00: nothing to redraw
    int lights = 0;
    // Half-second steps visit each displayed second twice, so an impulse fired on every tick
    // instead of once per threshold would raise the count above 2.
    for (int ms = 1000; ms <= 120000; ms += 500) {
        const ShotClock::Tick tick = clock.tick(t0.addMSecs(ms));
        lights += tick.lightImpulse;
        if (ms == 90000) {
            EXPECT_EQ(clock.statusText(), QStringLiteral("30 seconds -- finish the end"));
        }
        if (tick.endReached) {
            EXPECT_EQ(ms, 120000);
        }
    }
    EXPECT_EQ(lights, 2); // at 30 s and at 10 s
    EXPECT_FALSE(clock.running());
    EXPECT_EQ(clock.statusText(), QStringLiteral("Time -- stop shooting"));

    // A late tick jumps straight to the right second.
    clock.start(t0);
    // 120 - 75.2 leaves 44.8 s, shown as 45. The skipped seconds are not replayed.
    EXPECT_EQ(clock.tick(t0.addMSecs(75200)).changed, true);
    EXPECT_EQ(clock.remaining(), 45);
    // Stopping keeps the time that was left on display, but the next start begins again from the
    // full 120 s.
    clock.stop();
    EXPECT_EQ(clockText(clock.remaining()), QStringLiteral("0:45"));
    EXPECT_EQ(clock.statusText(), QStringLiteral("Ready \u00b7 3 arrows"));
    clock.start(t0);
    EXPECT_EQ(clock.remaining(), 120);
}

namespace {

class DrillArrowCounter : public ::testing::Test
{
protected:
    DrillArrowCounter() : db(AppDatabase::openFile(QStringLiteral(":memory:"))), stores(*db, clock)
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archerId = *stores.archers->save(archer).id;
    }

    // The lambda captures the fixture, so a counter must not be used after it is gone. Passing
    // false imitates having no archer selected.
    ArrowCounter counter(bool withArcher = true)
    {
        return ArrowCounter(
            *stores.practice, [this, withArcher]() -> std::optional<qint64> {
                return withArcher ? std::optional<qint64>(archerId) : std::nullopt;
            },
            [] { return ArrowCounter::SessionFormat{QStringLiteral("WA 70 m \u00b7 6 arrows"), 240, 6}; }, clock);
    }
    QList<PracticeSessionEntry> rows() const { return stores.practice->forArcher(archerId); }

    // The order of these members matters: they are initialised from top to bottom, and stores is
    // built from both db and clock.
    FakeClock clock;
    std::unique_ptr<AppDatabase> db;
    PracticeStoreSet stores;
    qint64 archerId = 0;
};

} // namespace

TEST_F(DrillArrowCounter, CountsUndoAndClampsAppliedSteps)
{
    ArrowCounter c = counter();
    c.logEnd(6);
    EXPECT_EQ(c.sessionCount(), 6);
    EXPECT_EQ(c.lastEnd(), 6);
    // The cap follows the size of the last end, not the session count; both happen to be 6 here.
    EXPECT_EQ(c.placementStatus(), QStringLiteral("Marking will be capped to the 6 arrows you logged for your last end."));
    c.undoLast();
    EXPECT_EQ(c.sessionCount(), 0);
    EXPECT_EQ(c.lastEnd(), std::nullopt);
    c.count(-1); // at 0: a step that changed nothing
    EXPECT_EQ(c.sessionCount(), 0);
    // The step that changed nothing still takes a place in the undo history. Undoing it gives back
    // the applied change of 0, not the requested -1, so the count does not rise to 1.
    EXPECT_TRUE(c.canUndo());
    c.undoLast();
    EXPECT_EQ(c.sessionCount(), 0);
    for (int i = 0; i < 51; ++i)
        c.count(1);
    // The history holds 50 steps, so the 51st count pushes out the first. The 60 undos below then
    // take back 50 and do nothing for the rest: 51 - 50 = 1.
    EXPECT_EQ(c.undoSteps(), 50u);
    for (int i = 0; i < 60; ++i)
        c.undoLast();
    EXPECT_EQ(c.sessionCount(), 1); // the oldest count can no longer be undone
    // Undo also rewrites the stored row, which must agree with the count on screen.
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].totalArrows, 1);
}

TEST_F(DrillArrowCounter, RapidCountsShareOneRow)
{
    ArrowCounter c = counter();
    for (int i = 0; i < 12; ++i)
        c.count(1);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].totalArrows, 12);
    // The old row is closed but kept because it holds arrows. No row exists yet for the new
    // session, so there is still one.
    EXPECT_EQ(c.newSession(), QStringLiteral("Started a new session. The 12 arrows before it stay in History and in today's total."));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows()[0].endedAt.has_value());
    EXPECT_EQ(c.sessionCount(), 0);
}

TEST_F(DrillArrowCounter, EmptySessionsAreRemoved)
{
    ArrowCounter c = counter();
    // Creates a row while the count is still 0, the case in which ending the session has to delete
    // it.
    c.ensureEntry();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(c.newSession(), QStringLiteral("Started a new session."));
    EXPECT_TRUE(rows().isEmpty());

    c.ensureEntry();
    c.close(); // leaving with 0 arrows
    EXPECT_TRUE(rows().isEmpty());

    ArrowCounter grouped = counter();
    const qint64 groupedId = *grouped.ensureEntry()->id;
    PhotoGroupRepository groups(*db, clock);
    PhotoGroupSession group;
    group.archerId = archerId;
    group.formatId = QStringLiteral("wa70");
    group.recordedAt = clock.now();
    group.practiceSessionId = groupedId;
    groups.add(group);
    // The group went straight into the repository, so the counter has to be told about it.
    grouped.groupStored();
    EXPECT_EQ(grouped.placementStatus(), QStringLiteral("1 group logged this session."));
    grouped.close(); // a group keeps it
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows()[0].endedAt.has_value());
}

TEST_F(DrillArrowCounter, WithoutAnArcherCountsInMemoryOnly)
{
    ArrowCounter c = counter(false);
    // Counts and ends add up as usual, 5 + 3 = 8, and undo removes the whole end of 3 in one step.
    c.count(5);
    c.logEnd(3);
    EXPECT_EQ(c.sessionCount(), 8);
    EXPECT_FALSE(c.entry().has_value());
    c.undoLast();
    EXPECT_EQ(c.sessionCount(), 5);
    c.close();
    // Asks for all entries, since rows() filters by archer and would miss a row stored without
    // one.
    EXPECT_TRUE(stores.practice->entries().isEmpty());
}

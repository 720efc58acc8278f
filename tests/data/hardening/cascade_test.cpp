// A delete in one store reaches the lists of every other store holding the rows it touched.
#include "../store_test_db.h"
#include "data/chrono_reading_repository.h"
#include "data/coaching_log_repository.h"
#include "data/reminder_repository.h"
#include "data/sight_mark_repository.h"
#include "data/tuning_repository.h"

namespace {

// Fills seven stores on one database with rows that refer to the same archer, bow and arrow, so
// that a delete through one store can be watched in the lists and change signals of the others.
// Nothing is reloaded by hand after setup; each test relies on the stores refreshing themselves.
class DataHardeningCascade : public ArcherStoresTest<FakeClock>
{
protected:
    void SetUp() override
    {
        ArcherStoresTest::SetUp();
        reminders = std::make_unique<ReminderRepository>(*db, clock);
        tuning = std::make_unique<TuningRepository>(*db, clock);
        marks = std::make_unique<SightMarkRepository>(*db, clock);
        readings = std::make_unique<ChronoReadingRepository>(*db, clock);
        coaching = std::make_unique<CoachingLogRepository>(*db, clock);
        // Every store is loaded before the first row is written, so what the lists hold later came
        // from saves and refreshes.
        for (Repository *store : std::initializer_list<Repository *>{reminders.get(), tuning.get(), marks.get(), readings.get(), coaching.get()})
            store->load();
        ArcherProfile archer;
        archer.name = QStringLiteral("Ann");
        archerId = *archers->save(archer).id;
        BowProfile bow;
        bow.name = QStringLiteral("Hunter");
        bowId = *profiles->saveBow(bow).id;
        ArrowProfile arrow;
        arrow.name = QStringLiteral("Carbons");
        arrowId = *profiles->saveArrow(arrow).id;
        // The archer is saved a second time because the bow and arrow ids don't exist until their
        // own saves. Starting from the stored copy keeps its id, so this updates the row instead
        // of adding another archer.
        ArcherProfile chosen = archers->archers().first();
        chosen.activeBowId = bowId;
        chosen.activeArrowId = arrowId;
        archers->save(chosen);

        MaintenanceReminder reminder;
        reminder.title = QStringLiteral("Wax the string");
        reminder.bowId = bowId;
        reminder.intervalDays = 14;
        // Two days ahead falls inside the seven-day window that the tests ask upcoming() for.
        reminder.nextDate = clock.now().addDays(2);
        reminders->save(reminder);
        TuningSession session;
        session.bowId = bowId;
        session.workflow = QStringLiteral("paper");
        session.startedAt = clock.now();
        tuning->save(session);
        SightMarkEntry mark;
        mark.bowId = bowId;
        mark.distance = 20;
        mark.markValue = 3.5;
        mark.loggedAt = clock.now();
        marks->add(mark);
        ChronoReadingEntry reading;
        reading.bowId = bowId;
        reading.arrowId = arrowId;
        reading.speedFps = 280;
        reading.recordedAt = clock.now();
        readings->add(reading);
        CoachingLogEntry entry;
        // Linked to the archer alone, which makes coaching the store a bow delete must leave
        // untouched.
        entry.archerId = archerId;
        entry.kind = QStringLiteral("form");
        entry.response = QStringLiteral("Relax the bow hand.");
        entry.createdAt = clock.now();
        coaching->add(entry);
    }

    SqlConnection &sql() { return db->db(); }

    std::unique_ptr<ReminderRepository> reminders;
    std::unique_ptr<TuningRepository> tuning;
    std::unique_ptr<SightMarkRepository> marks;
    std::unique_ptr<ChronoReadingRepository> readings;
    std::unique_ptr<CoachingLogRepository> coaching;
    qint64 archerId = 0, bowId = 0, arrowId = 0;
};

TEST_F(DataHardeningCascade, DeletingABowEmptiesTheListsOfItsRowsInEveryStore)
{
    ASSERT_EQ(reminders->upcoming(7).size(), 1);
    // Created after the setup's saves, so the counts start at zero and cover only the delete.
    ChangeCounter reminderChanges(reminders.get()), tuningChanges(tuning.get()), markChanges(marks.get()),
        readingChanges(readings.get()), archerChanges(archers.get()), coachingChanges(coaching.get());

    // Moves time past the setup's stamps; otherwise the updatedAt check at the end would pass even
    // if the unlink had not stamped the archer.
    clock.advanceMs(1000);
    profiles->deleteBow(bowId);

    EXPECT_TRUE(reminders->upcoming(7).isEmpty());
    EXPECT_TRUE(tuning->forBow(bowId).isEmpty());
    EXPECT_TRUE(marks->forBow(bowId).isEmpty());
    EXPECT_TRUE(readings->forBow(bowId).isEmpty());
    // Each touched store told its listeners once; an untouched one kept quiet.
    for (const ChangeCounter *counter : {&reminderChanges, &tuningChanges, &markChanges, &readingChanges, &archerChanges})
        EXPECT_EQ(counter->count(), 1);
    // Guards against a refresh that simply notifies every store on any write.
    EXPECT_EQ(coachingChanges.count(), 0);

    // The archer no longer shoots the deleted bow; the unlink is stamped for sync.
    EXPECT_FALSE(archers->active()->activeBowId);
    // Only the link to the deleted bow is cleared; the arrow choice in the same row survives.
    EXPECT_EQ(archers->active()->activeArrowId, arrowId);
    EXPECT_EQ(archers->active()->updatedAt, clock.now());
}

TEST_F(DataHardeningCascade, DeletingAnArrowSetUpUnlinksItEverywhere)
{
    clock.advanceMs(1000);
    profiles->deleteArrow(arrowId);
    EXPECT_FALSE(archers->active()->activeArrowId);
    // Unlike a bow delete, which takes its readings along, an arrow delete keeps the reading and
    // clears just its arrowId.
    ASSERT_EQ(readings->readings().size(), 1);
    EXPECT_FALSE(readings->readings().first().arrowId);
}

TEST_F(DataHardeningCascade, DeletingAnArcherEmptiesItsCoachingLogAndFreesItsBows)
{
    ChangeCounter coachingChanges(coaching.get()), profileChanges(profiles.get());
    archers->remove(archerId);
    EXPECT_TRUE(coaching->forArcher(archerId).isEmpty());
    EXPECT_EQ(coachingChanges.count(), 1);
    // The bow outlives its archer: it stays listed, with no archerId.
    ASSERT_EQ(profiles->bows().size(), 1);
    EXPECT_FALSE(profiles->bows().first().archerId);
}

TEST_F(DataHardeningCascade, AWriteFromOutsideTheStoresReloadsThem)
{
    // The sync engine writes pulled rows with its own statements.
    ChangeCounter reminderChanges(reminders.get());
    // Outside a transaction the statement commits by itself, so it makes one notification.
    sql().rawUpdate(QStringLiteral("UPDATE reminders SET title = 'Pulled' WHERE bow_id = ?"), {bowId});
    EXPECT_EQ(reminderChanges.count(), 1);
    EXPECT_EQ(reminders->reminders().first().title, QStringLiteral("Pulled"));

    // One notification per commit, however many rows and tables it touched.
    reminderChanges.reset();
    // Two updates hit reminders and one hits sight_marks, yet the reminder store is told once,
    // after the commit, and the marks store picks up its own change from the same commit.
    sql().transaction([&] {
        sql().rawUpdate(QStringLiteral("UPDATE reminders SET notes = 'a'"));
        sql().rawUpdate(QStringLiteral("UPDATE reminders SET notes = 'b'"));
        sql().rawUpdate(QStringLiteral("UPDATE sight_marks SET notes = 'c'"));
    });
    EXPECT_EQ(reminderChanges.count(), 1);
    EXPECT_EQ(marks->marks().first().notes, QStringLiteral("c"));

    // A rolled-back transaction changes nothing and tells no one.
    reminderChanges.reset();
    // The exception leaves the lambda after the update has run, so the transaction is rolled back
    // and the exception passed on to the caller.
    EXPECT_ANY_THROW(sql().transaction([&] {
        sql().rawUpdate(QStringLiteral("UPDATE reminders SET notes = 'lost'"));
        throw std::runtime_error("abandoned");
    }));
    EXPECT_EQ(reminderChanges.count(), 0);
}

} // namespace

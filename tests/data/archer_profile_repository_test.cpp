/*
 * Exercises the archer, equipment and reminder stores against a database and a clock that moves by
 * hand. The first tests share a fixture whose archer and profile stores sit on one database, so a
 * change made through one store is checked in the other and in the raw rows. Several kinds of row
 * are deleted by a deleted_at stamp, which is why the checks combine store lists with SQL counts.
 * The reminder tests build their own clock and in-memory database.
 */
#include "common/test_support.h"
#include "store_test_db.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class ArcherAndProfileStores : public ArcherStoresTest<FakeClock>
{
protected:
    qint64 addArcher(const QString &name)
    {
        // A second passes before each archer is saved, so no two share a time and "the oldest
        // remaining" has one answer.
        clock.advanceMs(1000);
        ArcherProfile a;
        a.name = name;
        return *archers->save(a).id;
    }
    // The bow is saved without naming an archer, and the tests expect it to go to the active one.
    // Call setActive() first when the owner matters.
    qint64 addBow(const QString &name)
    {
        BowProfile b;
        b.name = name;
        return *profiles->saveBow(b).id;
    }
    // Sorted, so that a comparison depends on which bows the store shows and not on their order.
    QStringList bowNames() const
    {
        QStringList names;
        for (const BowProfile &b : profiles->bows())
            names << b.name;
        names.sort();
        return names;
    }
    // Counts the rows not stamped as deleted. The table and column names are pasted in because SQL
    // cannot bind identifiers; the id is bound.
    int live(const QString &table, const QString &where, qint64 id)
    {
        return db->db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND deleted_at IS NULL").arg(table, where),
                               {id}).toInt();
    }
};

TEST_F(ArcherAndProfileStores, ActiveArcherIsKeptInTheSettingAndSurvivesDeletingAnother)
{
    EXPECT_FALSE(archers->active());
    const qint64 ann = addArcher(QStringLiteral("Ann"));
    EXPECT_EQ(db->getSetting(QStringLiteral("active_archer_id")), QString::number(ann)) << "the first archer is active";
    const qint64 bo = addArcher(QStringLiteral("Bo"));
    const qint64 cy = addArcher(QStringLiteral("Cy"));
    // Adding Bo and Cy must not move the choice away from Ann.
    EXPECT_EQ(archers->active()->id, ann);

    // Created after the additions, so the count covers setActive() alone.
    ChangeCounter changes(archers.get());
    archers->setActive(bo);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(db->getSetting(QStringLiteral("active_archer_id")), QString::number(bo));

    archers->remove(cy);
    EXPECT_EQ(archers->active()->id, bo) << "deleting another archer keeps the active one";
    // A second store on the same database has no memory of setActive(), so it can learn of Bo only
    // from what was stored.
    ArcherRepository reopened(*db, clock);
    reopened.load();
    EXPECT_EQ(reopened.activeId(), bo);

    archers->remove(bo);
    EXPECT_EQ(db->getSetting(QStringLiteral("active_archer_id")), QString());
    // The two calls differ here: activeId() reports the stored choice, now empty, while active()
    // falls back to an archer. Cy and Bo are gone, which leaves Ann.
    EXPECT_EQ(archers->activeId(), std::nullopt);
    EXPECT_EQ(archers->active()->id, ann) << "the oldest remaining archer";

    db->setSetting(QStringLiteral("active_archer_id"), QString::number(bo)); // names a deleted archer
    archers->load();
    EXPECT_EQ(archers->activeId(), std::nullopt);
}

TEST_F(ArcherAndProfileStores, EquipmentIsFilteredByTheActiveArcher)
{
    addBow(QStringLiteral("Loose")); // saved with no archer: nobody's
    EXPECT_TRUE(db->db().scalar(QStringLiteral("SELECT archer_id FROM bows")).isNull());
    const qint64 ann = addArcher(QStringLiteral("Ann"));
    const qint64 annBow = addBow(QStringLiteral("Ann's"));
    const qint64 bo = addArcher(QStringLiteral("Bo"));
    archers->setActive(bo);
    const qint64 boBow = addBow(QStringLiteral("Bo's"));
    // With Ann active, the list holds her bow and the one that belongs to nobody, but not Bo's.
    archers->setActive(ann);
    EXPECT_EQ(bowNames(), (QStringList{QStringLiteral("Ann's"), QStringLiteral("Loose")}));

    SightTape tape;
    // The tape hangs on Bo's bow although Ann is active, so the list of tapes must stay empty
    // until Bo becomes active.
    tape.bowId = boBow;
    tape.name = QStringLiteral("Bo's tape");
    profiles->saveTape(tape);
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Ann's arrows");
    const qint64 annArrow = *profiles->saveArrow(arrow).id;
    EXPECT_TRUE(profiles->tapes().isEmpty()) << "a tape follows its bow";
    EXPECT_TRUE(profiles->bowById(boBow)) << "found whoever owns it";

    ChangeCounter changes(profiles.get());
    archers->setActive(bo);
    // One switch gives one notification, though bows, tapes and arrows change together.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(bowNames(), (QStringList{QStringLiteral("Bo's"), QStringLiteral("Loose")}));
    EXPECT_EQ(profiles->tapes().size(), 1);
    EXPECT_TRUE(profiles->arrows().isEmpty());

    // The same active archer with a new selected bow: no notification, but the bow shows.
    changes.reset();
    ArcherProfile boProfile = *archers->active();
    archers->save(boProfile.copyWith({.activeBowId = annBow}, clock));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(bowNames(), (QStringList{QStringLiteral("Ann's"), QStringLiteral("Bo's"), QStringLiteral("Loose")}));

    // Editing Ann's bow while Bo is active keeps it Ann's.
    profiles->saveBow(profiles->bowById(annBow)->copyWith({.drawLengthIn = 29}, clock));
    EXPECT_EQ(profiles->bowById(annBow)->archerId, ann);
    EXPECT_EQ(profiles->bowById(annBow)->drawLengthIn, 29);

    // Deleting an archer leaves its bows and arrows to nobody, shown to everyone at once.
    archers->remove(ann);
    EXPECT_EQ(profiles->bowById(annBow)->archerId, std::nullopt);
    EXPECT_EQ(profiles->arrowById(annArrow)->archerId, std::nullopt);
    // Bo is still active and saw no arrows before. Ann's arrows now belong to nobody and so appear
    // in his list.
    EXPECT_EQ(profiles->arrows().size(), 1);
}

TEST_F(ArcherAndProfileStores, DeletingAnArcherOrABowCascadesWithOneStamp)
{
    const qint64 ann = addArcher(QStringLiteral("Ann"));
    const qint64 bow = addBow(QStringLiteral("Hunter"));
    const qint64 otherBow = addBow(QStringLiteral("Spare"));
    // Three items are saved for Ann: a sight on Hunter, a release on no bow and a sight on Spare.
    // Asking for Hunter gives its sight and the release, 2; asking without a bow gives 3.
    GearItem onBow;
    onBow.archerId = ann;
    onBow.bowId = bow;
    onBow.category = QStringLiteral("Sight");
    archers->saveGear(onBow);
    GearItem loose = onBow;
    loose.bowId.reset();
    loose.category = QStringLiteral("Release");
    archers->saveGear(loose);
    GearItem onOther = onBow;
    onOther.bowId = otherBow;
    archers->saveGear(onOther);
    EXPECT_EQ(archers->gearFor(ann, bow).size(), 2) << "the bow's items and the loose ones";
    EXPECT_EQ(archers->gearFor(ann).size(), 3);

    // These rows are written directly to tie a reminder and a reading to the bow. One arg() call
    // fills both places marked %1.
    db->db().execute(QStringLiteral(
        "INSERT INTO reminders (title, bow_id, interval_days, next_date) VALUES ('Wax', %1, 14, 0);"
        "INSERT INTO chrono_readings (bow_id, speed_fps, distance, unit, temperature_c, flight_ms, recorded_at)"
        " VALUES (%1, 280, 20, 'yd', 20, 200, 0)").arg(bow));
    clock.advanceMs(1000);
    profiles->deleteBow(bow);
    // Reading the clock after the deletion still gives the deletion's time, because the clock
    // moves only when the test moves it.
    const qint64 stamp = clock.nowMs();
    EXPECT_FALSE(profiles->bowById(bow));
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT deleted_at FROM reminders")).toLongLong(), stamp);
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT deleted_at FROM chrono_readings")).toLongLong(), stamp);
    EXPECT_EQ(live(QStringLiteral("gear"), QStringLiteral("archer_id"), ann), 3) << "gear stays, unlinked";
    // Spare had its own sight and the loose release. Hunter's sight has become loose too, which
    // makes 3.
    EXPECT_EQ(archers->gearFor(ann, otherBow).size(), 3) << "the archer store saw the unlink";

    RosterFriend mate;
    mate.archerId = ann;
    mate.name = QStringLiteral("Cal");
    archers->saveRosterFriend(mate);
    CustomComponent part;
    part.archerId = ann;
    part.category = QStringLiteral("Point");
    part.model = QStringLiteral("Field");
    part.grains = 100;
    EXPECT_TRUE(archers->saveCustomComponent(part).id);
    archers->togglePreferredClub(ann, QStringLiteral("club-1"));
    // The clock moves between the toggles to give them separate times. club-1 goes on, club-2 goes
    // on as club-1 goes off, and club-1 comes back a second later.
    clock.advanceMs(1000);
    archers->togglePreferredClub(ann, QStringLiteral("club-2"));
    archers->togglePreferredClub(ann, QStringLiteral("club-1"));
    clock.advanceMs(1000);
    archers->togglePreferredClub(ann, QStringLiteral("club-1"));
    EXPECT_EQ(archers->preferredClubIdsFor(ann), (QStringList{QStringLiteral("club-1"), QStringLiteral("club-2")}));
    // Switching a club off keeps its row, and switching it on again adds another, hence two rows
    // for club-1.
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT count(*) FROM preferred_clubs WHERE club_id = 'club-1'")).toInt(), 2);

    // Another second sets this removal's stamp apart from earlier ones, such as that of club-1's
    // first row, so the count below finds rows stamped by this call.
    clock.advanceMs(1000);
    archers->remove(ann);
    for (const char *table : {"gear", "roster_friends", "preferred_clubs"}) {
        EXPECT_EQ(live(QLatin1String(table), QStringLiteral("archer_id"), ann), 0) << table;
        EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE deleted_at = ?").arg(QLatin1String(table)),
                                  {clock.nowMs()}).toInt() > 0, true) << table;
    }
    // This count has no deleted_at condition, so zero means the component's row is really gone,
    // unlike the stamped rows above.
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT count(*) FROM custom_components")).toInt(), 0);
    EXPECT_TRUE(archers->gear().isEmpty());
    EXPECT_TRUE(archers->roster().isEmpty());
}

// Sets the local time zone for one test.
class LocalZone
{
public:
    // The old value is read in the initialiser, before the body overwrites the variable.
    explicit LocalZone(const char *zone) : _old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone rules, and tzset() makes it read TZ again.
        tzset();
    }
    ~LocalZone()
    {
        // qgetenv() gives an empty array for an unset variable as well as an empty one, so both
        // end up unset.
        if (_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", _old);
        tzset();
    }

private:
    QByteArray _old;
};

TEST(ReminderStore, MarkDoneCountsCalendarDaysFromTheDayOfCompletion)
{
    const LocalZone zone("Europe/Berlin"); // summer time starts on 29 March 2026
    FakeClock clock(QDateTime(QDate(2026, 3, 3), QTime(18, 40)));
    auto db = AppDatabase::openFile(QStringLiteral(":memory:"));
    ReminderRepository repo(*db, clock);
    QList<MaintenanceReminder> handed;
    // Keeps a copy of the list last handed over, so the test can see what the store passes on
    // after a save.
    repo.setOnLoaded([&](const QList<MaintenanceReminder> &list) { handed = list; });

    MaintenanceReminder wax;
    wax.title = QStringLiteral("Wax string");
    wax.intervalDays = 30;
    // Already overdue on 3 March, so counting from this date would give a different result than
    // counting from the day of completion.
    wax.nextDate = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    repo.save(wax);
    ASSERT_EQ(handed.size(), 1);
    // The test set neither a category nor a uuid, so these two checks cover what a saved reminder
    // gets by default.
    EXPECT_EQ(handed[0].category, QStringLiteral("maintenance"));
    EXPECT_EQ(handed[0].uuid->size(), 36);

    repo.markDone(handed[0]);
    ASSERT_EQ(repo.reminders().size(), 1);
    EXPECT_EQ(repo.reminders()[0].lastDone, clock.now());
    // 3 March plus 30 days is 2 April. Adding 720 hours to midnight instead would land on 01:00,
    // because one hour is skipped on 29 March.
    EXPECT_EQ(repo.reminders()[0].nextDate, QDateTime(QDate(2026, 4, 2), QTime(0, 0)))
        << "midnight, across the change to summer time";
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT count(*) FROM reminders")).toInt(), 1) << "updated in place";
}

TEST(ReminderStore, UpcomingDayAndPracticeQueries)
{
    FakeClock clock;
    auto db = AppDatabase::openFile(QStringLiteral(":memory:"));
    ReminderRepository repo(*db, clock);
    // The fake clock starts on 14 March 2026 at 09:30, while this is midnight of that day. The
    // rows below mix both, so "soon" falls due at 09:30 on 27 March and "tomorrow" at midnight on
    // 15 March.
    const QDateTime today(clock.now().date(), QTime(0, 0));
    const struct
    {
        const char *title;
        QDateTime next;
        const char *category;
    } rows[] = {{"late", today.addMonths(-1), "maintenance"},
                {"soon", clock.now().addDays(13), "practice"},
                {"later", clock.now().addDays(15), "practice"},
                {"tomorrow", today.addDays(1), "maintenance"}};
    for (const auto &r : rows) {
        MaintenanceReminder m;
        m.title = QLatin1String(r.title);
        m.intervalDays = 7;
        m.nextDate = r.next;
        m.category = QLatin1String(r.category);
        repo.save(m);
    }
    const auto titles = [](const QList<MaintenanceReminder> &list) {
        QStringList t;
        for (const auto &m : list)
            t << m.title;
        return t;
    };
    // Fourteen days reach to 28 March, which takes in "soon" and leaves out "later" on 29 March.
    // An overdue reminder counts as upcoming, and the order is by date and not by saving.
    EXPECT_EQ(titles(repo.upcoming(14)), (QStringList{QStringLiteral("late"), QStringLiteral("tomorrow"), QStringLiteral("soon")}));
    EXPECT_EQ(titles(repo.onDay(today.date().addDays(1))), QStringList{QStringLiteral("tomorrow")});
    // The overdue reminder belongs to its own day in February and must not show up under today.
    EXPECT_TRUE(repo.onDay(today.date()).isEmpty());
    EXPECT_EQ(titles(repo.practiceItems()), (QStringList{QStringLiteral("soon"), QStringLiteral("later")}));

    repo.remove(*repo.reminders()[0].id);
    EXPECT_EQ(repo.reminders().size(), 3);
}

} // namespace

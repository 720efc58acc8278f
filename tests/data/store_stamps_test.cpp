/*
 * Checks two rules of the stores against the raw tables: one write gives all its rows the same
 * time, and deleting a bow, arrow set-up or archer clears the links to it. The first test runs a
 * table of writes, each on a fresh database, and counts the distinct stamps a query collects; the
 * ticking clock makes a second read of the time visible. The second test plants already deleted
 * rows by SQL, deletes through the stores and reads the links back.
 */
#include "common/test_support.h"
#include "store_test_db.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A clock that moves on by one millisecond at every read: two reads never agree,
// so a write that reads "now" twice shows it in its stamps.
class TickingClock final : public Clock
{
public:
    QDateTime now() const override { return _start.addMSecs(_reads++); }

private:
    const QDateTime _start{QDate(2026, 3, 14), QTime(9, 30)};
    // Mutable because now() is const yet must count: the first read gives 09:30:00.000, the second
    // 09:30:00.001.
    mutable qint64 _reads = 0;
};

class StoreStamps : public ArcherStoresTest<TickingClock>
{
protected:
    SqlConnection &sql() { return db->db(); }
    qint64 archer()
    {
        ArcherProfile a;
        a.name = QStringLiteral("Ann");
        return *archers->save(a).id;
    }
    qint64 bow()
    {
        BowProfile b;
        b.name = QStringLiteral("Hunter");
        return *profiles->saveBow(b).id;
    }
    void tape(qint64 bowId, std::optional<qint64> arrowId)
    {
        SightTape t;
        t.bowId = bowId;
        t.arrowId = arrowId;
        t.name = QStringLiteral("Tape");
        profiles->saveTape(t);
    }
    static Course ridge()
    {
        // Built but not saved. It has two targets so that an edit can drop one and still leave one
        // to be stamped.
        Course course;
        course.name = QStringLiteral("Ridge");
        for (const char *animal : {"elk", "bear"}) {
            CourseTarget target;
            target.animal = QLatin1String(animal);
            course.targets << target;
        }
        return course;
    }
    // The distinct values `query` (one column) yields.
    QVariantList distinct(const QString &query)
    {
        QVariantList values;
        // The outer SELECT reads a column called v. SQLite names the columns of a UNION after its
        // first SELECT, so only that one needs the alias v in the stamp queries.
        for (const SqlRow &row : sql().rawQuery(QStringLiteral("SELECT DISTINCT v FROM (%1)").arg(query)))
            values << row.value(QStringLiteral("v"));
        return values;
    }
};

// Every time column one write fills holds the one moment that write took.
TEST_F(StoreStamps, EachWriteStampsItsRowsWithOneNow)
{
    const struct
    {
        const char *name;
        // The lambdas reach the stores through the fixture when they are called, so they use the
        // ones made by the latest SetUp().
        std::function<void()> write;
        const char *stamps; // one column "v" of every stamp the write gave
    } cases[] = {
        {"new round with shooters",
         [&] {
             ShootRepository rounds(*db, clock);
             NewRound round;
             round.shooters = {{QStringLiteral("Ann")}, {QStringLiteral("Bo")}};
             round.targetCount = 3;
             rounds.createRound(round);
         },
         "SELECT started_at v FROM rounds UNION ALL SELECT updated_at FROM rounds "
         "UNION ALL SELECT updated_at FROM round_archers"},
        {"new archer", [&] { archer(); }, "SELECT created_at v FROM archers UNION ALL SELECT updated_at FROM archers"},
        {"new bow", [&] { bow(); }, "SELECT created_at v FROM bows UNION ALL SELECT updated_at FROM bows"},
        {"preferred club marked",
         [&] { archers->togglePreferredClub(archer(), QStringLiteral("club-1")); },
         "SELECT created_at v FROM preferred_clubs UNION ALL SELECT updated_at FROM preferred_clubs"},
        {"new course with targets",
         [&] {
             CourseRepository courses(*db, clock);
             const Course course = ridge();
             courses.save(course);
         },
         "SELECT created_at v FROM courses UNION ALL SELECT updated_at FROM courses "
         "UNION ALL SELECT updated_at FROM course_targets"},
        {"course edit dropping a target",
         [&] {
             CourseRepository courses(*db, clock);
             const Course course = ridge();
             Course saved = *courses.save(course);
             // Zeroing the stamps of the first save makes the second save prove itself: a target
             // row it left alone would still hold 0 and show up as a second distinct value beside
             // the new time.
             sql().execute(QStringLiteral("UPDATE course_targets SET updated_at = 0"));
             saved.targets.removeFirst();
             courses.save(saved);
         },
         "SELECT updated_at v FROM course_targets UNION ALL SELECT deleted_at FROM course_targets "
         "WHERE deleted_at IS NOT NULL"},
        {"reminder done",
         [&] {
             ReminderRepository reminders(*db, clock);
             MaintenanceReminder wax;
             wax.title = QStringLiteral("Wax");
             wax.intervalDays = 7;
             wax.nextDate = clock.now();
             reminders.save(wax);
             reminders.markDone(reminders.reminders().first());
         },
         "SELECT last_done v FROM reminders UNION ALL SELECT updated_at FROM reminders"},
        {"bow deleted with its tapes, gear unlinked",
         [&] {
             const qint64 ann = archer();
             const qint64 hunter = bow();
             tape(hunter, std::nullopt);
             // arg() fills the lowest-numbered marker first, so the bow goes to %1, the second
             // value, and the archer to %2, the first. The row needs no stamp of its own, since
             // the query reads only updated_at, which deleting the bow must set.
             sql().execute(QStringLiteral("INSERT INTO gear (archer_id, bow_id, category, created_at) VALUES (%2, %1, 'Sight', 0)")
                               .arg(hunter)
                               .arg(ann));
             profiles->deleteBow(hunter);
         },
         "SELECT deleted_at v FROM bows UNION ALL SELECT updated_at FROM bows UNION ALL SELECT deleted_at FROM sight_tapes "
         "UNION ALL SELECT updated_at FROM sight_tapes UNION ALL SELECT updated_at FROM gear"},
    };
    for (const auto &c : cases) {
        // The framework has already run SetUp() once for this test; running it again gives each
        // case an empty database. Without that, rows from earlier cases would add their stamps to
        // the tables that several cases share. The clock is not reset and simply ticks on.
        SetUp();
        c.write();
        const QVariantList stamps = distinct(QLatin1String(c.stamps));
        // Exactly one value is wanted, so a write that left no rows fails here too, with 0 stamps.
        EXPECT_EQ(stamps.size(), 1) << c.name << ": " << stamps.size() << " different stamps";
    }
}

// Rows that name a deleted bow, arrow set-up or archer lose the link, deleted rows too,
// so nothing keeps pointing at what is gone.
TEST_F(StoreStamps, DeletingEquipmentOrAnArcherUnlinksEveryRowThatNamesIt)
{
    const qint64 ann = archer();
    const qint64 hunter = bow();
    ArrowProfile arrows;
    arrows.name = QStringLiteral("Field");
    const qint64 field = *profiles->saveArrow(arrows).id;
    tape(hunter, field);
    // These rows are deleted before the stores touch them. The time 5 is far from any the clock
    // gives, so a deletion that was stamped anew would be noticed. %1 is the archer in both
    // INSERTs and %2 the bow.
    sql().execute(QStringLiteral(
        "UPDATE sight_tapes SET deleted_at = 5;"
        "INSERT INTO gear (archer_id, bow_id, category, created_at, deleted_at) VALUES (%1, %2, 'Old', 0, 5);"
        "INSERT INTO bows (name, archer_id, created_at, deleted_at) VALUES ('Retired', %1, 0, 5)")
                      .arg(ann)
                      .arg(hunter));

    profiles->deleteArrow(field);
    // The arrow's own deletion time is the reference: the unlinked tape must carry the same moment
    // as its updated_at, although it was already deleted.
    const qint64 arrowGone = sql().scalar(QStringLiteral("SELECT deleted_at FROM arrows WHERE id = ?"), {field}).toLongLong();
    EXPECT_EQ(sql().scalar(QStringLiteral("SELECT count(*) FROM sight_tapes WHERE arrow_id IS NOT NULL")).toInt(), 0);
    EXPECT_EQ(sql().scalar(QStringLiteral("SELECT updated_at FROM sight_tapes")).toLongLong(), arrowGone);

    profiles->deleteBow(hunter);
    const qint64 bowGone = sql().scalar(QStringLiteral("SELECT deleted_at FROM bows WHERE id = ?"), {hunter}).toLongLong();
    EXPECT_EQ(sql().scalar(QStringLiteral("SELECT count(*) FROM gear WHERE bow_id IS NOT NULL")).toInt(), 0);
    EXPECT_EQ(sql().scalar(QStringLiteral("SELECT updated_at FROM gear WHERE category = 'Old'")).toLongLong(), bowGone);
    EXPECT_EQ(sql().scalar(QStringLiteral("SELECT deleted_at FROM gear WHERE category = 'Old'")).toLongLong(), 5)
        << "unlinking keeps a deletion";

    archers->remove(ann);
    // The count does not filter on deleted_at, so the bow Retired, deleted at 5, must have lost
    // its archer as well.
    EXPECT_EQ(sql().scalar(QStringLiteral("SELECT count(*) FROM bows WHERE archer_id IS NOT NULL")).toInt(), 0);
    EXPECT_EQ(sql().scalar(QStringLiteral("SELECT count(*) FROM arrows WHERE archer_id IS NOT NULL")).toInt(), 0);
}

} // namespace

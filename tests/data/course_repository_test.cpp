/*
 * Runs CourseRepository against a test database and checks each result twice where it matters:
 * through the courses it returns, and through raw SQL that also sees rows the repository hides.
 * Saving matches targets to their rows by id, so a kept target keeps its row and a dropped one
 * gets a deleted_at stamp instead of vanishing. That stamp also ties a delete to its restore, so
 * the tests move the fake clock between steps to keep stamps apart. The last test needs no
 * database and checks only the text a target builds from its fields.
 */
#include "data/course_repository.h"
#include "data/store_error.h"
#include "store_test_db.h"

namespace {

// Position is left alone here because a save numbers the targets by their place in the list.
CourseTarget target(const QString &label, std::optional<double> yards = std::nullopt)
{
    CourseTarget t;
    t.label = label;
    t.yards = yards;
    return t;
}

class CourseStore : public StoreTestDb
{
protected:
    // The base runs first because the repository is built on its db and clock.
    void SetUp() override
    {
        StoreTestDb::SetUp();
        repo = std::make_unique<CourseRepository>(*db, clock);
        repo->load();
    }
    // Returns the stored copy rather than the one built here, so callers get the ids and uuids
    // that a later edit needs to match rows.
    Course threeTargetCourse()
    {
        Course c;
        c.name = QStringLiteral("Ridge walk");
        c.targets = {target(QStringLiteral("Bear"), 30), target(QStringLiteral("Elk"), 40), target(QStringLiteral("Fox"))};
        return *repo->save(c);
    }
    struct TargetRow
    {
        qint64 id;
        QString label;
        int position;
        QString uuid;
        std::optional<qint64> deletedAt;
    };
    // Reads the table directly, so retired targets are included. Ordering by id rather than
    // position keeps a row at the same index before and after an edit that reorders the course.
    std::vector<TargetRow> targetRows(qint64 courseId)
    {
        std::vector<TargetRow> rows;
        for (const SqlRow &r : sql().rawQuery(QStringLiteral("SELECT * FROM course_targets WHERE course_id = ? ORDER BY id"),
                                              {courseId})) {
            // A null must become nullopt before conversion: toLongLong() on it gives 0, and a live
            // target would look deleted at time 0.
            const QVariant deleted = r.value(QStringLiteral("deleted_at"));
            rows.push_back({r.value(QStringLiteral("id")).toLongLong(), r.value(QStringLiteral("label")).toString(),
                            r.value(QStringLiteral("position")).toInt(), r.value(QStringLiteral("uuid")).toString(),
                            deleted.isNull() ? std::nullopt : std::optional<qint64>(deleted.toLongLong())});
        }
        return rows;
    }

    std::unique_ptr<CourseRepository> repo;
};

TEST_F(CourseStore, NewCourseStoresOrderedTargetsWithOwnUuids)
{
    // Attached before the save, so one count covers the course and its three targets together.
    ChangeCounter changes(repo.get());
    const Course saved = threeTargetCourse();
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(saved.id);
    EXPECT_EQ(saved.scoringSystem, QStringLiteral("asa"));
    ASSERT_EQ(saved.targets.size(), 3);
    QSet<QString> uuids;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(saved.targets[i].position, i);
        EXPECT_TRUE(saved.targets[i].id);
        // A missing uuid goes in as an empty string, which the check after the loop catches; a
        // duplicate would leave fewer than three entries in the set.
        uuids.insert(saved.targets[i].uuid.value_or(QString()));
    }
    EXPECT_EQ(saved.targets[1].title(), QStringLiteral("Elk"));
    EXPECT_EQ(uuids.size(), 3);
    EXPECT_FALSE(uuids.contains(QString()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT created_at FROM courses WHERE id = ?"), {*saved.id}).toLongLong(),
              clock.nowMs());
}

TEST_F(CourseStore, EditKeepsRowsOfKeptTargetsAndRetiresOnlyRemovedOnes)
{
    const Course saved = threeTargetCourse();
    const std::vector<TargetRow> before = targetRows(*saved.id);
    // Without this step the second save's stamps would equal the first's, and the time checks
    // below would prove nothing.
    clock.advanceMs(60000);

    // Drop "Elk", move "Fox" to the front, add a new target at the end.
    Course edited = saved;
    edited.name = QStringLiteral("Ridge walk (long)");
    // The new list order becomes the positions: Fox goes from 2 to 0, Bear from 0 to 1, and Boar,
    // having no id, is inserted at 2. Elk is retired by being absent.
    edited.targets = {saved.targets[2], saved.targets[0], target(QStringLiteral("Boar"), 25)};
    const Course reloaded = *repo->save(edited);

    ASSERT_EQ(reloaded.targets.size(), 3);
    EXPECT_EQ(reloaded.name, QStringLiteral("Ridge walk (long)"));
    EXPECT_EQ(reloaded.targets[0].title(), QStringLiteral("Fox"));
    EXPECT_EQ(reloaded.targets[0].id, saved.targets[2].id);
    EXPECT_EQ(reloaded.targets[0].uuid, saved.targets[2].uuid);
    EXPECT_EQ(reloaded.targets[1].id, saved.targets[0].id);
    EXPECT_EQ(reloaded.targets[1].uuid, saved.targets[0].uuid);
    EXPECT_EQ(reloaded.targets[2].title(), QStringLiteral("Boar"));
    EXPECT_FALSE(reloaded.targets[2].uuid.value_or(QString()).isEmpty());
    EXPECT_EQ(reloaded.targets[0].updatedAt->toMSecsSinceEpoch(), clock.nowMs());

    const std::vector<TargetRow> after = targetRows(*saved.id);
    // By id the rows are Bear, Elk, Fox, Boar, so index 1 is the retired Elk whatever the course
    // order is now.
    ASSERT_EQ(after.size(), 4u) << "one new row; kept rows are not copied";
    EXPECT_EQ(after[1].label, QStringLiteral("Elk"));
    EXPECT_EQ(after[1].uuid, before[1].uuid);
    EXPECT_EQ(after[1].deletedAt, clock.nowMs());
    EXPECT_FALSE(after[0].deletedAt);
    EXPECT_FALSE(after[2].deletedAt);
    EXPECT_EQ(after[2].position, 0);
    EXPECT_EQ(after[0].position, 1);
}

TEST_F(CourseStore, SavingACopyOfACourseDeletedElsewhereIsRefused)
{
    Course saved = threeTargetCourse();
    // Deleted on another device: the row arrives with a stamp; this copy is still being edited.
    sql().rawUpdate(QStringLiteral("UPDATE courses SET deleted_at = 5 WHERE id = ?"), {*saved.id});
    // No load() is called after the raw update; the repository's list has already dropped the
    // course.
    ASSERT_TRUE(repo->courses().isEmpty());

    // An empty list would retire all three targets if the save went ahead, so the count of 3 at
    // the end shows that nothing was written before the refusal.
    saved.targets.clear();
    try {
        repo->save(saved);
        ADD_FAILURE() << "the save went through";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Deleted);
    }
    EXPECT_TRUE(repo->courses().isEmpty());
    // Still 5: the refused save neither revived the course nor stamped it again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT deleted_at FROM courses WHERE id = ?"), {*saved.id}).toLongLong(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM course_targets WHERE deleted_at IS NULL")).toInt(), 3);
}

TEST_F(CourseStore, DeleteStampsLiveTargetsAndRestoreBringsBackExactlyThose)
{
    Course saved = threeTargetCourse();
    clock.advanceMs(1000);
    saved.targets.removeLast(); // "Fox" retired by this save, with its own stamp
    saved = *repo->save(saved);
    // Taken before the clock moves again, since Fox's stamp has to differ from the one the course
    // delete will use.
    const qint64 retiredAt = clock.nowMs();

    clock.advanceMs(1000);
    ChangeCounter changes(repo.get());
    const qint64 stamp = repo->remove(*saved.id);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(repo->byId(saved.id));
    for (const TargetRow &row : targetRows(*saved.id))
        EXPECT_EQ(row.deletedAt, row.label == QStringLiteral("Fox") ? retiredAt : stamp) << row.label.toStdString();

    clock.advanceMs(1000);
    // The stamp selects what comes back. Bear and Elk carry it, while Fox was stamped 1000 ms
    // earlier and stays retired.
    repo->restore(*saved.id, stamp);
    const auto back = repo->byId(saved.id);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->targets.size(), 2);
    EXPECT_EQ(back->targets[0].title(), QStringLiteral("Bear"));
    EXPECT_EQ(back->targets[1].title(), QStringLiteral("Elk"));
}

TEST_F(CourseStore, DeleteRollsBackWhole)
{
    const Course saved = threeTargetCourse();
    // A trigger that refuses the targets' stamp makes the second statement fail.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF deleted_at ON course_targets "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The course's own stamp was written before the targets' statement failed, so the null read
    // next shows it was undone too.
    EXPECT_THROW(repo->remove(*saved.id), SqlException);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT deleted_at FROM courses WHERE id = ?"), {*saved.id}).isNull());
}

TEST_F(CourseStore, CoursesByNameWithoutRegardToCaseAndById)
{
    // A case-sensitive sort would put "alpine" last, after "Cedar", so these names tell the two
    // orders apart.
    for (const char *name : {"Bear", "alpine", "Cedar"}) {
        Course c;
        c.name = QString::fromLatin1(name);
        repo->save(c);
    }
    QStringList names;
    for (const Course &c : repo->courses())
        names << c.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("alpine"), QStringLiteral("Bear"), QStringLiteral("Cedar")}));
    EXPECT_FALSE(repo->byId(std::nullopt));
    EXPECT_FALSE(repo->byId(999));
    EXPECT_EQ(repo->byId(repo->courses()[1].id)->name, QStringLiteral("Bear"));
}

TEST(CourseTargetText, TitleAndShotLine)
{
    struct Case
    {
        QString label, animal;
        int position;
        std::optional<double> yards;
        QString terrain;
        std::optional<double> angle;
        QString facing, stake;
        QString title, shotLine;
    };
    // The title falls back from label to capitalised animal to position plus one, so position 4
    // reads "Target 5". In the shot line numbers are rounded (32.6 to 33, 7.5 to 8), facing is
    // lowercased and stake kept as written. "flat" is left out along with its angle, so the last
    // case gives an empty line despite its 30 degrees.
    const Case cases[] = {
        {"", "elk", 0, 32.6, "flat", {}, "Left", "", "Elk", "33 yd · left"},
        {"", "", 4, {}, "uphill", 12.4, "", "", "Target 5", "uphill 12°"},
        {"Gap shot", "bear", 1, {}, "downhill", {}, "", "", "Gap shot", "downhill"},
        {"", "", 0, 20, "sidehill", 7.5, "Quartering Away", "Red", "Target 1", "20 yd · sidehill 8° · quartering away · Red"},
        {"", "", 0, {}, "flat", 30, "", "", "Target 1", ""},
    };
    for (const Case &c : cases) {
        CourseTarget t;
        t.label = c.label;
        t.animal = c.animal;
        t.position = c.position;
        t.yards = c.yards;
        t.terrain = c.terrain;
        t.angleDeg = c.angle;
        t.facing = c.facing;
        t.stake = c.stake;
        EXPECT_EQ(t.title(), c.title);
        EXPECT_EQ(t.shotLine(), c.shotLine) << c.title.toStdString();
    }
}

} // namespace

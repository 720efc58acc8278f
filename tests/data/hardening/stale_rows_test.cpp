// Saving a copy of a row that is gone, edits keeping their stamps, and deleting twice.
#include "../store_test_db.h"
#include "data/course_repository.h"
#include "data/store_error.h"
#include "data/tuning_repository.h"

namespace {

using DataHardeningStaleSave = ArcherStoresTest<FakeClock>;

StoreError::Kind failureOf(const std::function<void()> &save)
{
    try {
        save();
    } catch (const StoreError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "the save did not fail";
    return StoreError::Kind::Failed;
}

TEST_F(DataHardeningStaleSave, AnEditorsCopyOfADeletedRowIsRefusedAndStaysDeleted)
{
    BowProfile bow;
    bow.name = QStringLiteral("Hunter");
    const BowProfile saved = profiles->saveBow(bow);
    TuningRepository tuning(*db, clock);
    tuning.load();
    TuningSession session;
    session.bowId = *saved.id;
    session.workflow = QStringLiteral("paper");
    session.startedAt = clock.now();
    const TuningSession open = tuning.save(session);

    // Editors opened before the deletes.
    BowProfile bowCopy = *profiles->bowById(saved.id);
    TuningSession sessionCopy = open;
    tuning.remove(*open.id);
    profiles->deleteBow(*saved.id);

    bowCopy.name = QStringLiteral("Renamed in a stale editor");
    sessionCopy.notes = QStringLiteral("typed after the delete");
    ChangeCounter bowChanges(profiles.get());
    EXPECT_EQ(failureOf([&] { profiles->saveBow(bowCopy); }), StoreError::Kind::Deleted);
    EXPECT_EQ(failureOf([&] { tuning.save(sessionCopy); }), StoreError::Kind::Deleted);
    EXPECT_EQ(bowChanges.count(), 0);

    EXPECT_TRUE(profiles->bows().isEmpty());
    EXPECT_TRUE(tuning.sessions().isEmpty());
    EXPECT_FALSE(scalar(QStringLiteral("SELECT deleted_at FROM bows WHERE id = ?"), {*saved.id}).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM bows WHERE id = ?"), {*saved.id}).toString(),
              QStringLiteral("Hunter"));
    EXPECT_FALSE(scalar(QStringLiteral("SELECT deleted_at FROM tuning_sessions WHERE id = ?"), {*open.id}).isNull());
}

using DataHardeningStamps = ArcherStoresTest<FakeClock>;

TEST_F(DataHardeningStamps, AnEditedRowGetsTheTimeOfTheChangeAnUnchangedOneKeepsItsStamp)
{
    CourseRepository courses(*db, clock);
    courses.load();
    ArcherProfile archer;
    archer.name = QStringLiteral("Ann");
    archers->save(archer);
    Course course;
    course.name = QStringLiteral("Ridge");
    course.targets = {CourseTarget{}, CourseTarget{}};
    courses.save(course);
    BowProfile bow;
    bow.name = QStringLiteral("Hunter");
    profiles->saveBow(bow);
    const qint64 created = clock.nowMs();

    // Loaded copies, edited field by field the way the editors do, then saved.
    struct Model
    {
        const char *name;
        std::function<void(bool edit)> save;
        std::function<qint64()> stamp;
    };
    const Model models[] = {
        {"archer",
         [&](bool edit) {
             ArcherProfile copy = archers->archers().first();
             if (edit)
                 copy.location = QStringLiteral("Leeds");
             archers->save(copy);
         },
         [&] { return archers->archers().first().updatedAt->toMSecsSinceEpoch(); }},
        {"course",
         [&](bool edit) {
             Course copy = courses.courses().first();
             if (edit)
                 copy.name = QStringLiteral("Ridge Top");
             courses.save(copy);
         },
         [&] { return courses.courses().first().updatedAt->toMSecsSinceEpoch(); }},
        {"bow",
         [&](bool edit) {
             BowProfile copy = profiles->bows().first();
             if (edit)
                 copy.name = QStringLiteral("Hunter II");
             profiles->saveBow(copy);
         },
         [&] { return profiles->bows().first().updatedAt->toMSecsSinceEpoch(); }},
    };
    for (const Model &model : models) {
        SCOPED_TRACE(model.name);
        clock.advanceMs(60'000);
        model.save(false);
        EXPECT_EQ(model.stamp(), created) << "saved unchanged keeps its stamp";
    }
    for (const Model &model : models) {
        SCOPED_TRACE(model.name);
        clock.advanceMs(60'000);
        model.save(true);
        EXPECT_EQ(model.stamp(), clock.nowMs()) << "an edit is stamped with its time";
    }
}

TEST_F(DataHardeningStamps, ChangeSetsOfArchersAndCoursesStampTheCopy)
{
    ArcherProfile archer;
    archer.name = QStringLiteral("Ann");
    archer.updatedAt = QDateTime::fromMSecsSinceEpoch(1000);
    clock.advanceMs(5000);
    const ArcherProfile renamed = archer.copyWith({.name = QStringLiteral("Anne")}, clock);
    EXPECT_EQ(renamed.name, QStringLiteral("Anne"));
    EXPECT_EQ(renamed.updatedAt, clock.now());

    Course course;
    course.name = QStringLiteral("Ridge");
    course.updatedAt = QDateTime::fromMSecsSinceEpoch(1000);
    const Course moved = course.copyWith({.location = QStringLiteral("Hill Farm")}, clock);
    EXPECT_EQ(moved.name, QStringLiteral("Ridge"));
    EXPECT_EQ(moved.location, QStringLiteral("Hill Farm"));
    EXPECT_EQ(moved.updatedAt, clock.now());
}

class DataHardeningDoubleDelete : public StoreTestDb
{
};

TEST_F(DataHardeningDoubleDelete, DeletingAgainChangesNothingAndTheUndoBringsBackTheChildren)
{
    CourseRepository courses(*db, clock);
    courses.load();
    Course course;
    course.name = QStringLiteral("Ridge");
    course.targets = {CourseTarget{}, CourseTarget{}, CourseTarget{}};
    const qint64 id = *courses.save(course)->id;

    const qint64 first = courses.remove(id);
    clock.advanceMs(5000);
    const qint64 second = courses.remove(id); // a second window, or a double click
    EXPECT_EQ(second, first);
    EXPECT_EQ(scalar(QStringLiteral("SELECT deleted_at FROM courses WHERE id = ?"), {id}).toLongLong(), first);

    courses.restore(id, second);
    ASSERT_EQ(courses.courses().size(), 1);
    EXPECT_EQ(courses.courses().first().targets.size(), 3);
}

} // namespace

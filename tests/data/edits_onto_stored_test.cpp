// A form's edit goes onto the row as stored at Save: the user's changes win, every
// other column keeps what another writer stored meanwhile, and the stamp moves on
// only when something changed.

#include "data/course_repository.h"
#include "data/row_edit.h"
#include "store_test_db.h"

namespace {

class SteadyEditsOntoStored : public ArcherStoresTest<FakeClock>
{
protected:
    qint64 stampOf(const QString &table, qint64 id)
    {
        return scalar(QStringLiteral("SELECT updated_at FROM %1 WHERE id = ?").arg(table), {id}).toLongLong();
    }
    // Another writer (a sync) sets a column of a row, stamped a minute on.
    void storeElsewhere(const QString &table, qint64 id, const QString &column, const QVariant &value)
    {
        clock.advanceMs(60000);
        db->db().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = ?, updated_at = ? WHERE id = ?").arg(table, column),
                           {value, clock.nowMs(), id});
        clock.advanceMs(1000);
    }
};

TEST_F(SteadyEditsOntoStored, TheUsersChangesGoOntoTheRowAsStored)
{
    struct Case
    {
        const char *name;
        std::optional<QString> nameHere;       // the user's new name
        std::optional<QString> nameElsewhere;  // another writer's
        std::optional<double> weightElsewhere; // another writer's draw weight
        QString storedName;
        double weight;
        bool stampMoves;
    };
    const Case cases[] = {
        {"nothing changed", {}, {}, {}, QStringLiteral("Hoyt"), 50, false},
        {"changed here", QStringLiteral("Mine"), {}, {}, QStringLiteral("Mine"), 50, true},
        {"changed elsewhere", {}, {}, 60, QStringLiteral("Hoyt"), 60, false},
        {"other columns", QStringLiteral("Mine"), {}, 60, QStringLiteral("Mine"), 60, true},
        {"the same column", QStringLiteral("Mine"), QStringLiteral("Theirs"), {}, QStringLiteral("Mine"), 50, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BowProfile bow;
        bow.name = QStringLiteral("Hoyt");
        bow.drawWeightLbs = 50;
        bow.braceHeightIn = 7.1234; // a value the form shows rounded stays as stored
        const BowProfile opened = profiles->saveBow(bow);
        const qint64 id = *opened.id;
        BowProfile formOpened = opened;
        formOpened.braceHeightIn = 7.123;
        BowProfile edited = formOpened;
        if (c.nameHere)
            edited.name = *c.nameHere;
        if (c.nameElsewhere)
            storeElsewhere(QStringLiteral("bows"), id, QStringLiteral("name"), *c.nameElsewhere);
        if (c.weightElsewhere)
            storeElsewhere(QStringLiteral("bows"), id, QStringLiteral("draw_weight_lbs"), *c.weightElsewhere);
        const qint64 before = stampOf(QStringLiteral("bows"), id);

        const BowProfile saved = profiles->changeBow(id, RowEdit::between(formOpened, edited));
        EXPECT_EQ(saved.name, c.storedName);
        EXPECT_EQ(saved.drawWeightLbs, c.weight);
        EXPECT_EQ(saved.braceHeightIn, 7.1234);
        EXPECT_EQ(stampOf(QStringLiteral("bows"), id) > before, c.stampMoves);
        EXPECT_GE(stampOf(QStringLiteral("bows"), id), before);
    }
}

TEST_F(SteadyEditsOntoStored, AnEditOfARowGoneMeanwhileFails)
{
    BowProfile bow;
    bow.name = QStringLiteral("Hoyt");
    const BowProfile opened = profiles->saveBow(bow);
    profiles->deleteBow(*opened.id);
    BowProfile edited = opened;
    edited.name = QStringLiteral("Mine");
    try {
        profiles->changeBow(*opened.id, RowEdit::between(opened, edited));
        ADD_FAILURE() << "a change of a deleted bow was stored";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Deleted);
    }
}

CourseTarget station(const QString &label, double yards)
{
    CourseTarget t;
    t.label = label;
    t.yards = yards;
    return t;
}

// The course editor's targets: the list is the user's only where the user changed it.
TEST_F(SteadyEditsOntoStored, CourseTargetsKeepWhatAnotherWriterStored)
{
    CourseRepository courses(*db, clock);
    courses.load();
    Course course;
    course.name = QStringLiteral("Ridge walk");
    course.targets = {station(QStringLiteral("Bear"), 30), station(QStringLiteral("Elk"), 40),
                      station(QStringLiteral("Fox"), 20)};
    const Course opened = *courses.save(course);
    const qint64 id = *opened.id;
    const qint64 elk = *opened.targets[1].id;
    const qint64 fox = *opened.targets[2].id;

    // Renamed here; another writer moved the Elk back and renamed the course's club.
    clock.advanceMs(60000);
    storeElsewhere(QStringLiteral("course_targets"), elk, QStringLiteral("yards"), 45);
    storeElsewhere(QStringLiteral("courses"), id, QStringLiteral("club"), QStringLiteral("Valley Archers"));
    const qint64 elkStamp = stampOf(QStringLiteral("course_targets"), elk);
    Course renamed = opened;
    renamed.name = QStringLiteral("Ridge walk east");
    Course saved = *courses.change(id, opened, renamed);
    EXPECT_EQ(saved.name, QStringLiteral("Ridge walk east"));
    EXPECT_EQ(saved.club, QStringLiteral("Valley Archers"));
    ASSERT_EQ(saved.targets.size(), 3);
    EXPECT_EQ(saved.targets[1].yards, 45.0);
    EXPECT_EQ(stampOf(QStringLiteral("course_targets"), elk), elkStamp) << "an untouched target keeps its stamp";

    // The user changes the Bear and adds a Deer; meanwhile the Elk moved again, the Fox
    // went and a Boar was added.
    const Course reopened = saved;
    storeElsewhere(QStringLiteral("course_targets"), elk, QStringLiteral("yards"), 50);
    storeElsewhere(QStringLiteral("course_targets"), fox, QStringLiteral("deleted_at"), clock.nowMs());
    db->db().insert(QStringLiteral("course_targets"),
                    {{QStringLiteral("course_id"), id}, {QStringLiteral("position"), 3},
                     {QStringLiteral("label"), QStringLiteral("Boar")}, {QStringLiteral("uuid"), AppDatabase::newUuid()},
                     {QStringLiteral("updated_at"), clock.nowMs()}});
    Course edited = reopened;
    edited.targets[0].yards = 35;
    edited.targets.append(station(QStringLiteral("Deer"), 25));
    saved = *courses.change(id, reopened, edited);
    QStringList shown;
    for (const CourseTarget &t : saved.targets)
        shown << t.label + QLatin1Char(' ') + QString::number(t.yards.value_or(0));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Bear 35"), QStringLiteral("Elk 50"), QStringLiteral("Deer 25"),
                                  QStringLiteral("Boar 0")}));
}

} // namespace

// Saving one course among 400 stored ones of 30 targets each: the write of the
// course with its targets, then the reload of every course.
#include "data/app_database.h"
#include "data/course_repository.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int storedCourses = 400;
constexpr int targetsPerCourse = 30;

void BM_CourseStoreSave(benchmark::State &state)
{
    // Declared before the database and the repository, so it is destroyed after them: the folder
    // goes only once nothing holds the file.
    QTemporaryDir dir;
    auto db = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
    CourseRepository repo(*db);
    repo.load();
    SqlConnection &sql = db->db();
    // One transaction spans all 400 x (1 + 30) = 12,400 inserts, so the setup does not pay for a
    // commit per row.
    sql.transaction([&] {
        for (int c = 0; c < storedCourses; ++c) {
            // The insert hands back the new row's id, which ties the 30 targets below to their
            // course.
            const qint64 courseId = sql.insert(QStringLiteral("courses"),
                                               {{QStringLiteral("name"), QStringLiteral("Course %1").arg(c)},
                                                {QStringLiteral("created_at"), 0},
                                                {QStringLiteral("uuid"), AppDatabase::newUuid()}});
            for (int t = 0; t < targetsPerCourse; ++t) {
                sql.insert(QStringLiteral("course_targets"),
                           {{QStringLiteral("course_id"), courseId},
                            {QStringLiteral("position"), t},
                            {QStringLiteral("animal"), QStringLiteral("deer")},
                            {QStringLiteral("yards"), 20 + t},
                            {QStringLiteral("uuid"), AppDatabase::newUuid()}});
            }
        }
    });
    Course course = repo.courses().at(storedCourses / 2);
    int round = 0;
    for (auto _ : state) {
        // The counter makes the notes differ on each pass ("Edit 1", "Edit 2"), so no save writes
        // back an unchanged course.
        course.notes = QStringLiteral("Edit %1").arg(++round);
        // The saved course replaces the local one, so the next pass edits what the store handed
        // back.
        course = *repo.save(course);
    }
    // Read after the loop: a count above 400 would mean that saves add courses instead of updating
    // the one.
    state.counters["courses"] = double(repo.courses().size());
}
BENCHMARK(BM_CourseStoreSave)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

/*
 * Keeps two in-memory views: the live enrolments as a list, and the ticked day indexes as a set
 * per enrolment id. Changes run inside `write`, whose reload refills both views before it returns,
 * so code after a `write` can read the new state from memory. Finishing is derived in
 * `setDayDone`: it stores the tick, compares the reloaded set with the program's days and, if none
 * is open, stamps the enrolment in a second write. The queries for active and finished enrolments
 * only filter the loaded list.
 */
#include "data/practice/program_repository.h"

#include <algorithm>

namespace {
const QString enrollmentsTable = QStringLiteral("program_enrollments");
const QString completionsTable = QStringLiteral("program_day_completions");
} // namespace

ProgramRepository::ProgramRepository(AppDatabase &db, const Clock &clock, QObject *parent) : Repository(db, clock, parent)
{
    watch({enrollmentsTable, completionsTable});
}

void ProgramRepository::load()
{
    QList<ProgramEnrollment> enrollments = readRows<ProgramEnrollment>(
        enrollmentsTable, QStringLiteral("SELECT * FROM program_enrollments WHERE deleted_at IS NULL ORDER BY started_at DESC"),
        {}, &ProgramEnrollment::fromRow);
    // A set per enrolment, so two live rows for the same day would count as one.
    QHash<qint64, QSet<int>> completed;
    const SqlRows rows = _raw().rawQuery(
        QStringLiteral("SELECT enrollment_id, day_index FROM program_day_completions WHERE deleted_at IS NULL"));
    for (const SqlRow &row : rows)
        completed[row.value(QStringLiteral("enrollment_id")).toLongLong()].insert(row.value(QStringLiteral("day_index")).toInt());
    // Both views are replaced only after both queries have succeeded; if one throws, the old pair
    // stays in place and still matches.
    _enrollments = std::move(enrollments);
    _completed = std::move(completed);
    notify();
}

ProgramEnrollment ProgramRepository::enroll(qint64 archerId, const QString &programId)
{
    ProgramEnrollment enrollment;
    enrollment.archerId = archerId;
    enrollment.programId = programId;
    qint64 id = 0;
    write([&] {
        // Read inside the write, where the clock is held, so the start time and the row's stamps
        // share one moment.
        enrollment.startedAt = clock().now();
        id = insertMirrored(enrollmentsTable, enrollment.toRow(clock()));
    });
    // The reload has already put the new row into the list, so the caller gets it as stored. The
    // hand-built copy below steps in when the row is not there, for instance because the loader
    // skipped it as unreadable.
    for (const ProgramEnrollment &loaded : std::as_const(_enrollments)) {
        if (loaded.id == id)
            return loaded;
    }
    enrollment.id = id;
    return enrollment;
}

void ProgramRepository::abandon(qint64 enrollmentId)
{
    write([&] {
        const qint64 now = stampAfter(storedStamp(enrollmentsTable, QStringLiteral("id = ?"), {enrollmentId}));
        // Only a live row matches, so abandoning twice keeps the first deletion's stamp.
        _raw().update(enrollmentsTable, {{QStringLiteral("deleted_at"), now}, {QStringLiteral("updated_at"), now}},
                      QStringLiteral("id = ? AND deleted_at IS NULL"), {enrollmentId});
    });
}

void ProgramRepository::setDayDone(const ProgramEnrollment &enrollment, int dayIndex, bool done)
{
    const qint64 enrollmentId = enrollment.id.value_or(0);
    // Spans both writes below: each is its own transaction and would otherwise take its own now.
    const OneNow oneNow(*this);
    const qint64 now = nowMs();
    write([&] {
        if (done) {
            _raw().insert(completionsTable, {{QStringLiteral("enrollment_id"), enrollmentId},
                                             {QStringLiteral("day_index"), dayIndex},
                                             {QStringLiteral("completed_at"), now},
                                             {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                             {QStringLiteral("updated_at"), now}});
        } else {
            const QString where = QStringLiteral("enrollment_id = ? AND day_index = ? AND deleted_at IS NULL");
            // Should several live rows exist for the day, the stamp is later than the newest of
            // them. With no live row the update matches nothing.
            const qint64 stamp = stampAfter(storedStamp(completionsTable, where, {enrollmentId, dayIndex}));
            _raw().update(completionsTable, {{QStringLiteral("deleted_at"), stamp}, {QStringLiteral("updated_at"), stamp}},
                          where, {enrollmentId, dayIndex});
        }
    });
    const auto program = enrollment.program();
    // A program that cannot be found counts as 0 days, and such an enrolment is not finished here.
    const int n = program ? int(program->allDays().size()) : 0;
    if (!done || n == 0)
        return;
    // Finished only when every day index of the program is done: stray indexes
    // (from another device's data) never finish an enrolment with days open.
    const QSet<int> completed = completedDaysFor(enrollmentId);
    // The set comes from the reload of the write above, so it includes the day just ticked. With n
    // = 3, {0, 1, 7} has three entries but fails at i = 2, while {0, 1, 2, 7} passes.
    for (int i = 0; i < n; ++i) {
        if (!completed.contains(i))
            return;
    }
    write([&] {
        // `finished_at` is the moment of the tick, while `updated_at` has to pass the stored stamp
        // and may therefore be later.
        _raw().update(enrollmentsTable,
                      {{QStringLiteral("finished_at"), now},
                       {QStringLiteral("updated_at"),
                        stampAfter(storedStamp(enrollmentsTable, QStringLiteral("id = ?"), {enrollmentId}))}},
                      QStringLiteral("id = ?"), {enrollmentId});
    });
}

std::optional<ProgramEnrollment> ProgramRepository::activeFor(qint64 archerId) const
{
    std::optional<ProgramEnrollment> active;
    for (const ProgramEnrollment &e : _enrollments) {
        // The comparison is strict, so of two enrolments with the same start the one listed first
        // wins.
        if (e.archerId == archerId && !e.finishedAt && (!active || e.startedAt > active->startedAt))
            active = e;
    }
    return active;
}

QList<ProgramEnrollment> ProgramRepository::finishedFor(qint64 archerId) const
{
    QList<ProgramEnrollment> finished;
    for (const ProgramEnrollment &e : _enrollments) {
        if (e.archerId == archerId && e.finishedAt)
            finished.append(e);
    }
    // The filter above lets in only enrolments with a `finishedAt`, which the dereferences rely
    // on. Being stable, the sort keeps equal finishes in list order, latest start first.
    std::stable_sort(finished.begin(), finished.end(),
                     [](const ProgramEnrollment &a, const ProgramEnrollment &b) { return *a.finishedAt > *b.finishedAt; });
    return finished;
}

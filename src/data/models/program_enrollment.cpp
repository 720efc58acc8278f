/*
 * Converts a program enrolment between its database row and the struct, leaving the program as a
 * bare id that is not checked on reading.
 */
#include "data/models/program_enrollment.h"

#include "data/models/model_support.h"

ProgramEnrollment ProgramEnrollment::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    ProgramEnrollment e;
    e.id = r.optInteger(QStringLiteral("id"));
    e.archerId = r.integer(QStringLiteral("archer_id"));
    e.programId = r.text(QStringLiteral("program_id"));
    e.startedAt = readTime(r, QStringLiteral("started_at"));
    e.finishedAt = readOptTime(r, QStringLiteral("finished_at"));
    readSyncColumns(e, r);
    return e;
}

// The row carries no id. An enrolment without a finish time gets NULL in `finished_at`, which
// reads back as none.
SqlRow ProgramEnrollment::toRow(const Clock &clock) const
{
    SqlRow row;
    row.insert(QStringLiteral("archer_id"), archerId);
    row.insert(QStringLiteral("program_id"), programId);
    row.insert(QStringLiteral("started_at"), startedAt.toMSecsSinceEpoch());
    row.insert(QStringLiteral("finished_at"), sqlTime(finishedAt));
    writeSyncColumns(*this, row, clock);
    return row;
}

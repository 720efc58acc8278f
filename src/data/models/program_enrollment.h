#pragma once

#include "data/practice/practice_programs.h"
#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// An archer's enrolment in a built-in practice program (table `program_enrollments`).
struct ProgramEnrollment
{
    std::optional<qint64> id;
    qint64 archerId = 0;
    QString programId;
    QDateTime startedAt;
    std::optional<QDateTime> finishedAt;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    // The built-in program of `programId`, or none for an unknown id.
    std::optional<PracticeProgram> program() const { return practiceProgramById(programId); }

    static ProgramEnrollment fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
};

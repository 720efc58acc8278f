#pragma once

#include "data/models/program_enrollment.h"
#include "data/repository.h"

#include <QHash>
#include <QList>
#include <QSet>

// The archers' enrolments in practice programs (table `program_enrollments`) and
// the days they ticked off (table `program_day_completions`).
class ProgramRepository : public Repository
{
    Q_OBJECT
public:
    explicit ProgramRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    void load() override;

    // Live enrolments, latest start first.
    const QList<ProgramEnrollment> &enrollments() const { return _enrollments; }
    // Starts a program now; earlier enrolments of the archer stay as they are.
    ProgramEnrollment enroll(qint64 archerId, const QString &programId);
    void abandon(qint64 enrollmentId);
    // Ticks (or un-ticks) a day. The enrolment finishes when every day index of its
    // program is done.
    void setDayDone(const ProgramEnrollment &enrollment, int dayIndex, bool done);

    // The archer's unfinished enrolment with the latest start.
    std::optional<ProgramEnrollment> activeFor(qint64 archerId) const;
    // The archer's finished enrolments, latest finish first.
    QList<ProgramEnrollment> finishedFor(qint64 archerId) const;
    QSet<int> completedDaysFor(qint64 enrollmentId) const { return _completed.value(enrollmentId); }

private:
    QList<ProgramEnrollment> _enrollments;
    QHash<qint64, QSet<int>> _completed;
};

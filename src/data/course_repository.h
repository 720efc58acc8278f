#pragma once

#include "data/models/course.h"
#include "data/repository.h"

// The store of 3D courses and their targets (tables `courses`, `course_targets`).
// A course is saved together with its whole target list in one transaction.
class CourseRepository : public Repository
{
    Q_OBJECT
public:
    explicit CourseRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr)
        : Repository(db, clock, parent)
    {
        watch({QStringLiteral("courses"), QStringLiteral("course_targets")});
    }

    void load() override;

    // Every live course with its live targets by position, by name without regard to case.
    const QList<Course> &courses() const { return _courses; }
    std::optional<Course> byId(std::optional<qint64> id) const;

    // Inserts or updates the course and its targets: a target that keeps its id keeps
    // its row and uuid (moved to its new position), a target without one gets a new
    // row, and targets no longer in the list are soft-deleted. Returns the course as
    // reloaded (none when the course row does not exist).
    std::optional<Course> save(const Course &course);
    // Soft-deletes the course and its live targets with one stamp; returns the stamp.
    qint64 remove(qint64 courseId);
    // Brings back the course and exactly the targets deleted with it.
    void restore(qint64 courseId, qint64 stamp);

private:
    static std::vector<ChildLink> targetLinks();
    void saveTargets(qint64 courseId, const QList<CourseTarget> &targets);

    QList<Course> _courses;
};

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

    // Every live course with its live targets by position, by name without regard to case
    // (equal names by id).
    const QList<Course> &courses() const { return _courses; }
    std::optional<Course> byId(std::optional<qint64> id) const;

    // Inserts or updates the course and its targets: a target that keeps its id keeps
    // its row and uuid (moved to its new position), a target without one gets a new
    // row, and targets no longer in the list are soft-deleted. Returns the course as
    // reloaded (none when the course row does not exist).
    std::optional<Course> save(const Course &course);
    // An editor's changes onto the course as stored now: `opened` is the course as the
    // editor would have saved it when it opened, `edited` as it saves it now. The course's
    // columns take what the user changed (see RowEdit). The targets stay as stored unless
    // the user changed the list; then a target the user left as it was takes its stored
    // version (and stays gone when it went meanwhile), one the user changed or added is
    // the user's, and one added meanwhile stays, after the user's. Returns the course as
    // reloaded; throws StoreError::Kind::Deleted when it is no longer live.
    std::optional<Course> change(qint64 courseId, const Course &opened, const Course &edited);
    // Soft-deletes the course and its live targets with one stamp; returns the stamp.
    qint64 remove(qint64 courseId);
    // Brings back the course and exactly the targets deleted with it.
    void restore(qint64 courseId, qint64 stamp);

private:
    static std::vector<ChildLink> targetLinks();
    // Re-reads one course after its save and puts it in its place (what a full load
    // would give, without reading every course), then notifies once.
    void refresh(qint64 courseId);
    void saveTargets(qint64 courseId, const QList<CourseTarget> &targets);

    QList<Course> _courses;
};

/*
 * Keeps the live courses in memory in name order and writes changes to a course and its targets to
 * the two tables. Saving and changing both end in the same target writer inside a transaction,
 * then re-read that one course and put it back in its sorted place. Deleting and bringing back go
 * through the base class, which is told how targets hang on a course, and are followed by a full
 * load. The in-memory order must match the load's SQL order, because single courses are placed by
 * binary search.
 */
#include "data/course_repository.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString coursesTable = QStringLiteral("courses");
const QString targetsTable = QStringLiteral("course_targets");

// The order of the load's "name COLLATE NOCASE, id": ASCII letters without case, then
// the UTF-8 bytes as they are, equal names by id.
QByteArray sortKey(const QString &name)
{
    // Bytes of non-ASCII letters lie outside 'A' to 'Z' and pass unchanged, as under SQLite's
    // NOCASE: "Älg" keeps its capital while "Elk" becomes "elk".
    QByteArray key = name.toUtf8();
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

bool comesBefore(const Course &a, const Course &b)
{
    // "Alpine" with id 9 and "alpine" with id 4 share a key, so the ids decide and 4 comes first.
    const QByteArray x = sortKey(a.name), y = sortKey(b.name);
    return x != y ? x < y : a.id < b.id;
}

} // namespace

std::vector<Repository::ChildLink> CourseRepository::targetLinks()
{
    // Deleting and restoring must use the same link, or the targets would not follow their course
    // both ways.
    return {{targetsTable, QStringLiteral("course_id")}};
}

void CourseRepository::load()
{
    QList<Course> courses = readRows<Course>(
        coursesTable, QStringLiteral("SELECT * FROM courses WHERE deleted_at IS NULL ORDER BY name COLLATE NOCASE ASC, id ASC"),
        {}, &Course::fromRow);
    // Every live target of a live course in one query, by course and position.
    QHash<qint64, QList<CourseTarget>> targets;
    targets.reserve(courses.size());
    const SqlRows rows = _raw().rawQuery(QStringLiteral("SELECT t.* FROM course_targets t JOIN courses c ON c.id = t.course_id "
                                                        "WHERE t.deleted_at IS NULL AND c.deleted_at IS NULL "
                                                        "ORDER BY t.course_id, t.position ASC"));
    // A target that cannot be read is logged and left out, so one bad row does not stop the load.
    // Appending in query order keeps the targets sorted by position.
    for (const SqlRow &row : rows) {
        try {
            targets[RowReader(row).integer(QStringLiteral("course_id"))].append(CourseTarget::fromRow(row));
        } catch (const std::exception &error) {
            logUnreadableRow(targetsTable, row, error);
        }
    }
    for (Course &course : courses)
        course.targets = targets.take(*course.id);
    // Replaced after the reads, so an exception from them leaves the previous list in place.
    _courses = std::move(courses);
    notify();
}

std::optional<Course> CourseRepository::byId(std::optional<qint64> id) const
{
    // Without this test an empty id would compare equal to a course that has no id yet.
    if (!id)
        return std::nullopt;
    for (const Course &course : _courses) {
        if (course.id == id)
            return course;
    }
    return std::nullopt;
}

std::optional<Course> CourseRepository::save(const Course &course)
{
    // Set inside the transaction, since a new course gets its id from the insert, and the targets
    // and the re-read both need it.
    qint64 courseId = 0;
    transact([&] {
        if (course.id) {
            courseId = *course.id;
            updateMirrored(coursesTable, course.toRow(clock()), courseId);
        } else {
            courseId = insertMirrored(coursesTable, course.toRow(clock()), true);
        }
        saveTargets(courseId, course.targets);
    });
    refresh(courseId);
    return byId(courseId);
}

std::optional<Course> CourseRepository::change(qint64 courseId, const Course &opened, const Course &edited)
{
    transact([&] {
        updateEdited<Course>(coursesTable, courseId, RowEdit::between(opened, edited));
        QHash<qint64, CourseTarget> openedTargets;
        for (const CourseTarget &target : opened.targets)
            if (target.id)
                openedTargets.insert(*target.id, target);
        // Tells whether the user left a target's content alone. Being moved does not count as a
        // change: a target dragged from position 2 to 0 differs in "position" alone and still
        // takes its stored version below.
        const auto untouched = [&](const CourseTarget &target) {
            if (!target.id || !openedTargets.contains(*target.id))
                return false;
            const QStringList changed =
                RowEdit(openedTargets.value(*target.id).toRow(courseId), target.toRow(courseId)).changedColumns();
            return changed.isEmpty() || changed == QStringList{QStringLiteral("position")};
        };
        // Swapping two targets keeps the size and the contents but not the positions, so it counts
        // as a changed list.
        const bool listKept = edited.targets.size() == opened.targets.size()
                              && std::all_of(edited.targets.begin(), edited.targets.end(), [&](const CourseTarget &t) {
                                     return untouched(t) && openedTargets.value(*t.id).position == t.position;
                                 });
        // Leaves the lambda, not the method: the course's own columns are still written and the
        // course is re-read.
        if (listKept)
            return;
        QHash<qint64, CourseTarget> stored;
        QList<CourseTarget> addedMeanwhile;
        for (const SqlRow &row : _raw().rawQuery(QStringLiteral("SELECT * FROM course_targets WHERE course_id = ? AND "
                                                                "deleted_at IS NULL ORDER BY position ASC"),
                                                 {courseId})) {
            // Unlike in the load, an unreadable row ends the change with an exception. Skipping it
            // would leave it off the merged list, and saveTargets would soft-delete it.
            const CourseTarget target = CourseTarget::fromRow(row);
            stored.insert(*target.id, target);
            if (!openedTargets.contains(*target.id))
                addedMeanwhile.append(target);
        }
        QList<CourseTarget> targets;
        // Say A, B and C were opened, the user edits B and removes C, and meanwhile A is deleted
        // and D added. A is dropped, B is taken from the user, C is absent and so gets
        // soft-deleted, and D goes last: the result is B, D.
        for (const CourseTarget &target : edited.targets) {
            if (!untouched(target))
                targets.append(target);
            else if (stored.contains(*target.id))
                targets.append(stored.value(*target.id));
        }
        targets.append(addedMeanwhile);
        saveTargets(courseId, targets);
    });
    refresh(courseId);
    return byId(courseId);
}

void CourseRepository::refresh(qint64 courseId)
{
    const QList<Course> fresh = readRows<Course>(
        coursesTable, QStringLiteral("SELECT * FROM courses WHERE id = ? AND deleted_at IS NULL"), {courseId},
        &Course::fromRow);
    // Taken out first, so that a renamed course does not stay at its old place and a deleted one
    // disappears.
    _courses.removeIf([&](const Course &c) { return c.id == courseId; });
    if (!fresh.isEmpty()) {
        Course course = fresh.first();
        course.targets = readRows<CourseTarget>(
            targetsTable,
            QStringLiteral("SELECT * FROM course_targets WHERE course_id = ? AND deleted_at IS NULL ORDER BY position ASC"),
            {courseId}, &CourseTarget::fromRow);
        _courses.insert(std::lower_bound(_courses.begin(), _courses.end(), course, comesBefore), course);
    }
    notify();
}

void CourseRepository::saveTargets(qint64 courseId, const QList<CourseTarget> &targets)
{
    // The live targets of the course, with their stored stamps.
    QHash<qint64, qint64> live;
    // Read from the table rather than from the list in memory, which may be older than this
    // transaction.
    for (const SqlRow &row : _raw().rawQuery(
             QStringLiteral("SELECT id, updated_at FROM course_targets WHERE course_id = ? AND deleted_at IS NULL"),
             {courseId}))
        live.insert(row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("updated_at")).toLongLong());

    QSet<qint64> kept;
    // The index becomes the position, so positions run from 0 without gaps. For a list of id 7, no
    // id, id 7 again, the first updates row 7 at 0 and the other two become new rows at 1 and 2.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const CourseTarget target = targets[i].copyWith(int(i), clock());
        // A target keeps its row only once, and only a live row of this course. Its stamp
        // moves on only when a column changed: one left as it was keeps the stored one.
        if (target.id && live.contains(*target.id) && !kept.contains(*target.id)) {
            kept.insert(*target.id);
            SqlRow row = target.toRow(courseId, clock());
            row.insert(QStringLiteral("updated_at"), live.value(*target.id));
            updateMirrored(targetsTable, row, *target.id);
        } else {
            insertMirrored(targetsTable, target.toRow(courseId, clock()));
        }
    }

    const qint64 stamp = nowMs();
    // Live rows that the list no longer names are soft-deleted. Their updated_at has to grow even
    // when the clock is behind: a stored 1000 with the clock at 900 gives 1001. IFNULL is needed
    // because SQLite's MAX of two values is null when either is.
    for (const qint64 id : live.keys()) {
        if (!kept.contains(id))
            _raw().rawUpdate(QStringLiteral("UPDATE course_targets SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) WHERE id = ?"),
                             {stamp, stamp, id});
    }
}

qint64 CourseRepository::remove(qint64 courseId)
{
    const qint64 stamp = softDelete(coursesTable, courseId, targetLinks());
    load();
    return stamp;
}

void CourseRepository::restore(qint64 courseId, qint64 stamp)
{
    // The qualified name is required, as this class's own restore hides the base one.
    Repository::restore(coursesTable, courseId, stamp, targetLinks());
    load();
}

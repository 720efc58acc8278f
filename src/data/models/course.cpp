/*
 * Maps 3D courses and their targets between table rows and values, makes edited copies, and words
 * a target for display. A course and its targets are stored apart: Course::fromRow leaves the
 * target list empty and Course::toRow does not write it. Loading or saving a whole course
 * therefore takes a separate pass over the targets, and CourseTarget::toRow needs the course id
 * from the caller because a target does not hold it.
 */
#include "data/models/course.h"

#include "data/models/model_support.h"

#include <QStringList>

#include <cmath>

namespace {

// An empty stored text is treated like a missing one, so terrain and scoring system never come out
// of fromRow empty.
QString textOrDefault(const RowReader &r, const QString &column, const QString &fallback)
{
    const QString text = r.textOr(column);
    return text.isEmpty() ? fallback : text;
}

} // namespace

CourseTarget CourseTarget::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    CourseTarget t;
    readSyncColumns(t, r);
    t.id = r.optInteger(QStringLiteral("id"));
    t.position = int(r.integer(QStringLiteral("position")));
    t.label = r.text(QStringLiteral("label"));
    t.animal = r.text(QStringLiteral("animal"));
    t.targetCatalogId = r.optText(QStringLiteral("target_catalog_id"));
    t.yards = r.optReal(QStringLiteral("yards"));
    t.terrain = textOrDefault(r, QStringLiteral("terrain"), QStringLiteral("flat"));
    t.angleDeg = r.optReal(QStringLiteral("angle_deg"));
    t.facing = r.textOr(QStringLiteral("facing"));
    t.stake = r.textOr(QStringLiteral("stake"));
    t.photo = r.optText(QStringLiteral("photo"));
    t.notes = r.textOr(QStringLiteral("notes"));
    return t;
}

// courseId is what ties the row to its course, so the course needs its id before its targets can
// be written. The target's own id is left out.
SqlRow CourseTarget::toRow(qint64 courseId, const Clock &clock) const
{
    SqlRow row;
    row.insert(QStringLiteral("course_id"), courseId);
    row.insert(QStringLiteral("position"), position);
    row.insert(QStringLiteral("label"), label);
    row.insert(QStringLiteral("animal"), animal);
    row.insert(QStringLiteral("target_catalog_id"), sqlValue(targetCatalogId));
    row.insert(QStringLiteral("yards"), sqlValue(yards));
    row.insert(QStringLiteral("notes"), notes);
    row.insert(QStringLiteral("terrain"), terrain);
    row.insert(QStringLiteral("angle_deg"), sqlValue(angleDeg));
    row.insert(QStringLiteral("facing"), facing);
    row.insert(QStringLiteral("stake"), stake);
    row.insert(QStringLiteral("photo"), sqlValue(photo));
    writeSyncColumns(*this, row, clock);
    return row;
}

// Keeps id and uuid, so the copy still stands for the same target, only moved. Other targets are
// not renumbered; the caller has to keep positions distinct.
CourseTarget CourseTarget::copyWith(int newPosition, const Clock &clock) const
{
    CourseTarget copy = *this;
    copy.position = newPosition;
    copy.updatedAt = clock.now();
    copy.deletedAt.reset();
    return copy;
}

QString CourseTarget::title() const
{
    if (!label.isEmpty())
        return label;
    // Only the first letter is raised: "black bear" becomes "Black bear".
    if (!animal.isEmpty())
        return animal.left(1).toUpper() + animal.mid(1);
    // Positions count from 0 but people count from 1, so position 2 reads "Target 3".
    return QStringLiteral("Target %1").arg(position + 1);
}

// Parts without a value are skipped, so the line can be empty. Distance and angle are rounded to
// whole numbers: 32.6 yards uphill at 12.4 degrees reads "33 yd · uphill 12°".
QString CourseTarget::shotLine() const
{
    QStringList parts;
    if (yards)
        parts << QStringLiteral("%1 yd").arg(qRound64(*yards));
    // On flat ground an angle is not shown even if one is stored; on other terrain a missing angle
    // leaves just the terrain word.
    if (terrain != QLatin1String("flat")) {
        parts << (angleDeg ? QStringLiteral("%1 %2°").arg(terrain).arg(qRound64(*angleDeg)) : terrain);
    }
    if (!facing.isEmpty())
        parts << facing.toLower();
    if (!stake.isEmpty())
        parts << stake;
    return parts.join(QStringLiteral(" · "));
}

Course Course::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    Course c;
    readSyncColumns(c, r);
    c.id = r.optInteger(QStringLiteral("id"));
    c.name = r.text(QStringLiteral("name"));
    c.club = r.textOr(QStringLiteral("club"));
    c.location = r.textOr(QStringLiteral("location"));
    c.notes = r.textOr(QStringLiteral("notes"));
    c.scoringSystem = textOrDefault(r, QStringLiteral("scoring_system"), QStringLiteral("asa"));
    c.photo = r.optText(QStringLiteral("photo"));
    return c;
}

// The targets are not in this row, so a change to them is not saved by writing the course alone.
SqlRow Course::toRow(const Clock &clock) const
{
    SqlRow row;
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("club"), club);
    row.insert(QStringLiteral("location"), location);
    row.insert(QStringLiteral("notes"), notes);
    row.insert(QStringLiteral("scoring_system"), scoringSystem);
    row.insert(QStringLiteral("photo"), sqlValue(photo));
    writeSyncColumns(*this, row, clock);
    return row;
}

// A given target list replaces the old one as a whole, and its targets keep their own timestamps,
// since only the course is stamped here.
Course Course::copyWith(const CourseChanges &changes, const Clock &clock) const
{
    Course copy = *this;
    // A present but empty text counts as a change and blanks the field.
    const auto take = [](auto &field, const auto &change) {
        if (change)
            field = *change;
    };
    take(copy.name, changes.name);
    take(copy.club, changes.club);
    take(copy.location, changes.location);
    take(copy.notes, changes.notes);
    take(copy.scoringSystem, changes.scoringSystem);
    take(copy.targets, changes.targets);
    // Tested before the value, so a request to clear wins when both are given.
    if (changes.clearPhoto)
        copy.photo.reset();
    else if (changes.photo)
        copy.photo = changes.photo;
    // Marks the copy as edited now and live, even if this course was marked deleted.
    copy.updatedAt = clock.now();
    copy.deletedAt.reset();
    return copy;
}

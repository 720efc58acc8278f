/*
 * Turns reminder rows into values and back, marks a job as done and words its interval. Completing
 * a job edits nothing in place: copyWith returns a new value, which toRow can then turn into a
 * row.
 */
#include "data/models/maintenance_reminder.h"

#include "data/models/model_support.h"

MaintenanceReminder MaintenanceReminder::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    MaintenanceReminder m;
    m.id = r.integer(QStringLiteral("id"));
    m.title = r.text(QStringLiteral("title"));
    m.bowId = r.optInteger(QStringLiteral("bow_id"));
    m.intervalDays = int(r.integer(QStringLiteral("interval_days")));
    m.nextDate = readTime(r, QStringLiteral("next_date"));
    m.lastDone = readOptTime(r, QStringLiteral("last_done"));
    m.notes = r.textOr(QStringLiteral("notes"));
    m.category = r.textOr(QStringLiteral("category"));
    // Matches the default of the struct, so a reminder read from a row has a category even when
    // the column is empty.
    if (m.category.isEmpty())
        m.category = QStringLiteral("maintenance");
    readSyncColumns(m, r);
    return m;
}

SqlRow MaintenanceReminder::toRow(const Clock &clock) const
{
    SqlRow row{
        {QStringLiteral("title"), title},
        {QStringLiteral("bow_id"), sqlValue(bowId)},
        {QStringLiteral("interval_days"), intervalDays},
        {QStringLiteral("next_date"), nextDate.toMSecsSinceEpoch()},
        {QStringLiteral("last_done"), sqlTime(lastDone)},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("category"), category},
    };
    writeSyncColumns(*this, row, clock);
    return row;
}

// Id and uuid stay, so the copy stands for the same row. The next date is taken as given and not
// worked out from intervalDays.
MaintenanceReminder MaintenanceReminder::copyWith(const QDateTime &done, const QDateTime &next,
                                                  const Clock &clock) const
{
    MaintenanceReminder copy = *this;
    copy.lastDone = done;
    copy.nextDate = next;
    // toRow prefers a set updatedAt to its clock, so without this the old stamp would be written
    // again.
    copy.updatedAt = clock.now();
    // Completing a reminder that was marked deleted brings it back.
    copy.deletedAt.reset();
    return copy;
}

QString MaintenanceReminder::intervalText() const
{
    return intervalDays == 1 ? QStringLiteral("every day") : QStringLiteral("every ") + daysText(intervalDays);
}

QString MaintenanceReminder::daysText(int days)
{
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
}

/*
 * Converts an event mark to and from its row, storing the optional details as JSON text in a
 * single column.
 */
#include "data/models/event_mark.h"

#include "data/models/model_support.h"

#include <QJsonDocument>

EventMark EventMark::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    EventMark mark;
    mark.key = r.text(QStringLiteral("key"));
    // A null reminder_days falls back to 7, the same default as the struct's.
    mark.reminderDays = int(r.optInteger(QStringLiteral("reminder_days")).value_or(7));
    // Null and empty text both mean no details; without the second test, "" would be parsed as
    // JSON.
    if (!r.isNull(QStringLiteral("details_json")) && !r.textOr(QStringLiteral("details_json")).isEmpty())
        mark.details = EventDetails::fromJson(r.jsonObject(QStringLiteral("details_json")));
    mark.markedAt = readTime(r, QStringLiteral("marked_at"));
    const auto updated = r.optInteger(QStringLiteral("updated_at"));
    // Zero or a negative number counts as no update time, so updatedAt stays empty.
    if (updated && *updated > 0)
        mark.updatedAt = timeFromMs(*updated);
    mark.deletedAt = readOptTime(r, QStringLiteral("deleted_at"));
    return mark;
}

SqlRow EventMark::toRow(const Clock &clock) const
{
    SqlRow row;
    row.insert(QStringLiteral("key"), key);
    row.insert(QStringLiteral("reminder_days"), reminderDays);
    row.insert(QStringLiteral("details_json"), details ? QVariant(details->encode()) : QVariant());
    row.insert(QStringLiteral("marked_at"), markedAt.toMSecsSinceEpoch());
    row.insert(QStringLiteral("updated_at"), stampOrNow(updatedAt, clock));
    row.insert(QStringLiteral("deleted_at"), sqlTime(deletedAt));
    return row;
}

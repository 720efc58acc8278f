#include "data/models/archery_event.h"

#include "data/models/model_support.h"

ArcheryEvent ArcheryEvent::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    ArcheryEvent event;
    event.id = r.optInteger(QStringLiteral("id"));
    event.source = r.text(QStringLiteral("source"));
    event.series = r.textOr(QStringLiteral("series"));
    event.title = r.text(QStringLiteral("title"));
    event.startDate = readTime(r, QStringLiteral("start_date"));
    event.endDate = readOptTime(r, QStringLiteral("end_date"));
    event.location = r.textOr(QStringLiteral("location"));
    event.url = r.textOr(QStringLiteral("url"));
    const QString kind = r.textOr(QStringLiteral("kind"));
    event.kind = kind.isEmpty() ? QStringLiteral("tournament") : kind;
    return event;
}

SqlRow ArcheryEvent::toRow(const QDateTime &fetchedAt) const
{
    SqlRow row;
    if (id)
        row.insert(QStringLiteral("id"), *id);
    row.insert(QStringLiteral("source"), source);
    row.insert(QStringLiteral("series"), series);
    row.insert(QStringLiteral("title"), title);
    row.insert(QStringLiteral("start_date"), startDate.toMSecsSinceEpoch());
    row.insert(QStringLiteral("end_date"), sqlTime(endDate));
    row.insert(QStringLiteral("location"), location);
    row.insert(QStringLiteral("url"), url);
    row.insert(QStringLiteral("fetched_at"), fetchedAt.toMSecsSinceEpoch());
    row.insert(QStringLiteral("kind"), kind);
    return row;
}

QString ArcheryEvent::key() const
{
    const QDate day = startDate.date();
    return QStringLiteral("%1|%2|%3-%4-%5").arg(source, title).arg(day.year()).arg(day.month()).arg(day.day());
}

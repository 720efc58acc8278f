#include "data/models/archery_event.h"

#include "data/models/model_support.h"
#include "support/local_time_memo.h"

ArcheryEvent ArcheryEvent::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    ArcheryEvent event;
    event.id = r.optInteger(QStringLiteral("id"));
    event.source = r.text(QStringLiteral("source"));
    event.series = r.textOr(QStringLiteral("series"));
    event.title = r.text(QStringLiteral("title"));
    // Local times through the memo of a load, when one runs (see LocalTimeMemo).
    event.startDate = LocalTimeMemo::fromMs(r.integer(QStringLiteral("start_date")));
    if (const std::optional<qint64> end = r.optInteger(QStringLiteral("end_date")))
        event.endDate = LocalTimeMemo::fromMs(*end);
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
    row.insert(QStringLiteral("start_date"), LocalTimeMemo::toMs(startDate));
    row.insert(QStringLiteral("end_date"), endDate ? QVariant(LocalTimeMemo::toMs(*endDate)) : QVariant());
    row.insert(QStringLiteral("location"), location);
    row.insert(QStringLiteral("url"), url);
    row.insert(QStringLiteral("fetched_at"), LocalTimeMemo::toMs(fetchedAt));
    row.insert(QStringLiteral("kind"), kind);
    return row;
}

QString ArcheryEvent::key() const
{
    const QDate day = startDate.date();
    if (source.contains(QLatin1Char('%')) || title.contains(QLatin1Char('%')))
        // Marks stored under keys made this way must still be found.
        return QStringLiteral("%1|%2|%3-%4-%5").arg(source, title).arg(day.year()).arg(day.month()).arg(day.day());
    // The same text without the placeholder scans, in one buffer: keys are asked for
    // often (every event of a list, for its mark).
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    QString key;
    key.reserve(source.size() + title.size() + 12);
    key.append(source).append(QLatin1Char('|')).append(title).append(QLatin1Char('|'));
    key.append(QString::number(year)).append(QLatin1Char('-')).append(QString::number(month));
    key.append(QLatin1Char('-')).append(QString::number(dayOfMonth));
    return key;
}

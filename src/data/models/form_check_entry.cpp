#include "data/models/form_check_entry.h"

#include "data/models/model_support.h"

QJsonObject FormCheckMetric::toJson() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("score"), score},
            {QStringLiteral("measured"), measured},
            {QStringLiteral("note"), note}};
}

FormCheckMetric FormCheckMetric::fromJson(const QJsonObject &json)
{
    const QJsonValue name = json.value(QStringLiteral("name"));
    const QJsonValue score = json.value(QStringLiteral("score"));
    if (!name.isString() || !score.isDouble())
        throw RowReadError("column metrics_json: a metric without name or score");
    return {name.toString(), score.toDouble(), json.value(QStringLiteral("measured")).toString(),
            json.value(QStringLiteral("note")).toString()};
}

FormCheckEntry FormCheckEntry::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    FormCheckEntry e;
    readSyncColumns(e, r);
    e.id = r.optInteger(QStringLiteral("id"));
    e.archerId = r.integer(QStringLiteral("archer_id"));
    e.overall = r.real(QStringLiteral("overall"));
    if (r.isNull(QStringLiteral("metrics_json")))
        throw RowReadError("column metrics_json: missing value");
    for (const QJsonValue &metric : r.jsonArray(QStringLiteral("metrics_json"))) {
        if (!metric.isObject())
            throw RowReadError("column metrics_json: a metric is not an object");
        e.metrics.append(FormCheckMetric::fromJson(metric.toObject()));
    }
    e.recordedAt = readTime(r, QStringLiteral("recorded_at"));
    e.sourcePath = r.optText(QStringLiteral("source_path"));
    e.thumbnailPath = r.optText(QStringLiteral("thumbnail_path"));
    e.coachingNote = r.optText(QStringLiteral("coaching_note"));
    return e;
}

SqlRow FormCheckEntry::toRow(const Clock &clock) const
{
    QJsonArray metricList;
    for (const FormCheckMetric &metric : metrics)
        metricList.append(metric.toJson());
    SqlRow row;
    row.insert(QStringLiteral("archer_id"), archerId);
    row.insert(QStringLiteral("overall"), overall);
    row.insert(QStringLiteral("metrics_json"), sqlJson(metricList));
    row.insert(QStringLiteral("recorded_at"), recordedAt.toMSecsSinceEpoch());
    row.insert(QStringLiteral("source_path"), sqlValue(sourcePath));
    row.insert(QStringLiteral("thumbnail_path"), sqlValue(thumbnailPath));
    row.insert(QStringLiteral("coaching_note"), sqlValue(coachingNote));
    writeSyncColumns(*this, row, clock);
    return row;
}

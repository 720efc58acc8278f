/*
 * Turns one form metric into a JSON object and back, by way of the same four keys.
 */
#include "data/models/form_metric.h"

#include "data/row_reader.h"

QJsonObject FormMetric::toJson() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("score"), score},
            {QStringLiteral("measured"), measured},
            {QStringLiteral("note"), note}};
}

FormMetric FormMetric::fromJson(const QJsonObject &json)
{
    const QJsonValue name = json.value(QStringLiteral("name"));
    const QJsonValue score = json.value(QStringLiteral("score"));
    // Without this check a missing score would read as 0, which is a valid and very poor score.
    if (!name.isString() || !score.isDouble())
        throw RowReadError("column metrics_json: a metric without name or score");
    // Filled by position, in the order of the struct's fields.
    return {name.toString(), score.toDouble(), json.value(QStringLiteral("measured")).toString(),
            json.value(QStringLiteral("note")).toString()};
}

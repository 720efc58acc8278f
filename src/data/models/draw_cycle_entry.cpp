/*
 * Converts draw-cycle analyses to and from database rows, with the phases nested as JSON in one
 * column. Reading descends from the row to the phases_json array, then to each phase and its
 * metrics. Each level checks its own part and throws RowReadError, so one malformed phase fails
 * the whole entry instead of being skipped. Writing builds the same nesting from the inside out.
 */
#include "data/models/draw_cycle_entry.h"

#include "data/models/model_support.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject DrawPhaseResult::toJson() const
{
    QJsonArray list;
    for (const FormMetric &metric : metrics)
        list.append(metric.toJson());
    QJsonObject json{{QStringLiteral("phase"), phase},
                     {QStringLiteral("avgScore"), avgScore},
                     {QStringLiteral("weakestMetric"), weakestMetric},
                     {QStringLiteral("weakestScore"), weakestScore},
                     {QStringLiteral("metrics"), list}};
    if (imagePath)
        json.insert(QStringLiteral("imagePath"), *imagePath);
    return json;
}

DrawPhaseResult DrawPhaseResult::fromJson(const QJsonObject &json)
{
    const QJsonValue phase = json.value(QStringLiteral("phase"));
    const QJsonValue avg = json.value(QStringLiteral("avgScore"));
    const QJsonValue weakest = json.value(QStringLiteral("weakestScore"));
    if (!phase.isString() || !avg.isDouble() || !weakest.isDouble())
        throw RowReadError("column phases_json: a phase without phase, avgScore or weakestScore");
    DrawPhaseResult result;
    result.phase = phase.toString();
    result.avgScore = avg.toDouble();
    result.weakestMetric = json.value(QStringLiteral("weakestMetric")).toString();
    result.weakestScore = weakest.toDouble();
    // A missing "metrics" becomes an empty array, so the loop does not run. An element that is not
    // an object becomes an empty object and fails the check below.
    for (const QJsonValue &metric : json.value(QStringLiteral("metrics")).toArray()) {
        const QJsonObject object = metric.toObject();
        // Stricter than FormMetric::fromJson, which would accept a missing "measured" or "note" as
        // "".
        if (!object.value(QStringLiteral("measured")).isString() || !object.value(QStringLiteral("note")).isString())
            throw RowReadError("column phases_json: a metric without measured or note");
        result.metrics.append(FormMetric::fromJson(object));
    }
    if (json.value(QStringLiteral("imagePath")).isString())
        result.imagePath = json.value(QStringLiteral("imagePath")).toString();
    return result;
}

std::optional<DrawPhaseResult> DrawCycleEntry::weakestPhase() const
{
    std::optional<DrawPhaseResult> weakest;
    for (const DrawPhaseResult &phase : phases) {
        // The strict comparison keeps the earlier phase on a tie: averages of 70, 55 and 55 give
        // the second phase.
        if (!weakest || phase.avgScore < weakest->avgScore)
            weakest = phase;
    }
    return weakest;
}

DrawCycleEntry DrawCycleEntry::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    DrawCycleEntry e;
    e.id = r.optInteger(QStringLiteral("id"));
    e.archerId = r.integer(QStringLiteral("archer_id"));
    e.recordedAt = readTime(r, QStringLiteral("recorded_at"));
    e.overall = r.real(QStringLiteral("overall"));
    // Tested separately so that a null column is an error, while a stored empty array is valid and
    // gives an entry without phases.
    if (r.isNull(QStringLiteral("phases_json")))
        throw RowReadError("column phases_json: missing value");
    for (const QJsonValue &phase : r.jsonArray(QStringLiteral("phases_json"))) {
        if (!phase.isObject())
            throw RowReadError("column phases_json: a phase is not an object");
        e.phases.append(DrawPhaseResult::fromJson(phase.toObject()));
    }
    e.sourcePath = r.optText(QStringLiteral("source_path"));
    e.coachingNote = r.optText(QStringLiteral("coaching_note"));
    e.thumbnailPath = r.optText(QStringLiteral("thumbnail_path"));
    // Null simply means no grip metric. A missing "measured" or "note" is accepted here, unlike in
    // the metrics inside a phase.
    if (!r.isNull(QStringLiteral("grip_metric_json")))
        e.gripMetric = FormMetric::fromJson(r.jsonObject(QStringLiteral("grip_metric_json")));
    readSyncColumns(e, r);
    return e;
}

SqlRow DrawCycleEntry::toRow(const Clock &clock) const
{
    QJsonArray list;
    for (const DrawPhaseResult &phase : phases)
        list.append(phase.toJson());
    SqlRow row;
    row.insert(QStringLiteral("archer_id"), archerId);
    row.insert(QStringLiteral("recorded_at"), recordedAt.toMSecsSinceEpoch());
    row.insert(QStringLiteral("overall"), overall);
    row.insert(QStringLiteral("phases_json"), sqlJson(list));
    row.insert(QStringLiteral("source_path"), sqlValue(sourcePath));
    row.insert(QStringLiteral("coaching_note"), sqlValue(coachingNote));
    row.insert(QStringLiteral("thumbnail_path"), sqlValue(thumbnailPath));
    // An absent grip metric is written as a null value, which fromRow reads back as absent.
    row.insert(QStringLiteral("grip_metric_json"), gripMetric ? sqlJson(gripMetric->toJson()) : QVariant());
    writeSyncColumns(*this, row, clock);
    return row;
}

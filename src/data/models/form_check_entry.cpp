/*
 * Converts a form check to and from its database row. The metrics travel as one JSON array, each
 * element handled by FormMetric, while the sync columns are left to shared helpers. A malformed
 * metric throws and fails the whole entry, so a caller never gets a partly filled list.
 */
#include "data/models/form_check_entry.h"

#include "data/models/model_support.h"

FormCheckEntry FormCheckEntry::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    FormCheckEntry e;
    readSyncColumns(e, r);
    e.id = r.optInteger(QStringLiteral("id"));
    e.archerId = r.integer(QStringLiteral("archer_id"));
    e.overall = r.real(QStringLiteral("overall"));
    // A null column is an error, but an empty array is accepted and gives an entry without
    // metrics.
    if (r.isNull(QStringLiteral("metrics_json")))
        throw RowReadError("column metrics_json: missing value");
    for (const QJsonValue &metric : r.jsonArray(QStringLiteral("metrics_json"))) {
        // Without this test toObject would give an empty object, and the error would then complain
        // of a missing name or score.
        if (!metric.isObject())
            throw RowReadError("column metrics_json: a metric is not an object");
        e.metrics.append(FormMetric::fromJson(metric.toObject()));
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
    for (const FormMetric &metric : metrics)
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

/*
 * Reads gyroscope recordings from database rows, including the list of samples stored as JSON
 * text. Reading is strict: one malformed sample throws RowReadError and the whole recording is
 * rejected. Samples keep the order they have in the array.
 */
#include "data/models/shot_tracker_entry.h"

#include "data/models/model_support.h"

#include <cmath>

namespace {

// A missing key gives an undefined value, which fails the same test as a string such as "1.5".
double number(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isDouble())
        throw RowReadError(std::string("column samples_json: a sample without ") + key);
    return v.toDouble();
}

} // namespace

GyroSample GyroSample::fromJson(const QJsonObject &json)
{
    // Truncation goes toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    return {qint64(std::trunc(number(json, "t"))), number(json, "x"), number(json, "y"), number(json, "z")};
}

QJsonObject GyroSample::toJson() const
{
    return {{QStringLiteral("t"), t}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("z"), z}};
}

ShotTrackerEntry ShotTrackerEntry::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    ShotTrackerEntry e;
    readSyncColumns(e, r);
    e.id = r.integer(QStringLiteral("id"));
    e.archerId = r.integer(QStringLiteral("archer_id"));
    e.recordedAt = readTime(r, QStringLiteral("recorded_at"));
    e.durationMs = r.integer(QStringLiteral("duration_ms"));
    // NULL is an error of its own, whereas an empty array is accepted and gives a recording
    // without samples.
    if (r.isNull(QStringLiteral("samples_json")))
        throw RowReadError("column samples_json: missing value");
    for (const QJsonValue &sample : r.jsonArray(QStringLiteral("samples_json"))) {
        if (!sample.isObject())
            throw RowReadError("column samples_json: a sample is not an object");
        e.samples.append(GyroSample::fromJson(sample.toObject()));
    }
    e.rmsDps = r.real(QStringLiteral("rms_dps"));
    e.peakDps = r.real(QStringLiteral("peak_dps"));
    e.score = r.real(QStringLiteral("score"));
    return e;
}

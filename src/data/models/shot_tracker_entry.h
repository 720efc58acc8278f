#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

// One gyroscope reading: sample time and rotation rates about the three axes.
struct GyroSample
{
    qint64 t = 0;
    double x = 0;
    double y = 0;
    double z = 0;

    // All four keys are required numbers; a fractional "t" is truncated.
    static GyroSample fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const GyroSample &) const = default;
};

// A gyroscope recording of shot steadiness (arrives through sync; never written here).
struct ShotTrackerEntry
{
    qint64 id = 0;
    qint64 archerId = 0;
    QDateTime recordedAt;
    qint64 durationMs = 0;
    QList<GyroSample> samples;
    double rmsDps = 0;
    double peakDps = 0;
    double score = 0;

    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static ShotTrackerEntry fromRow(const SqlRow &row);
};

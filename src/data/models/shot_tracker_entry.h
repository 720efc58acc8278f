#pragma once

#include "data/models/row_columns.h"

#include <QList>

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
struct ShotTrackerEntry : MirroredRow
{
    qint64 id = 0;
    qint64 archerId = 0;
    QDateTime recordedAt;
    qint64 durationMs = 0;
    QList<GyroSample> samples;
    double rmsDps = 0;
    double peakDps = 0;
    double score = 0;

    static ShotTrackerEntry fromRow(const SqlRow &row);
};

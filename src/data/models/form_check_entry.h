#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

// One scored aspect of a form check.
struct FormCheckMetric
{
    QString name;
    double score = 0;
    QString measured; // what was measured, shown as is
    QString note;

    QJsonObject toJson() const;
    // "name" and "score" are required; a missing "measured" or "note" reads as "".
    static FormCheckMetric fromJson(const QJsonObject &json);
    bool operator==(const FormCheckMetric &) const = default;
};

// A scored form check from a photo, with the coaching note added later.
struct FormCheckEntry
{
    std::optional<qint64> id;
    qint64 archerId = 0;
    double overall = 0;
    QList<FormCheckMetric> metrics;
    QDateTime recordedAt;
    std::optional<QString> sourcePath;
    std::optional<QString> thumbnailPath;
    std::optional<QString> coachingNote;

    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static FormCheckEntry fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
};

#pragma once

#include "data/models/form_result.h"
#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The scores of one phase of a draw-cycle analysis.
struct DrawPhaseResult
{
    QString phase;
    double avgScore = 0.0;
    QString weakestMetric;
    double weakestScore = 0.0;
    QList<FormMetric> metrics;
    std::optional<QString> imagePath;

    QJsonObject toJson() const;
    // "phase", "avgScore" and "weakestScore" are required; a missing "weakestMetric"
    // reads as "" and missing "metrics" as none. Throws RowReadError.
    static DrawPhaseResult fromJson(const QJsonObject &json);
    bool operator==(const DrawPhaseResult &) const = default;
};

// One draw-cycle analysis of a video.
struct DrawCycleEntry
{
    std::optional<qint64> id;
    qint64 archerId = 0;
    QDateTime recordedAt;
    double overall = 0.0;
    QList<DrawPhaseResult> phases;
    std::optional<QString> sourcePath;
    std::optional<QString> coachingNote;
    std::optional<QString> thumbnailPath;
    std::optional<FormMetric> gripMetric;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    // The phase with the lowest average score (the first of equal ones); none without phases.
    std::optional<DrawPhaseResult> weakestPhase() const;

    static DrawCycleEntry fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
};

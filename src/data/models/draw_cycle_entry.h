#pragma once

#include "data/models/form_result.h"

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
};

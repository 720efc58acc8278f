/*
 * Carries one scored form check between its database row and the code that uses it.
 */
#pragma once

#include "data/models/form_metric.h"
#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

// A scored form check from a photo, with the coaching note added later.
struct FormCheckEntry
{
    // Empty when the row has no id; toRow does not add it itself.
    std::optional<qint64> id;
    qint64 archerId = 0;
    double overall = 0;
    QList<FormMetric> metrics;
    QDateTime recordedAt;
    std::optional<QString> sourcePath;
    std::optional<QString> thumbnailPath;
    std::optional<QString> coachingNote;

    // fromRow and toRow leave these three to readSyncColumns and writeSyncColumns.
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static FormCheckEntry fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
};

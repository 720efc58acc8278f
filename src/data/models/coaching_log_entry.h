#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

// One AI coaching exchange or note. Kinds: "chat", "note", "form_check", "draw_cycle".
struct CoachingLogEntry
{
    std::optional<qint64> id;
    std::optional<qint64> archerId; // none when no archer was active
    QString kind;
    QString promptSummary;
    QString response;
    QDateTime createdAt;

    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static CoachingLogEntry fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
};

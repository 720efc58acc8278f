#pragma once

#include "data/models/row_columns.h"

// One AI coaching exchange or note. Kinds: "chat", "note", "form_check", "draw_cycle".
struct CoachingLogEntry : MirroredRow
{
    std::optional<qint64> id;
    std::optional<qint64> archerId; // none when no archer was active
    QString kind;
    QString promptSummary;
    QString response;
    QDateTime createdAt;

    static CoachingLogEntry fromRow(const SqlRow &row);
    SqlRow toRow() const;
};

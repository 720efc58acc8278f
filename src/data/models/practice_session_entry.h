#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One logged practice session (table `practice_sessions`): a timer session, a
// guided drill or a mental-game exercise.
struct PracticeSessionEntry
{
    std::optional<qint64> id;
    qint64 archerId = 0;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    QString formatLabel;
    int clockSeconds = 0;
    int arrowsPerEnd = 0;
    int totalArrows = 0;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static PracticeSessionEntry fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    // The same session with a new end and arrow count where given; the stamps are
    // emptied, so the next write stamps now and revives the row.
    PracticeSessionEntry copyWith(std::optional<QDateTime> endedAt = std::nullopt,
                                  std::optional<int> totalArrows = std::nullopt) const;
};

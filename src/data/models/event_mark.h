#pragma once

#include "data/models/event_details.h"
#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>

#include <optional>

// The archer's mark on a calendar event (table `event_marks`, mirrored by `key`).
struct EventMark
{
    QString key;
    int reminderDays = 7;
    std::optional<EventDetails> details;
    QDateTime markedAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static EventMark fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;

    bool operator==(const EventMark &) const = default;
};

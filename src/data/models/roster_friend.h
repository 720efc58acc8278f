/*
 * Declares a shooting partner as a plain value that is read from and written to a database row.
 */
#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A shooting partner of an archer (table `roster_friends`).
struct RosterFriend
{
    std::optional<qint64> id;
    qint64 archerId = 0;
    QString name;
    std::optional<QString> photo; // file path
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static RosterFriend fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;

    // Compares the id and sync stamps too, so the same friend with a newer `updatedAt` is unequal.
    bool operator==(const RosterFriend &) const = default;
};

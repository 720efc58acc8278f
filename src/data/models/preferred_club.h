#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A club of the hosted directory that an archer marked as a favourite
// (table `preferred_clubs`).
struct PreferredClub
{
    std::optional<qint64> id;
    qint64 archerId = 0;
    QString clubId;
    QDateTime createdAt;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static PreferredClub fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;

    bool operator==(const PreferredClub &) const = default;
};

#pragma once

#include "data/models/distance_unit.h"
#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

// A confirmed sight mark of a bow at one distance.
struct SightMarkEntry
{
    std::optional<qint64> id;
    qint64 bowId = 0;
    double distance = 0;
    DistanceUnit unit = DistanceUnit::yards;
    double markValue = 0;
    QString notes;
    QDateTime loggedAt;

    // A unit other than "yards" or "meters" makes the row unreadable.
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static SightMarkEntry fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
};

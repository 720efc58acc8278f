#pragma once

#include "data/models/distance_unit.h"
#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One mark of a tape: the sight setting at a distance in the tape's unit.
struct SightMark
{
    double distance = 0;
    double mark = 0;

    // {"d": distance, "m": mark}; both must be numbers.
    static SightMark fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool operator==(const SightMark &) const = default;
};

// A saved sight tape of a bow (table `sight_tapes`).
struct SightTape
{
    std::optional<qint64> id;
    qint64 bowId = 0;
    std::optional<qint64> arrowId;
    QString name;
    double densityAltitudeFt = 0;
    double arrowSpeedFps = 0;
    double dragCoefficient = 0;
    DistanceUnit unit = DistanceUnit::yards;
    QList<SightMark> marks;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static SightTape fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;

    bool operator==(const SightTape &) const = default;
};

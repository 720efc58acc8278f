#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

// One arrow of a plotted group: where it hit, in face-radius units (x right, y up,
// the centre at 0,0), and its points on that face.
struct PlottedHit
{
    QPointF hit;
    int points = 0;

    bool operator==(const PlottedHit &) const = default;
};

// A group of arrows plotted on a drawn face or marked on a photo (table
// `photo_group_sessions`).
struct PhotoGroupSession
{
    std::optional<qint64> id;
    qint64 archerId = 0;
    QString formatId;
    QList<PlottedHit> hits;
    QDateTime recordedAt;
    QString notes;
    std::optional<qint64> practiceSessionId;
    // Shooting distance in yards (3D faces); kept in every hit of `hits_json`.
    std::optional<double> distanceYd;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static PhotoGroupSession fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
};

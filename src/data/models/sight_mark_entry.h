#pragma once

#include "data/models/distance_unit.h"
#include "data/models/row_columns.h"

// A confirmed sight mark of a bow at one distance.
struct SightMarkEntry : MirroredRow
{
    std::optional<qint64> id;
    qint64 bowId = 0;
    double distance = 0;
    DistanceUnit unit = DistanceUnit::yards;
    double markValue = 0;
    QString notes;
    QDateTime loggedAt;

    // A unit other than "yards" or "meters" makes the row unreadable.
    static SightMarkEntry fromRow(const SqlRow &row);
    SqlRow toRow() const;
};

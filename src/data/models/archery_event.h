#pragma once

#include "data/sql_connection.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One calendar entry fetched from an event source (table `events`).
struct ArcheryEvent
{
    std::optional<qint64> id;
    QString source;
    QString series;
    QString title;
    QDateTime startDate;
    std::optional<QDateTime> endDate;
    QString location;
    QString url;
    QString kind = QStringLiteral("tournament"); // or "expo"

    static ArcheryEvent fromRow(const SqlRow &row);
    // The row as stored by a refresh that started at `fetchedAt`.
    SqlRow toRow(const QDateTime &fetchedAt) const;

    // Source, title and the local start date joined by "|": "asa|Open|2025-3-7".
    QString key() const;
    // The local date of the last day (the start's when there is no end).
    QDate lastDay() const { return (endDate ? *endDate : startDate).date(); }

    bool operator==(const ArcheryEvent &) const = default;
};

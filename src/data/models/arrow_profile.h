#pragma once

#include "data/sql_connection.h"
#include "support/arrow_weight_parts.h"
#include "support/clock.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// The named changes of ArrowProfile::copyWith; an absent value keeps the field.
struct ArrowProfileChanges
{
    std::optional<qint64> id{};
    std::optional<double> totalWeightGrains{};
    std::optional<double> lengthIn{};
    std::optional<double> gpi{};
    std::optional<double> pointGrains{};
    std::optional<double> insertGrains{};
    std::optional<double> collarGrains{};
    std::optional<double> nockGrains{};
    std::optional<double> vaneGrains{};
    std::optional<int> vaneCount{};
    std::optional<double> wrapGrains{};
};

// One arrow set-up (table `arrows`).
struct ArrowProfile
{
    std::optional<qint64> id;
    QString name;
    double totalWeightGrains = 0;
    double diameterIn = 0;
    double lengthIn = 0;
    QString brand;
    QString model;
    std::optional<int> spine;
    std::optional<double> gpi;
    std::optional<double> pointGrains;
    std::optional<QString> catalogId;
    std::optional<double> insertGrains;
    std::optional<double> collarGrains;
    std::optional<double> nockGrains;
    std::optional<double> vaneGrains;
    std::optional<int> vaneCount;
    std::optional<double> wrapGrains;
    QMap<QString, QString> components; // "vaneStyle", "helicalDegrees", ...
    std::optional<qint64> archerId; // owner; set by the store at insert, never by toRow
    double costUsd = 0;
    std::optional<QDateTime> purchasedAt;
    QString retailer;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static ArrowProfile fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    ArrowProfile copyWith(const ArrowProfileChanges &changes, const Clock &clock = Clock::system()) const;
    QString displayName() const;
    // "straight", "offset" or "helical"; nothing for any other value.
    std::optional<QString> vaneStyle() const;
    // 1, 2 or 3 for a helical fletching; nothing otherwise.
    std::optional<int> helicalDegrees() const;

    // The component weights, blank where none is stored.
    ArrowWeightParts weightParts() const;
    // Shaft, point and component weights as stored, blank where nothing is, and the
    // finished weight where it was weighed rather than worked out.
    ArrowParts parts() const;
    // The finished weight the stored parts work out to, in whole grains as it is
    // stored; nothing without grains per inch and length.
    std::optional<double> workedOutWeight() const;
    // Whether the stored finished weight is the one worked out from the stored parts,
    // rather than one the user weighed and typed.
    bool weightIsWorkedOut() const;
    // Estimated finished arrow weight in grains.
    static double estimateWeight(double gpi, double lengthIn, double pointGrains, const ArrowWeightParts &parts = {});

    bool operator==(const ArrowProfile &) const = default;
};

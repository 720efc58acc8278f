#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One piece of an archer's gear (table `gear`).
struct GearItem
{
    std::optional<qint64> id;
    qint64 archerId = 0;
    std::optional<qint64> bowId;
    QString category; // the category's display name
    QString brand;
    QString model;
    QString notes;
    double weightOz = 0;
    double costUsd = 0;
    std::optional<QDateTime> purchasedAt;
    QString retailer;
    std::optional<QString> icon;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static GearItem fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    // Brand and model, the non-empty ones joined with a space.
    QString label() const;
    static bool isStabilizer(const QString &category);

    bool operator==(const GearItem &) const = default;
};

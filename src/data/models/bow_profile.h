/*
 * Holds a bow as a plain value, together with the set of edits that can be applied to it. A bow is
 * read with fromRow, edited with copyWith, which returns a new value and leaves the original
 * alone, and written with toRow. The last two use the system clock unless the caller passes
 * another.
 */
#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The named changes of BowProfile::copyWith; a clear flag wins over a value.
struct BowProfileChanges
{
    std::optional<qint64> id;
    std::optional<double> drawLengthIn;
    std::optional<double> sightRadiusIn;
    std::optional<double> peepHeightIn;
    std::optional<double> arrowSpeedFps;
    std::optional<double> axleToAxleIn;
    std::optional<double> braceHeightIn;
    // A present but empty list is a change that removes the string colours; only an absent one
    // keeps them.
    std::optional<QList<qint64>> stringColors;
    std::optional<QString> finish;
    std::optional<QString> limbFinish;
    std::optional<qint64> servingColor;
    std::optional<qint64> cableColor;
    std::optional<qint64> servingColorTop;
    std::optional<qint64> servingColorBottom;
    std::optional<QString> photo;
    // An absent value already means "keep", so emptying an optional field needs a flag of its own.
    bool clearFinish = false;
    bool clearLimbFinish = false;
    bool clearServing = false;
    bool clearCable = false;
    bool clearServingTop = false;
    bool clearServingBottom = false;
    bool clearPhoto = false;
};

// One bow (table `bows`). Colours are 32-bit ARGB values.
struct BowProfile
{
    std::optional<qint64> id;
    QString name;
    QString make;
    QString model;
    double drawWeightLbs = 0;
    double drawLengthIn = 0;
    double sightRadiusIn = 0;
    double peepHeightIn = 0;
    double arrowSpeedFps = 0;
    std::optional<double> clickValueIn;
    // 0 here and in braceHeightIn also stands for a column without a value.
    double axleToAxleIn = 0;
    double braceHeightIn = 0;
    std::optional<QString> catalogId;
    std::optional<QString> finish;
    std::optional<QString> limbFinish;
    QList<qint64> stringColors;
    // Stored as text, while the other single colours are integer columns.
    std::optional<qint64> servingColor;
    std::optional<qint64> cableColor;
    std::optional<qint64> limbColor;
    std::optional<qint64> servingColorTop;
    std::optional<qint64> servingColorBottom;
    std::optional<QString> photo;
    std::optional<qint64> archerId; // owner; set by the store at insert, never by toRow
    double costUsd = 0;
    std::optional<QDateTime> purchasedAt;
    QString retailer;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static BowProfile fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    BowProfile copyWith(const BowProfileChanges &changes, const Clock &clock = Clock::system()) const;
    QString displayName() const;

    // Compares the timestamps too, so a copy made without changes can still differ from its source
    // in updatedAt.
    bool operator==(const BowProfile &) const = default;
};

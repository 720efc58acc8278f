#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The named changes of ArcherProfile::copyWith; a clear flag wins over a value.
struct ArcherProfileChanges
{
    std::optional<qint64> id{};
    std::optional<qint64> activeBowId{};
    std::optional<qint64> activeArrowId{};
    bool clearActiveBow = false;
    bool clearActiveArrow = false;
    std::optional<QString> name{};
    std::optional<QString> avatar{};
    std::optional<QDateTime> birthDate{};
    bool clearBirthDate = false;
    std::optional<QString> sex{};
    std::optional<QString> email{};
    std::optional<QString> location{};
    std::optional<QString> style{};
    std::optional<QString> goals{};
    std::optional<int> eventRadiusMiles{};
    std::optional<QString> experience{};
    std::optional<bool> rightHanded{};
};

// One archer profile (table `archers`).
struct ArcherProfile
{
    std::optional<qint64> id;
    QString name;
    QString avatar = QStringLiteral("preset:0"); // "preset:" + number or "file:" + path
    std::optional<QDateTime> birthDate;
    QString sex;
    QString email;
    QString location;
    QString style;
    QString goals;
    std::optional<qint64> activeBowId;
    std::optional<qint64> activeArrowId;
    int eventRadiusMiles = 250;
    QString experience = QStringLiteral("beginner");
    bool rightHanded = true;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static ArcherProfile fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    // A changed copy stamped now.
    ArcherProfile copyWith(const ArcherProfileChanges &changes, const Clock &clock = Clock::system()) const;
    // Whole years since `birthDate` on today's local date.
    std::optional<int> age(const Clock &clock = Clock::system()) const;

    bool operator==(const ArcherProfile &) const = default;
};

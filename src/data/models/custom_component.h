#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// An arrow component the user typed in (local table `custom_components`, not
// mirrored). Pickers name it "custom_" + its id.
struct CustomComponent
{
    std::optional<qint64> id;
    qint64 archerId = 0;
    QString category;
    QString brand;
    QString model;
    double grains = 0;
    std::optional<QDateTime> createdAt;

    static CustomComponent fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    CustomComponent copyWith(qint64 newId) const;

    bool operator==(const CustomComponent &) const = default;
};

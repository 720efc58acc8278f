#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A recurring maintenance or practice job with its due date (table `reminders`).
struct MaintenanceReminder
{
    std::optional<qint64> id;
    QString title;
    std::optional<qint64> bowId;
    int intervalDays = 0;
    QDateTime nextDate;
    std::optional<QDateTime> lastDone;
    QString notes;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    QString category = QStringLiteral("maintenance"); // or "practice"

    static MaintenanceReminder fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    // The copy done at `lastDone` and next due at `nextDate`, stamped now.
    MaintenanceReminder copyWith(const QDateTime &lastDone, const QDateTime &nextDate,
                                 const Clock &clock = Clock::system()) const;

    // "every day" for a daily job, else "every 7 days".
    QString intervalText() const;
    // "1 day" or "7 days".
    static QString daysText(int days);

    bool operator==(const MaintenanceReminder &) const = default;
};

#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The date and time patterns screens name by their skeletons.
enum class DateSkeleton {
    MMMd,   // Mar 5
    MMMEd,  // Thu, Mar 5
    MMM,    // Mar
    yMMMd,  // Mar 5, 2026
    yMMMEd, // Thu, Mar 5, 2026
    yMMMM,  // March 2026
    jm,     // 3:07 PM
};

QString formatSkeleton(const QDate &date, DateSkeleton skeleton, const QLocale &locale = QLocale());
QString formatSkeleton(const QDateTime &time, DateSkeleton skeleton, const QLocale &locale = QLocale());

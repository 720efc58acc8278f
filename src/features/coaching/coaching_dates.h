#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates and times of the coaching screens in the program's locale.
QString monthDay(const QDateTime &time);      // "Dec 13"
QString monthDay(const QDate &date);
QString yearMonthDay(const QDateTime &time);  // "Dec 13, 2026"
QString yearMonthDay(const QDate &date);
QString weekdayDate(const QDate &date);       // "Sun, Dec 13, 2026"
QString dateAndTime(const QDateTime &time);   // "Dec 13, 2026 7:05 PM"

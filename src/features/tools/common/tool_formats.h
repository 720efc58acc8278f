#pragma once

#include <QDateTime>
#include <QString>

// The display formats of the tool pages: US English, whatever the system locale.
namespace toolfmt {
// "Mar 5"
QString monthDay(const QDateTime &time);
// "Mar 5, 2026"
QString date(const QDateTime &time);
// "3:04 PM"
QString time(const QDateTime &time);
// "Mar 5, 2026 3:04 PM"
QString dateTime(const QDateTime &time);
// "#,##0": "1,234", "-5"
QString whole(long long value);
} // namespace toolfmt

#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

class Clock;
class SqlConnection;

// The process-wide place for failures the user is not bothered with: a ring of
// the last 20 lines of this process (diagnostics for feedback) and the
// `error_reports` table that remembers which failures went out as bug reports.
class ErrorLog
{
public:
    static constexpr int ringSize = 20;
    static constexpr int keptReports = 500;

    static ErrorLog &instance();

    // Adds "<context>: <error>" to the ring. Never fails, never touches the database.
    static void record(const QString &context, const QString &error);
    static void record(const QString &context, const std::exception &error);

    void _add(const QString &text);
    QString snapshot() const;
    QStringList lines() const { return QStringList(_ring.begin(), _ring.end()); }
    void clear() { _ring.clear(); }

    // Stores a report row and keeps the newest 500; nothing without a database or on error.
    std::optional<qint64> persist(const QString &context, const QString &error);
    bool recentlyEmailed(const QString &context);
    void markEmailed(qint64 id);

    // Start-up hands over the database once it is open; tests may hand a clock.
    void setDatabase(SqlConnection *db) { _db = db; }
    void setClock(const Clock *clock);

private:
    ErrorLog();

    std::deque<QString> _ring;
    SqlConnection *_db = nullptr;
    const Clock *_clock;
};

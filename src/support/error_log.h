#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

class Clock;

// Where the error log keeps its reports: the database's `error_reports` table, which
// start-up hands over once the database is open. Each call may throw.
class ErrorReportStore
{
public:
    virtual ~ErrorReportStore() = default;
    // Stores a report and keeps the newest `kept`; its id.
    virtual qint64 add(const QString &context, const QString &message, qint64 occurredAtMs, int kept) = 0;
    // Whether a report of `context` made after `sinceMs` went out.
    virtual bool emailedSince(const QString &context, qint64 sinceMs) const = 0;
    virtual void markEmailed(qint64 id) = 0;
};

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

    // Adds "Uncaught error: <error>", a line break and the current stack to the ring.
    static void recordUncaught(const QString &error);

    // Removes e-mail addresses, bearer tokens and API keys from a text. Every text
    // that enters the ring or the report table passes through it.
    static QString scrub(const QString &text);

    void _add(const QString &text);
    QString snapshot() const;
    QStringList lines() const;
    void clear();

    // Stores a report row and keeps the newest 500; nothing without a database or on error.
    std::optional<qint64> persist(const QString &context, const QString &error);
    bool recentlyEmailed(const QString &context);
    void markEmailed(qint64 id);

    // Start-up hands over the report table once the database is open; tests may hand a clock.
    void setReportStore(ErrorReportStore *reports) { _reports = reports; }
    void setClock(const Clock *clock);

private:
    ErrorLog();

    // Qt may report a message from a worker thread: the ring takes a lock.
    mutable std::mutex _ringLock;
    std::deque<QString> _ring;
    ErrorReportStore *_reports = nullptr;
    const Clock *_clock;
};

// Routes uncaught errors into the ring: the Qt message handler (critical and fatal
// messages) and std::terminate. Keeps and chains to the handlers installed before.
// Called once by start-up.
void installErrorLogHooks();

// Runs `deliver` (an event delivery) and logs an exception escaping it as an
// uncaught error instead of letting it unwind through the event loop. The
// application's `notify` goes through it; returns false after an exception.
bool deliverLoggingErrors(const std::function<bool()> &deliver);

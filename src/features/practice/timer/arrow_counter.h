#pragma once

#include "data/models/practice_session_entry.h"

#include <deque>
#include <functional>
#include <optional>

class Clock;
class PracticeSessionRepository;

// The running practice session of the shot clock page: the arrows counted, the one
// stored row they go to, the groups stored for it and 50 steps of undo. Every count
// changes the figures at once and then the row. Without an active archer it counts
// in memory only and writes no row.
class ArrowCounter
{
public:
    static constexpr int maxSessionCount = 9999;
    static constexpr int maxTotal = 999999;
    static constexpr int maxUndo = 50;

    // What a new row is made of, read when the row is first needed.
    struct SessionFormat
    {
        QString label;
        int clockSeconds = 0;
        int arrowsPerEnd = 0;
    };

    ArrowCounter(PracticeSessionRepository &sessions, std::function<std::optional<qint64>()> activeArcher,
                 std::function<SessionFormat()> format, const Clock &clock);

    int sessionCount() const { return _sessionCount; }
    const std::optional<PracticeSessionEntry> &entry() const { return _entry; }
    int groupsLogged() const { return _groupsLogged; }
    std::optional<int> lastEnd() const { return _lastEnd; }
    bool canUndo() const { return !_undo.empty(); }
    std::size_t undoSteps() const { return _undo.size(); }

    // The session's row, stored now when there is none; none without an archer.
    std::optional<PracticeSessionEntry> ensureEntry();
    void count(int delta, std::optional<int> setLastEnd = std::nullopt, std::optional<int> restoreLastEnd = std::nullopt);
    // Counts one end of `arrows`; the marking cap becomes it.
    void logEnd(int arrows);
    void undoLast();
    void groupStored() { ++_groupsLogged; }
    // Closes the session (see `close`) and starts counting afresh; the message to show.
    QString newSession();
    // The page is left: the row keeps an end time when it holds arrows or groups, else it goes.
    void close();

    QString placementStatus() const;

private:
    struct UndoStep
    {
        std::optional<int> lastEnd;
        int session = 0;
        int total = 0;
        bool touchedLastEnd = false;
    };

    PracticeSessionRepository &_sessions;
    std::function<std::optional<qint64>()> _activeArcher;
    std::function<SessionFormat()> _format;
    const Clock &_clock;
    int _sessionCount = 0;
    std::optional<PracticeSessionEntry> _entry;
    int _groupsLogged = 0;
    std::optional<int> _lastEnd;
    std::deque<UndoStep> _undo;
};

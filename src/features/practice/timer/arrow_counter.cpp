/*
 * Keeps two figures in step: the session count in memory and the arrow total of one stored row. A
 * count changes the memory figure, gets or creates the row, records an undo step and then saves
 * the row. Undo reverses the recorded step, and closing either stamps the row with an end time or
 * removes it if nothing was logged.
 */
#include "features/practice/timer/arrow_counter.h"

#include "data/practice/practice_session_repository.h"
#include "support/clock.h"

#include <algorithm>

ArrowCounter::ArrowCounter(PracticeSessionRepository &sessions, std::function<std::optional<qint64>()> activeArcher,
                           std::function<SessionFormat()> format, const Clock &clock)
    : _sessions(sessions), _activeArcher(std::move(activeArcher)), _format(std::move(format)), _clock(clock)
{
}

std::optional<PracticeSessionEntry> ArrowCounter::ensureEntry()
{
    if (_entry)
        return _entry;
    // No archer, no row: the foreign key would refuse one, and the counts stay on the page.
    const std::optional<qint64> archer = _activeArcher();
    if (!archer)
        return std::nullopt;
    const SessionFormat format = _format();
    PracticeSessionEntry entry;
    entry.archerId = *archer;
    entry.startedAt = _clock.now();
    entry.formatLabel = format.label;
    entry.clockSeconds = format.clockSeconds;
    entry.arrowsPerEnd = format.arrowsPerEnd;
    entry.totalArrows = 0;
    _entry = _sessions.add(entry);
    return _entry;
}

void ArrowCounter::count(int delta, std::optional<int> setLastEnd, std::optional<int> restoreLastEnd)
{
    const int before = _sessionCount;
    _sessionCount = std::clamp(_sessionCount + delta, 0, maxSessionCount);
    if (setLastEnd)
        _lastEnd = setLastEnd;
    // Asked for after the session count has changed, so arrows still count without an archer. A
    // row created later starts at 0 and doesn't take up those earlier arrows.
    const std::optional<PracticeSessionEntry> entry = ensureEntry();
    const int total = entry ? entry->totalArrows : 0;
    const int changed = std::clamp(total + delta, 0, maxTotal);
    // The step holds the changes left after clamping, not `delta`. Adding 6 at 9998 stops at 9999
    // and records 1, so undo returns to 9998. Without a row the total's change is 0.
    _undo.push_back({restoreLastEnd, _sessionCount - before, entry ? changed - total : 0, setLastEnd.has_value()});
    if (_undo.size() > std::size_t(maxUndo))
        _undo.pop_front();
    if (entry) {
        _entry = entry->copyWith(std::nullopt, changed);
        _sessions.update(*_entry);
    }
}

void ArrowCounter::logEnd(int arrows)
{
    // The old `_lastEnd` is handed over before `count` replaces it, so undo can bring it back.
    count(arrows, arrows, _lastEnd);
}

void ArrowCounter::undoLast()
{
    if (_undo.empty())
        return;
    const UndoStep step = _undo.back();
    _undo.pop_back();
    _sessionCount = std::clamp(_sessionCount - step.session, 0, maxSessionCount);
    // The flag separates a step that left the last end alone from one whose earlier value was
    // empty.
    if (step.touchedLastEnd)
        _lastEnd = step.lastEnd;
    if (_entry) {
        _entry = _entry->copyWith(std::nullopt, std::clamp(_entry->totalArrows - step.total, 0, maxTotal));
        _sessions.update(*_entry);
    }
}

void ArrowCounter::close()
{
    if (!_entry)
        return;
    // Groups alone are enough to keep a row, even with no arrows.
    if (_entry->totalArrows != 0 || _groupsLogged != 0)
        _sessions.update(_entry->copyWith(_clock.now()));
    else if (_entry->id)
        _sessions.remove(*_entry->id);
}

QString ArrowCounter::newSession()
{
    const int before = _sessionCount;
    // Must run before the resets, since it reads `_entry` and `_groupsLogged`.
    close();
    _entry.reset();
    _sessionCount = 0;
    _groupsLogged = 0;
    _lastEnd.reset();
    _undo.clear();
    if (before < 1)
        return QStringLiteral("Started a new session.");
    return QStringLiteral("Started a new session. The %1 arrows before it stay in History and in today's total.").arg(before);
}

QString ArrowCounter::placementStatus() const
{
    if (_groupsLogged > 0)
        return QStringLiteral("%1 group%2 logged this session.").arg(_groupsLogged).arg(_groupsLogged == 1 ? "" : "s");
    if (_lastEnd)
        return QStringLiteral("Marking will be capped to the %1 arrows you logged for your last end.").arg(*_lastEnd);
    return QStringLiteral("Optional: give this session real shot placement, not just an arrow count -- photograph the "
                          "target and mark hits, or tap them straight onto a drawn face.");
}

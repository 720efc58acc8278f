#pragma once

#include <QDateTime>

#include <optional>

// The hosted refinement's failure count and back-off, held once for the running
// program so that reopening the chronograph does not start trying again.
class ChronoAiGuard
{
public:
    static constexpr int backoffSeconds = 600;

    int failures() const { return _failures; }
    const std::optional<QDateTime> &backoffUntil() const { return _backoffUntil; }
    bool allows(const QDateTime &now) const { return !_backoffUntil || *_backoffUntil <= now; }

    // A call came back.
    void succeeded() { _failures = 0; }
    // From the second failure in a row on, each failure moves the back-off to now + 600 s.
    void failed(const QDateTime &now)
    {
        ++_failures;
        if (_failures >= 2)
            _backoffUntil = now.addSecs(backoffSeconds);
    }

private:
    int _failures = 0;
    std::optional<QDateTime> _backoffUntil;
};

/*
 * Runs the countdown for one end against a fixed deadline. A preset or custom length fills the
 * remaining seconds, starting sets the deadline, and each tick works out the time left from the
 * time passed in. Late or uneven ticks therefore don't add up to drift, and the state and status
 * text follow from the remaining seconds and the running flag.
 */
#include "features/practice/timer/shot_clock.h"

#include <algorithm>
#include <cmath>

const QList<ShotClockPreset> &shotClockPresets()
{
    static const QList<ShotClockPreset> presets{
        {QStringLiteral("vegas"), QStringLiteral("Vegas 3-spot \u00b7 3 arrows"), 120, 3},
        {QStringLiteral("wa18"), QStringLiteral("WA 18 m \u00b7 3 arrows"), 120, 3},
        {QStringLiteral("wa70"), QStringLiteral("WA 70 m \u00b7 6 arrows"), 240, 6},
        {QStringLiteral("nfaa5"), QStringLiteral("NFAA 5-spot \u00b7 5 arrows"), 240, 5},
        {QStringLiteral("field"), QStringLiteral("NFAA field \u00b7 4 arrows"), 180, 4},
        {std::nullopt, QStringLiteral("Custom"), 90, 3},
    };
    return presets;
}

QString clockText(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ShotClock::State ShotClock::state() const
{
    // Exactly 30 seconds left already counts as finishing.
    if (_running)
        return _remaining > 30 ? State::shooting : State::finishing;
    return _remaining > 0 ? State::ready : State::timeUp;
}

QString ShotClock::statusText() const
{
    switch (state()) {
    case State::shooting: return QStringLiteral("Shooting");
    case State::finishing: return QStringLiteral("30 seconds -- finish the end");
    case State::ready: return QStringLiteral("Ready \u00b7 %1 arrows").arg(preset().arrowsPerEnd);
    case State::timeUp: return QStringLiteral("Time -- stop shooting");
    }
    return {};
}

bool ShotClock::selectPreset(int index)
{
    // The length can't change during a running end, which would leave the deadline out of step
    // with it.
    if (_running || index < 0 || index >= shotClockPresets().size())
        return false;
    _presetIndex = index;
    _endSeconds = _remaining = shotClockPresets()[index].seconds;
    return true;
}

bool ShotClock::setCustomSeconds(double seconds)
{
    if (_running || _presetIndex != customPreset)
        return false;
    _endSeconds = _remaining = int(std::lround(std::clamp(seconds, double(customMinSeconds), double(customMaxSeconds))));
    return true;
}

void ShotClock::start(const QDateTime &now)
{
    // Refills the full time, so starting after a stop begins the end again instead of resuming it.
    _remaining = _endSeconds;
    _running = true;
    _deadline = now.addSecs(_endSeconds);
}

void ShotClock::stop()
{
    _running = false;
}

ShotClock::Tick ShotClock::tick(const QDateTime &now)
{
    Tick result;
    if (!_running)
        return result;
    const qint64 leftMs = now.msecsTo(_deadline);
    // Rounding up shows 30 while 29.4 seconds are left and reaches 0 only at the deadline. The
    // clamp covers late ticks and a clock set back.
    const int c = std::clamp(int(std::ceil(double(leftMs) / 1000.0)), 0, _endSeconds);
    const int b = _remaining;
    if (c == b)
        return result;
    result.changed = true;
    _remaining = c;
    // Tests for crossing the mark, not landing on it, so a jump from 32 to 29 still gives the
    // impulse, once.
    result.lightImpulse = (b > 30 && c <= 30) || (b > 10 && c <= 10);
    if (c == 0) {
        _running = false;
        result.endReached = true;
    }
    return result;
}

/*
 * Turns a stream of tilt readings into zeroed values for display. Loading or changing the position
 * fetches that position's stored zero and opens a new stream; readings are kept raw, and the zero
 * is subtracted only when a value is asked for. Each subscription also starts a timer that reports
 * the sensor unavailable if no reading is held when it runs out. Views follow along through the
 * changed signal.
 */
#include "features/tools/level/level_tool.h"

#include "data/app_database.h"
#include "features/form/video/video_tool.h"
#include "support/timer_scheduler.h"

#include <algorithm>
#include <cmath>

namespace {

// Missing text, text that does not parse and non-finite values such as "nan" all become 0, which
// means no zero offset.
double storedNumber(const std::optional<QString> &text)
{
    bool ok = false;
    const double value = text ? text->toDouble(&ok) : 0.0;
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

LevelTool::LevelTool(AppDatabase &db, TimerScheduler &timers, OpenStream open, QObject *parent)
    : QObject(parent), _db(db), _timers(timers), _open(std::move(open))
{
    if (!_open)
        _open = [](LevelOrientation orientation) { return DeviceSensors::instance().level(orientation); };
}

// The timer callbacks capture this, so those still pending must be cancelled here. An id of 0
// marks one that has already run.
LevelTool::~LevelTool()
{
    for (const quint64 id : _watchdogs)
        if (id)
            _timers.cancel(id);
}

QString LevelTool::orientationName(LevelOrientation orientation)
{
    return orientation == LevelOrientation::upright ? QStringLiteral("upright") : QStringLiteral("flat");
}

// Gives keys such as "level.zeroRoll.flat". It uses the current orientation, so that must be set
// before a zero is read or stored.
QString LevelTool::key(const char *axis) const
{
    return QStringLiteral("level.") + QLatin1String(axis) + QLatin1Char('.') + orientationName(_orientation);
}

void LevelTool::load()
{
    // Anything but "upright", a missing setting included, means flat.
    _orientation = _db.getSetting(QStringLiteral("level.orientation")) == QStringLiteral("upright")
                       ? LevelOrientation::upright
                       : LevelOrientation::flat;
    loadZero();
    subscribe();
}

void LevelTool::loadZero()
{
    _zeroRoll = storedNumber(_db.getSetting(key("zeroRoll")));
    _zeroPitch = storedNumber(_db.getSetting(key("zeroPitch")));
    emit changed();
}

void LevelTool::subscribe()
{
    // The old stream is released before the next one is opened, so two never feed the same fields.
    _subscription.reset();
    try {
        _subscription = _open(_orientation);
        if (_subscription) {
            connect(_subscription.get(), &LevelStream::reading, this, [this](const LevelReading &level) {
                // While held, readings are dropped rather than queued, so the display resumes with
                // the next one after release.
                if (_hold)
                    return;
                _roll = level.roll;
                _pitch = level.pitch;
                emit changed();
            });
            connect(_subscription.get(), &LevelStream::error, this, [this] {
                _unavailable = true;
                emit changed();
            });
        } else {
            _unavailable = true;
        }
    } catch (...) {
        _unavailable = true;
    }
    // Every watchdog runs out on its own; each only gives up when no reading has come.
    const qsizetype index = _watchdogs.size();
    // The callback finds its slot by index, so entries are set to 0 and never removed; removal
    // would shift the later ones.
    _watchdogs << _timers.schedule(watchdogMs, [this, index] {
        _watchdogs[index] = 0;
        if (!_roll) {
            _unavailable = true;
            emit changed();
        }
    });
}

std::optional<double> LevelTool::roll() const
{
    return _roll ? std::optional<double>(*_roll - _zeroRoll) : std::nullopt;
}

std::optional<double> LevelTool::pitch() const
{
    return _pitch ? std::optional<double>(*_pitch - _zeroPitch) : std::nullopt;
}

void LevelTool::zero()
{
    // Stores the raw tilt, not the shown one, so zeroing twice replaces the offset instead of
    // adding to it. Zeroed at raw 2.5, a later raw 3.0 shows 0.5.
    if (!_roll || !_pitch)
        return;
    _zeroRoll = *_roll;
    _zeroPitch = *_pitch;
    emit changed();
    _db.setSetting(key("zeroRoll"), shortestNumber(_zeroRoll));
    _db.setSetting(key("zeroPitch"), shortestNumber(_zeroPitch));
    emit message(QStringLiteral("Zeroed. The level now reads 0 where it is, for the ") + orientationName(_orientation)
                     + QStringLiteral(" position. Tap Clear zero to undo."),
                 0);
}

void LevelTool::clearZero()
{
    _zeroRoll = _zeroPitch = 0;
    emit changed();
    _db.setSetting(key("zeroRoll"), QStringLiteral("0"));
    _db.setSetting(key("zeroPitch"), QStringLiteral("0"));
    emit message(QStringLiteral("Zero cleared. The level reads the raw tilt again."), 4000);
}

void LevelTool::toggleHold()
{
    _hold = !_hold;
    emit changed();
}

void LevelTool::setOrientation(LevelOrientation orientation)
{
    if (orientation == _orientation)
        return;
    _orientation = orientation;
    // Old readings belong to the other position; clearing them keeps the new zero from being
    // applied to them and lets the new watchdog notice a silent stream.
    _roll.reset();
    _pitch.reset();
    _unavailable = false;
    emit changed();
    _db.setSetting(QStringLiteral("level.orientation"), orientationName(orientation));
    loadZero();
    subscribe();
}

void LevelTool::tryAgain()
{
    _unavailable = false;
    emit changed();
    subscribe();
}

QString LevelTool::degrees(double value)
{
    return QString::number(value, 'f', 1) + QChar(0x00B0);
}

// A roll of 5 gives 0.5; from 10 on the bubble stays at the edge.
double LevelTool::bubbleX(double roll)
{
    return std::clamp(roll / bubbleRange, -1.0, 1.0);
}

double LevelTool::bubbleY(double pitch)
{
    // The sign is flipped so that positive pitch moves the bubble towards negative y: 5 gives
    // -0.5.
    return std::clamp(-pitch / bubbleRange, -1.0, 1.0);
}

double LevelTool::barPosition(double value)
{
    return std::clamp(value / barRange, -1.0, 1.0);
}

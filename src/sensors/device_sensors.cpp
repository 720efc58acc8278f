/*
 * Turns accelerometer and barometer streams into tilt angles and one averaged pressure.
 * LevelStream passes accelerometer readings through levelFrom as they arrive, while pressureHpa
 * starts a PressureRead that gathers readings, answers through the callback and deletes itself.
 * Streams and timing come through two pointers that fall back to objects the instance owns.
 */
#include "sensors/device_sensors.h"

#include "ballistics/atmosphere.h"

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

double degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

// One barometer read: collects readings until it has enough, the stream ends,
// fails, or the time runs out; then answers once and deletes itself.
class PressureRead : public QObject
{
public:
    PressureRead(std::unique_ptr<SensorStream> stream, TimerScheduler &scheduler,
                 std::function<void(std::optional<double>)> done)
        : _stream(std::move(stream)), _scheduler(scheduler), _done(std::move(done))
    {
        // An empty reading is skipped and does not count towards the five; the fifth counted one
        // answers at once.
        connect(_stream.get(), &SensorStream::reading, this, [this](const QList<double> &values) {
            if (!values.isEmpty())
                _readings.push_back(values.first());
            if (int(_readings.size()) >= DeviceSensors::pressureSamples)
                answer(mean());
        });
        connect(_stream.get(), &SensorStream::finished, this, [this] { answer(mean()); });
        connect(_stream.get(), &SensorStream::error, this, [this] { answer(std::nullopt); });
        // Running out of time gives nothing even when some readings came: three readings and then
        // silence answer nullopt, while three readings and then the end of the stream answer their
        // mean.
        _timeout = _scheduler.schedule(DeviceSensors::pressureTimeoutMs, [this] { answer(std::nullopt); });
    }

private:
    std::optional<double> mean() const
    {
        // A stream that ends before its first reading would otherwise divide 0 by 0.
        if (_readings.empty())
            return std::nullopt;
        return std::accumulate(_readings.begin(), _readings.end(), 0.0) / double(_readings.size());
    }

    void answer(std::optional<double> pressure)
    {
        // Several endings can follow one another, such as a fifth reading and then the end of the
        // stream; the first one wins.
        if (_answered)
            return;
        _answered = true;
        _scheduler.cancel(_timeout);
        _stream->disconnect(this);
        _done(pressure);
        // Deletion waits for the event loop because this may run inside a signal of `_stream`,
        // which this object owns and would destroy while it is still emitting.
        deleteLater();
    }

    std::unique_ptr<SensorStream> _stream;
    TimerScheduler &_scheduler;
    std::function<void(std::optional<double>)> _done;
    std::vector<double> _readings;
    TimerScheduler::Id _timeout = 0;
    bool _answered = false;
};

} // namespace

LevelStream::LevelStream(std::unique_ptr<SensorStream> accelerometer, LevelOrientation orientation, QObject *parent)
    : QObject(parent), _accelerometer(std::move(accelerometer))
{
    if (!_accelerometer)
        return;
    connect(_accelerometer.get(), &SensorStream::reading, this, [this, orientation](const QList<double> &v) {
        // A reading with fewer than three axes is dropped without a signal.
        if (v.size() >= 3)
            emit reading(DeviceSensors::levelFrom(v[0], v[1], v[2], orientation));
    });
    connect(_accelerometer.get(), &SensorStream::error, this, &LevelStream::error);
}

// The owned objects are declared before the raw pointers, so they exist by the time their
// addresses are taken here.
DeviceSensors::DeviceSensors()
    : _ownSource(std::make_unique<NoSensorSource>()), _ownScheduler(std::make_unique<QtTimerScheduler>()),
      _source(_ownSource.get()), _scheduler(_ownScheduler.get())
{
}

DeviceSensors &DeviceSensors::instance()
{
    static DeviceSensors sensors;
    return sensors;
}

void DeviceSensors::setSource(SensorSource *source)
{
    _source = source ? source : _ownSource.get();
}

void DeviceSensors::setScheduler(TimerScheduler *scheduler)
{
    _scheduler = scheduler ? scheduler : _ownScheduler.get();
}

LevelReading DeviceSensors::levelFrom(double x, double y, double z, LevelOrientation orientation)
{
    LevelReading level;
    // Only the ratio of the axes matters, not their unit. The root is never negative, so angles
    // stay within -90 to 90: x = 5, y = 0, z = 5 gives a roll of 45.
    level.roll = degrees(std::atan2(x, std::sqrt(y * y + z * z)));
    // The pitch axis is the one near zero in the chosen pose: with x = 0, y = 9.8, z = 0, upright
    // gives 0 and flat gives 90.
    level.pitch = orientation == LevelOrientation::flat ? degrees(std::atan2(y, std::sqrt(x * x + z * z)))
                                                        : degrees(std::atan2(z, std::sqrt(x * x + y * y)));
    return level;
}

std::unique_ptr<LevelStream> DeviceSensors::level(LevelOrientation orientation)
{
    return std::make_unique<LevelStream>(_source->accelerometer(), orientation);
}

void DeviceSensors::pressureHpa(std::function<void(std::optional<double>)> done)
{
    std::unique_ptr<SensorStream> barometer = _source->barometer();
    if (!barometer) {
        // Handed to the scheduler instead of called here, to keep the rule that `done` runs later.
        _scheduler->schedule(0, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // Nobody keeps the pointer, as the read deletes itself. It holds a reference to the current
    // scheduler, which must outlive it even if setScheduler switches to another.
    new PressureRead(std::move(barometer), *_scheduler, std::move(done));
}

double DeviceSensors::densityAltitudeFt(double stationPressureHpa, double temperatureC)
{
    return Atmosphere::densityAltitudeFtFromStation(std::nullopt, stationPressureHpa, temperatureC);
}

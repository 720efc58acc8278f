#pragma once

#include "platform/sensor_stream.h"
#include "support/timer_scheduler.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

enum class LevelOrientation { flat, upright };

struct LevelReading
{
    double pitch = 0; // degrees
    double roll = 0;  // degrees
};

// Level readings from an accelerometer stream, one per accelerometer reading, for
// as long as the owner keeps it. Without an accelerometer it stays silent.
class LevelStream : public QObject
{
    Q_OBJECT
public:
    LevelStream(std::unique_ptr<SensorStream> accelerometer, LevelOrientation orientation, QObject *parent = nullptr);

signals:
    void reading(const LevelReading &level);
    void error(const QString &message);

private:
    std::unique_ptr<SensorStream> _accelerometer;
};

// The one place that reads the device's motion and pressure sensors and turns
// them into angles, pressures and density altitudes. A process-wide instance.
class DeviceSensors
{
public:
    static constexpr int pressureSamples = 5;
    static constexpr int pressureTimeoutMs = 3000;

    static DeviceSensors &instance();

    std::unique_ptr<LevelStream> level(LevelOrientation orientation = LevelOrientation::flat);
    // The mean of the barometer's first 5 readings within 3 s (or of the readings
    // before the stream ended), else nothing. `done` is called once, later.
    void pressureHpa(std::function<void(std::optional<double>)> done);
    static double densityAltitudeFt(double stationPressureHpa, double temperatureC);

    static LevelReading levelFrom(double x, double y, double z, LevelOrientation orientation);

    // Tests hand in their own source and scheduler; nullptr restores the defaults.
    void setSource(SensorSource *source);
    void setScheduler(TimerScheduler *scheduler);

private:
    DeviceSensors();

    std::unique_ptr<SensorSource> _ownSource;
    std::unique_ptr<TimerScheduler> _ownScheduler;
    SensorSource *_source;
    TimerScheduler *_scheduler;
};

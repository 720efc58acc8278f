#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// One event stream of a device sensor: accelerometer readings (x, y, z in m/s²
// along the device's axes) or barometer readings (one pressure in hPa). The
// platform layer (or a test) drives it through the public calls.
class SensorStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void deliver(const QList<double> &values) { emit reading(values); }
    void fail(const QString &message) { emit error(message); }
    void finish() { emit finished(); }

signals:
    void reading(const QList<double> &values);
    void error(const QString &message);
    void finished();
};

// Opens the device's sensor streams; nullptr where the device has no such sensor.
class SensorSource
{
public:
    virtual ~SensorSource() = default;
    virtual std::unique_ptr<SensorStream> accelerometer() = 0;
    virtual std::unique_ptr<SensorStream> barometer() = 0;
};

// A desktop computer: no motion or pressure sensors.
class NoSensorSource final : public SensorSource
{
public:
    std::unique_ptr<SensorStream> accelerometer() override { return nullptr; }
    std::unique_ptr<SensorStream> barometer() override { return nullptr; }
};

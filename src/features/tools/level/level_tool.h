#pragma once

#include "sensors/device_sensors.h"

#include <QObject>
#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class TimerScheduler;

// The bubble level over the device's tilt: raw readings, a stored zero per phone
// position, hold, and a watchdog that gives up on a silent sensor after 6 s.
class LevelTool : public QObject
{
    Q_OBJECT
public:
    static constexpr int watchdogMs = 6000;
    static constexpr double levelBelow = 0.3;
    static constexpr double bubbleRange = 10;
    static constexpr double barRange = 15;

    using OpenStream = std::function<std::unique_ptr<LevelStream>(LevelOrientation)>;

    // `open` starts a tilt stream (the device sensors when empty); it may throw.
    LevelTool(AppDatabase &db, TimerScheduler &timers, OpenStream open = {}, QObject *parent = nullptr);
    ~LevelTool() override;

    // Reads the stored position and its zero, then listens.
    void load();

    LevelOrientation orientation() const { return _orientation; }
    std::optional<double> rawRoll() const { return _roll; }
    std::optional<double> rawPitch() const { return _pitch; }
    double zeroRoll() const { return _zeroRoll; }
    double zeroPitch() const { return _zeroPitch; }
    // Shown values: raw minus zero; none before the first reading.
    std::optional<double> roll() const;
    std::optional<double> pitch() const;
    bool unavailable() const { return _unavailable; }
    bool held() const { return _hold; }
    bool hasZero() const { return _zeroRoll != 0 || _zeroPitch != 0; }

    // Makes the current reading read 0 for this position (nothing without a reading).
    void zero();
    void clearZero();
    void toggleHold();
    void setOrientation(LevelOrientation orientation);
    void tryAgain();

    static QString orientationName(LevelOrientation orientation);
    static bool isLevel(double value) { return std::abs(value) < levelBelow; }
    // One decimal and a degree sign: "-0.0°".
    static QString degrees(double value);
    // Where the bubble sits in its square, -1..1 on each axis (positive pitch up).
    static double bubbleX(double roll);
    static double bubbleY(double pitch);
    // Where a bar's dot sits along it, -1..1.
    static double barPosition(double value);

signals:
    void changed();
    // A message to show; 0 ms: the usual length.
    void message(const QString &text, int ms);

private:
    void loadZero();
    void subscribe();
    QString key(const char *axis) const;

    AppDatabase &_db;
    TimerScheduler &_timers;
    OpenStream _open;
    std::unique_ptr<LevelStream> _subscription;
    QList<quint64> _watchdogs;
    std::optional<double> _roll;
    std::optional<double> _pitch;
    double _zeroRoll = 0;
    double _zeroPitch = 0;
    bool _unavailable = false;
    bool _hold = false;
    LevelOrientation _orientation = LevelOrientation::flat;
};

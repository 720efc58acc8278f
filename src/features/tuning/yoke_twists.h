#pragma once

#include <QDateTime>
#include <QString>

#include <cmath>
#include <optional>

class AppDatabase;
class Clock;

// What has been turned on each leg of a bow's top and bottom yokes since the last
// baseline, kept in the settings under "yoke.<bow id>.<item>" and written on every
// change. Counts are in twists (a half twist is 0.5); positive means added.
class YokeTwists
{
public:
    enum class Cam { top, bottom };
    enum class Leg { left, right };

    static constexpr double limit = 6.0;

    YokeTwists(AppDatabase &db, qint64 bowId, const Clock &clock);

    // Reads every key; missing or unreadable values give the defaults.
    void load();

    bool tracks(Cam cam) const { return cam == Cam::top ? _hasTop : _hasBottom; }
    bool mirror() const { return _mirror; }
    std::optional<QDateTime> resetAt() const { return _resetAt; }
    double count(Cam cam, Leg leg) const;
    // Right minus left.
    double net(Cam cam) const { return count(cam, Leg::right) - count(cam, Leg::left); }
    bool overLimit(Cam cam) const;

    // One half twist (±0.5) on a leg; with mirror on the other leg gets the opposite.
    void step(Cam cam, Leg leg, double delta);
    void setTracks(Cam cam, bool on);
    void setMirror(bool on);
    // Zeroes both legs of the cam and stamps the shared baseline.
    void resetCam(Cam cam);

    QString key(const QString &item) const;
    static QString item(Cam cam, Leg leg);
    // "+1.0", "-0.5", "0.0".
    static QString countText(double value);
    // "Net (right - left): -2.0 -- pulling the cam toward the left leg".
    static QString netText(double net);
    static bool isOver(double value) { return std::abs(value) > limit; }

private:
    void saveLeg(Cam cam, Leg leg);
    void saveFlag(const QString &item, bool on);
    double &leg(Cam cam, Leg leg);

    AppDatabase &_db;
    qint64 _bowId;
    const Clock &_clock;
    bool _hasTop = true;
    bool _hasBottom = false;
    bool _mirror = true;
    std::optional<QDateTime> _resetAt;
    double _legs[2][2] = {{0, 0}, {0, 0}};
};

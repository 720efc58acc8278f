/*
 * Keeps signed twist counts for the two legs of each cam of one bow, with its switches and last
 * reset time, and stores them as text settings. Readers use the members, while each change updates
 * the members first and then writes the keys concerned. Call load() before the first change, or a
 * step counts from the initial values and overwrites the stored count.
 */
#include "features/tuning/yoke_twists.h"

#include "data/app_database.h"
#include "support/clock.h"
#include "support/shortest_number.h"

#include <cmath>

YokeTwists::YokeTwists(AppDatabase &db, qint64 bowId, const Clock &clock) : _db(db), _bowId(bowId), _clock(clock) {}

// The bow's id keeps bows apart: for bow 7, the item top.left becomes yoke.7.top.left.
QString YokeTwists::key(const QString &item) const
{
    return QStringLiteral("yoke.") + QString::number(_bowId) + QLatin1Char('.') + item;
}

QString YokeTwists::item(Cam cam, Leg leg)
{
    return (cam == Cam::top ? QStringLiteral("top.") : QStringLiteral("bottom."))
           + (leg == Leg::left ? QStringLiteral("left") : QStringLiteral("right"));
}

double &YokeTwists::leg(Cam cam, Leg leg)
{
    return _legs[cam == Cam::top ? 0 : 1][leg == Leg::left ? 0 : 1];
}

double YokeTwists::count(Cam cam, Leg leg) const
{
    return _legs[cam == Cam::top ? 0 : 1][leg == Leg::left ? 0 : 1];
}

bool YokeTwists::overLimit(Cam cam) const
{
    return isOver(count(cam, Leg::left)) || isOver(count(cam, Leg::right));
}

void YokeTwists::load()
{
    for (const Cam cam : {Cam::top, Cam::bottom}) {
        for (const Leg side : {Leg::left, Leg::right}) {
            bool ok = false;
            const double value = _db.getSetting(key(item(cam, side))).value_or(QString()).toDouble(&ok);
            leg(cam, side) = ok && std::isfinite(value) ? value : 0.0;
        }
    }
    // The fallback applies only to a missing key; stored text other than 1 reads as false.
    const auto flag = [this](const QString &name, bool fallback) {
        const std::optional<QString> text = _db.getSetting(key(name));
        return text ? *text == QLatin1String("1") : fallback;
    };
    _hasTop = flag(QStringLiteral("hasTop"), true);
    _hasBottom = flag(QStringLiteral("hasBottom"), false);
    _mirror = flag(QStringLiteral("mirror"), true);
    _resetAt.reset();
    if (const std::optional<QString> stamp = _db.getSetting(key(QStringLiteral("resetAt")))) {
        bool ok = false;
        const qint64 ms = stamp->toLongLong(&ok);
        if (ok)
            _resetAt = QDateTime::fromMSecsSinceEpoch(ms);
    }
}

void YokeTwists::saveLeg(Cam cam, Leg side)
{
    _db.setSetting(key(item(cam, side)), shortestNumber(count(cam, side)));
}

void YokeTwists::saveFlag(const QString &name, bool on)
{
    _db.setSetting(key(name), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// With mirroring on, the legs' sum stays constant: 1.0 and -1.0 stepped by 0.5 become 1.5 and
// -1.5.
void YokeTwists::step(Cam cam, Leg side, double delta)
{
    const Leg other = side == Leg::left ? Leg::right : Leg::left;
    leg(cam, side) += delta;
    if (_mirror)
        leg(cam, other) -= delta;
    saveLeg(cam, side);
    if (_mirror)
        saveLeg(cam, other);
}

void YokeTwists::setTracks(Cam cam, bool on)
{
    (cam == Cam::top ? _hasTop : _hasBottom) = on;
    saveFlag(cam == Cam::top ? QStringLiteral("hasTop") : QStringLiteral("hasBottom"), on);
}

void YokeTwists::setMirror(bool on)
{
    _mirror = on;
    saveFlag(QStringLiteral("mirror"), on);
}

// Zeroes both legs whatever the mirror setting, and leaves the other cam's counts alone.
void YokeTwists::resetCam(Cam cam)
{
    leg(cam, Leg::left) = 0.0;
    leg(cam, Leg::right) = 0.0;
    _resetAt = _clock.now();
    saveLeg(cam, Leg::left);
    saveLeg(cam, Leg::right);
    _db.setSetting(key(QStringLiteral("resetAt")), QString::number(_resetAt->toMSecsSinceEpoch()));
}

QString YokeTwists::countText(double value)
{
    // -0.0 shows as 0.0.
    const double shown = value == 0.0 ? 0.0 : value;
    return (shown > 0 ? QStringLiteral("+") : QString()) + QString::number(shown, 'f', 1);
}

// The exact comparison with 0 works for half twists, which a double holds without rounding. A net
// of 1.5 reads +1.5, toward the right leg.
QString YokeTwists::netText(double net)
{
    const QString word = net == 0.0  ? QStringLiteral("centred")
                         : net > 0.0 ? QStringLiteral("pulling the cam toward the right leg")
                                     : QStringLiteral("pulling the cam toward the left leg");
    return QStringLiteral("Net (right - left): ") + countText(net) + QStringLiteral(" -- ") + word;
}

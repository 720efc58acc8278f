/*
 * Gives location answers through Qt Positioning, or scripted ones for tests. Both sources note
 * whether a caller was given and watch it with a QPointer: a request without a caller is still
 * answered, one whose caller has been destroyed is not. Answers come from a later turn of the
 * event loop, so handlers need one running; the silent fake instead keeps its handlers until
 * timeOut() runs them directly.
 */
#include "platform/position_source.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

PositionSource &PositionSource::system()
{
    static QtPositionSource source;
    return source;
}

void QtPositionSource::requestPermission(const QObject *caller, PermissionHandler done)
{
    QPointer<const QObject> guard(caller);
    // A null QPointer can't tell a caller that was never given from one that is gone, so this is
    // noted up front.
    const bool hasCaller = caller != nullptr;
    QTimer::singleShot(0, [=] {
        if (!hasCaller || guard)
            done(LocationPermission::granted);
    });
}

void QtPositionSource::currentPosition(int timeoutMs, const QObject *caller, PositionHandler done)
{
    QPointer<const QObject> guard(caller);
    const bool hasCaller = caller != nullptr;
    auto answer = [=](std::optional<GeoPosition> position) {
        if (!hasCaller || guard)
            done(position);
    };
    QGeoPositionInfoSource *source = QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (!source) {
        QTimer::singleShot(0, [answer] { answer(std::nullopt); });
        return;
    }
    // One answer per request, whichever comes first: a position, an error or the time-out.
    auto answered = std::make_shared<bool>(false);
    // The copies of this lambda share one flag: when Qt's time-out error and the timer below both
    // come, the second does nothing.
    auto finish = [=](std::optional<GeoPosition> position) {
        if (*answered)
            return;
        *answered = true;
        // The source has no parent, so it is freed here, and later because this may run inside one
        // of its signals.
        source->deleteLater();
        answer(position);
    };
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source, [=](const QGeoPositionInfo &info) {
        if (info.isValid())
            finish(GeoPosition{info.coordinate().latitude(), info.coordinate().longitude()});
        else
            finish(std::nullopt);
    });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                     [=](QGeoPositionInfoSource::Error) { finish(std::nullopt); });
    QTimer::singleShot(timeoutMs, source, [=] { finish(std::nullopt); });
    source->requestUpdate(timeoutMs);
}

LocationPermission FakePositionSource::permission() const
{
    switch (_mode) {
    case Mode::denied:
        return LocationPermission::denied;
    case Mode::deniedForever:
        return LocationPermission::deniedForever;
    // A known position and silence both count as granted.
    default:
        return LocationPermission::granted;
    }
}

void FakePositionSource::requestPermission(const QObject *caller, PermissionHandler done)
{
    ++_permissionRequests;
    QPointer<const QObject> guard(caller);
    const bool hasCaller = caller != nullptr;
    // Taken now, so a setMode() before the answer goes out doesn't change it.
    const LocationPermission result = permission();
    QTimer::singleShot(0, [=] {
        if (!hasCaller || guard)
            done(result);
    });
}

void FakePositionSource::currentPosition(int timeoutMs, const QObject *caller, PositionHandler done)
{
    ++_positionRequests;
    _lastTimeoutMs = timeoutMs;
    QPointer<const QObject> guard(caller);
    const bool hasCaller = caller != nullptr;
    if (_mode == Mode::silent) {
        _waiting.push_back(Waiting{guard, hasCaller, std::move(done)});
        return;
    }
    const std::optional<GeoPosition> position =
        _mode == Mode::position ? std::optional<GeoPosition>(_position) : std::nullopt;
    QTimer::singleShot(0, [=] {
        if (!hasCaller || guard)
            done(position);
    });
}

void FakePositionSource::timeOut()
{
    // Emptied first, so a handler that asks again joins the next wait instead of changing the list
    // being walked.
    auto waiting = std::exchange(_waiting, {});
    for (Waiting &w : waiting) {
        if (!w.hasCaller || w.caller)
            w.done(std::nullopt);
    }
}

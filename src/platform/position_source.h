#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

// A device position in decimal degrees.
struct GeoPosition
{
    double latitude = 0;
    double longitude = 0;
};

enum class LocationPermission { granted, denied, deniedForever };

// The device's location service: its permission and one current position.
class PositionSource
{
public:
    using PermissionHandler = std::function<void(LocationPermission)>;
    using PositionHandler = std::function<void(std::optional<GeoPosition>)>;

    virtual ~PositionSource() = default;

    virtual LocationPermission permission() const = 0;
    // Asks the user once; answers with the resulting permission.
    virtual void requestPermission(const QObject *caller, PermissionHandler done) = 0;
    // Answers once with the current position, or with nothing on any failure or when
    // `timeoutMs` passes first. The answer is dropped when `caller` is gone.
    virtual void currentPosition(int timeoutMs, const QObject *caller, PositionHandler done) = 0;

    // The process-wide source over Qt Positioning.
    static PositionSource &system();
};

// Qt Positioning. The desktop has no permission prompt, so the permission counts as
// granted; a machine without a positioning backend gives no position.
class QtPositionSource final : public PositionSource
{
public:
    LocationPermission permission() const override { return LocationPermission::granted; }
    void requestPermission(const QObject *caller, PermissionHandler done) override;
    void currentPosition(int timeoutMs, const QObject *caller, PositionHandler done) override;
};

// For tests: a source that knows a position, is denied (a request does not change
// that), or is granted but stays silent until the test ends the wait with timeOut().
class FakePositionSource final : public PositionSource
{
public:
    enum class Mode { position, denied, deniedForever, silent };

    void setMode(Mode mode) { _mode = mode; }
    void setPosition(GeoPosition position)
    {
        _position = position;
        _mode = Mode::position;
    }

    LocationPermission permission() const override;
    void requestPermission(const QObject *caller, PermissionHandler done) override;
    void currentPosition(int timeoutMs, const QObject *caller, PositionHandler done) override;

    // Answers every silent wait with nothing, as its time-out would.
    void timeOut();
    int permissionRequests() const { return _permissionRequests; }
    int positionRequests() const { return _positionRequests; }
    int waiting() const { return int(_waiting.size()); }
    int lastTimeoutMs() const { return _lastTimeoutMs; }

private:
    struct Waiting
    {
        QPointer<const QObject> caller;
        bool hasCaller;
        PositionHandler done;
    };
    Mode _mode = Mode::silent;
    GeoPosition _position;
    int _permissionRequests = 0;
    int _positionRequests = 0;
    int _lastTimeoutMs = 0;
    std::vector<Waiting> _waiting;
};

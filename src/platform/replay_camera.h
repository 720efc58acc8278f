#pragma once

#include <QFuture>
#include <QObject>

#include <memory>

// The camera the delayed replay records with.
class ReplayCamera
{
public:
    virtual ~ReplayCamera() = default;
    virtual QFuture<void> close() = 0;
};

// The device's camera. This desktop build has no camera path: the reference stays
// empty, and closing only lets go of it.
class DeviceReplayCamera final : public ReplayCamera
{
public:
    QFuture<void> close() override;
    bool holdsCamera() const { return _camera != nullptr; }

private:
    std::shared_ptr<QObject> _camera;
};

/*
 * Closing drops the camera reference, then returns the future from doneFuture().
 */
#include "platform/replay_camera.h"

#include "support/future_then.h"

QFuture<void> DeviceReplayCamera::close()
{
    _camera.reset();
    return doneFuture();
}

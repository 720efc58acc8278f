/*
 * Holds a replay delay beside a camera it owns, and asks the camera to close on destruction.
 */
#include "features/form/video/delay_replay.h"

QString replayStateText(ReplayState state)
{
    switch (state) {
    case ReplayState::idle: break;
    }
    return QStringLiteral("ReplayState.idle");
}

DelayReplay::DelayReplay(std::unique_ptr<ReplayCamera> camera, QObject *parent)
    : QObject(parent), _camera(std::move(camera))
{
}

DelayReplay::~DelayReplay()
{
    // Closing is not waited for.
    if (_camera)
        (void)_camera->close();
}

void DelayReplay::setDelay(std::chrono::seconds delay)
{
    // Setting the same delay again emits nothing, so listeners see real changes only.
    if (delay == _delay)
        return;
    _delay = delay;
    emit changed();
}

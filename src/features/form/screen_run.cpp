/*
 * Deletes a run once it is released and no wait is pending.
 */
#include "features/form/screen_run.h"

void ScreenRun::release()
{
    _open = false;
    // Detached from its parent, so that the parent's destruction does not delete the run while
    // futures are still pending.
    setParent(nullptr);
    releaseWhenIdle();
}

void ScreenRun::releaseWhenIdle()
{
    if (!_open && _pending == 0)
        deleteLater();
}

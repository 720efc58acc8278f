/*
 * Keeps one process-wide flag and emits `changed` when its value really changes.
 */
#include "features/onboarding/walkthrough_screen.h"

WalkthroughScreen &WalkthroughScreen::onScreen()
{
    static WalkthroughScreen flag;
    return flag;
}

void WalkthroughScreen::set(bool shown)
{
    if (_shown == shown)
        return;
    _shown = shown;
    emit changed();
}

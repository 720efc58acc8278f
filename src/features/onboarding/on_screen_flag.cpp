/*
 * Emits only on a real change, after storing, so slots read the new value.
 */
#include "features/onboarding/on_screen_flag.h"

void OnScreenFlag::set(bool shown)
{
    if (_shown == shown)
        return;
    _shown = shown;
    emit changed();
}

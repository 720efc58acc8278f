/*
 * Keeps the one shared HelpHooks, created with empty entries on first call.
 */
#include "widgets/help_hooks.h"

HelpHooks &helpHooks()
{
    static HelpHooks hooks;
    return hooks;
}

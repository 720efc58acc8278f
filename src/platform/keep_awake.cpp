/*
 * Turns a count of requests into single inhibit and release calls, made only when the count leaves
 * zero or returns to it.
 */
#include "platform/keep_awake.h"

#include "platform/dbus_screen_saver_inhibitor.h"

KeepAwake::KeepAwake() : _system(std::make_unique<DBusScreenSaverInhibitor>()), _inhibitor(_system.get()) {}

KeepAwake &KeepAwake::instance()
{
    static KeepAwake keepAwake;
    return keepAwake;
}

void KeepAwake::setInhibitor(ScreenSaverInhibitor *inhibitor)
{
    _inhibitor = inhibitor ? inhibitor : _system.get();
}

void KeepAwake::acquire()
{
    if (++_requesters == 1)
        _inhibitor->inhibit();
}

void KeepAwake::release()
{
    // An unmatched release is dropped; a count of -1 would make the next acquire reach 0 and skip
    // inhibit.
    if (_requesters == 0)
        return;
    if (--_requesters == 0)
        _inhibitor->release();
}

void keepScreenOn(bool on)
{
    if (on)
        KeepAwake::instance().acquire();
    else
        KeepAwake::instance().release();
}

#pragma once

#include "platform/keep_awake.h"

#include <QObject>

#include <optional>

// Keeps a Linux desktop awake through the session bus's idle inhibitor
// (org.freedesktop.ScreenSaver Inhibit/UnInhibit). Without a session bus or that
// service every call does nothing. Calls are asynchronous and never block.
class DBusScreenSaverInhibitor final : public ScreenSaverInhibitor
{
public:
    void inhibit() override;
    void release() override;

private:
    void unInhibit();

    QObject _context;
    std::optional<uint> _cookie;
    bool _wanted = false;
    bool _waiting = false;
};

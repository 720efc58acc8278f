#pragma once

#include <memory>

// The operating system's facility that keeps the display from dimming or locking.
class ScreenSaverInhibitor
{
public:
    virtual ~ScreenSaverInhibitor() = default;
    // Both return at once; failures are swallowed without a message.
    virtual void inhibit() = 0;
    virtual void release() = 0;
};

// Keeps the screen awake while at least one screen asks for it. Requests are
// counted: the display may sleep again only when the last requester lets go.
// A process-wide instance, reached directly.
class KeepAwake
{
public:
    static KeepAwake &instance();

    void acquire();
    void release();
    int requesters() const { return _requesters; }

    // Tests hand in their own inhibitor; nullptr restores the system one.
    void setInhibitor(ScreenSaverInhibitor *inhibitor);

private:
    KeepAwake();

    std::unique_ptr<ScreenSaverInhibitor> _system;
    ScreenSaverInhibitor *_inhibitor;
    int _requesters = 0;
};

// Asks to keep the screen awake (true) or lets go of one earlier request (false).
void keepScreenOn(bool on);

// Screen state of a screen the user watches without touching: keeps the display
// awake from the screen's construction to its destruction.
class KeepAwakeMixin
{
public:
    KeepAwakeMixin() { keepScreenOn(true); }
    ~KeepAwakeMixin() { keepScreenOn(false); }
    KeepAwakeMixin(const KeepAwakeMixin &) = delete;
    KeepAwakeMixin &operator=(const KeepAwakeMixin &) = delete;
};

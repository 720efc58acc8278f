#pragma once

#include <QObject>

#include <functional>

// Runs a call once on the next turn of the event loop, however often it is asked for before
// then: a burst of repository changes rebuilds a page once. The call is dropped with its
// context object, so a page that goes before the turn comes is never called.
class CoalescedCall
{
public:
    CoalescedCall(QObject *context, std::function<void()> call);

    void request();

private:
    QObject *_context;
    std::function<void()> _call;
    bool _pending = false;
};

#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Runs a call once on the next turn of the event loop, however often it is asked for before
// then: a burst of repository changes rebuilds a page once. A pending call is dropped with
// its context object or with this object, whichever goes first, so neither a page that goes
// before the turn comes nor a call whose owner has gone is ever run.
class CoalescedCall
{
public:
    CoalescedCall(QObject *context, std::function<void()> call);

    void request();

private:
    struct State
    {
        std::function<void()> call;
        bool pending = false;
    };
    QObject *_context;
    std::shared_ptr<State> _state;
};

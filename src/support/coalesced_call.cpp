#include "support/coalesced_call.h"

#include <QTimer>

CoalescedCall::CoalescedCall(QObject *context, std::function<void()> call)
    : _context(context), _state(std::make_shared<State>(State{std::move(call)}))
{
}

void CoalescedCall::request()
{
    if (_state->pending)
        return;
    _state->pending = true;
    // The queued turn holds the state only weakly; while the call runs it holds it fully,
    // so a call that ends its own owner finishes safely.
    QTimer::singleShot(0, _context, [weak = std::weak_ptr<State>(_state)] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        state->pending = false;
        state->call();
    });
}

#include "support/coalesced_call.h"

#include <QTimer>

CoalescedCall::CoalescedCall(QObject *context, std::function<void()> call)
    : _context(context), _call(std::move(call))
{
}

void CoalescedCall::request()
{
    if (_pending)
        return;
    _pending = true;
    QTimer::singleShot(0, _context, [this] {
        _pending = false;
        _call();
    });
}

/*
 * Forwards impulses and the alert sound to one process-wide sink pointer, and does nothing while
 * that pointer is null, so callers need no check.
 */
#include "platform/haptics.h"

namespace Haptics {
namespace {
Sink *installed = nullptr;

void send(Impulse strength)
{
    if (installed)
        installed->impulse(strength);
}
} // namespace

void setSink(Sink *sink)
{
    installed = sink;
}

Sink *sink()
{
    return installed;
}

void lightImpact()
{
    send(Impulse::light);
}

void mediumImpact()
{
    send(Impulse::medium);
}

void heavyImpact()
{
    send(Impulse::heavy);
}

void alertSound()
{
    if (installed)
        installed->alertSound();
}

} // namespace Haptics

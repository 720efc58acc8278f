/*
 * Provides the shared SystemClock, built on the first call and reused after.
 */
#include "support/clock.h"

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

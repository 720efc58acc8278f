/*
 * Sorts failures into those worth another attempt and the rest, and holds the parts of the retry
 * loop that need no template: the timed wait and the error for a session that is over.
 */
#include "cloud/retry_transient.h"

#include "cloud/backend_types.h"
#include "support/timer_scheduler.h"

bool isTransientStatus(int status)
{
    switch (status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
        return true;
    default:
        return false;
    }
}

bool isTransientNetworkError(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined, so the case without an error leaves first.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TableError &table) {
        bool number = false;
        // A code such as "23505" is a number outside the list, and one with letters is no number;
        // neither is retried.
        const int code = table.code().toInt(&number);
        return number && isTransientStatus(code);
    } catch (const FunctionError &function) {
        // No reply at all: the socket, time-out or format failure underneath counts.
        return isTransientStatus(function.status()) || (function.status() == 0 && function.transportKind().has_value());
    } catch (const TransportError &) {
        return true;
    } catch (...) {
        return false;
    }
}

TimerScheduler &defaultRetryScheduler()
{
    // Built at the first use and shared by the callers that name no scheduler.
    static QtTimerScheduler scheduler;
    return scheduler;
}

void detail::scheduleRetry(TimerScheduler &scheduler, int delayMs, std::function<void()> callback)
{
    scheduler.schedule(delayMs, std::move(callback));
}

std::exception_ptr detail::sessionEnded()
{
    return std::make_exception_ptr(SessionEndedError());
}

#pragma once

#include "cloud/session_ticket.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class TimerScheduler;

// Whether a failure is likely to pass: a table or procedure error whose code is
// one of 408, 429, 500, 502, 503, 504; a function error with such a status; a
// socket error, a time-out, an HTTP-client error, a malformed reply. Everything
// else (auth refusals, constraint violations, other statuses, bugs) is not.
bool isTransientNetworkError(std::exception_ptr error);
bool isTransientStatus(int status);

// The scheduler retries wait on when the caller names none.
TimerScheduler &defaultRetryScheduler();

namespace detail {

template<class T>
struct RetryState
{
    std::function<QFuture<T>()> action;
    QPromise<T> promise;
    TimerScheduler *scheduler = nullptr;
    int retries = 0;
    int attempts = 0;
    // The session the call belongs to, when it belongs to one.
    std::optional<SessionTicket> session;
};

void scheduleRetry(TimerScheduler &scheduler, int delayMs, std::function<void()> callback);
// The failure of an attempt whose session is over.
std::exception_ptr sessionEnded();

template<class T>
void runAttempt(const std::shared_ptr<RetryState<T>> &state)
{
    QFuture<T> future;
    try {
        if (state->session && state->session->ended())
            std::rethrow_exception(sessionEnded());
        future = state->action();
    } catch (...) {
        QPromise<T> failed;
        failed.start();
        failed.setException(std::current_exception());
        failed.finish();
        future = failed.future();
    }
    auto *watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, state] {
        watcher->deleteLater();
        QFuture<T> done = watcher->future();
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<T>)
                done.waitForFinished();
            else
                state->promise.addResult(done.result());
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            state->promise.finish();
            return;
        }
        if (state->attempts < state->retries && isTransientNetworkError(error)) {
            ++state->attempts;
            scheduleRetry(*state->scheduler, state->attempts * 2000, [state] { runAttempt(state); });
            return;
        }
        state->promise.setException(error);
        state->promise.finish();
    });
    watcher->setFuture(future);
}

} // namespace detail

// Runs the backend call and, while it fails transiently and fewer than `retries`
// retries were made, runs it again after 2 s times the retry's number (2 s, then
// 4 s). Any other failure, or the last one, reaches the caller unchanged. A call of
// `session` makes no attempt once that session is over: it fails with SessionEndedError.
template<class T>
QFuture<T> retryTransient(std::function<QFuture<T>()> action, int retries = 2, TimerScheduler *scheduler = nullptr,
                          std::optional<SessionTicket> session = std::nullopt)
{
    auto state = std::make_shared<detail::RetryState<T>>();
    state->action = std::move(action);
    state->scheduler = scheduler ? scheduler : &defaultRetryScheduler();
    state->retries = retries;
    state->session = std::move(session);
    state->promise.start();
    QFuture<T> result = state->promise.future();
    detail::runAttempt(state);
    return result;
}

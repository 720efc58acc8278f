#pragma once
// Small helpers for chaining the backend client's futures on the UI thread.

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>

// Calls `then` with the finished future on the event loop (at once when it has finished).
template<class T>
void whenFinished(QFuture<T> future, std::function<void(QFuture<T>)> then)
{
    auto *watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(watcher->future());
    });
    watcher->setFuture(future);
}

// The failure of a finished future, or null when it succeeded.
template<class T>
std::exception_ptr failureOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)future.result();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

template<class T>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template<class T>
void failPromise(QPromise<T> &promise, std::exception_ptr error)
{
    promise.setException(error);
    promise.finish();
}

template<class T>
void fulfil(QPromise<T> &promise, T value)
{
    promise.addResult(std::move(value));
    promise.finish();
}

inline void fulfil(QPromise<void> &promise)
{
    promise.finish();
}

template<class T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

template<class T>
QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

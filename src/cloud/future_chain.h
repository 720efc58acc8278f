#pragma once
// Small helpers for chaining the backend client's futures on the UI thread.

#include "support/future_then.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QString>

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
    return exceptionOf(future);
}

// The text of a failure, for logs.
inline QString errorTextOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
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

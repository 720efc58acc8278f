#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>

// Calls `then` with the finished future once `future` ends, on the thread of
// `context`; nothing is called once `context` is gone.
template<class T, class Then>
void whenFinished(QObject *context, QFuture<T> future, Then then)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then] {
        watcher->deleteLater();
        then(watcher->future());
    });
    watcher->setFuture(future);
}

// A started promise shared by the callbacks that will finish it.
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

// A future that has already failed with `error`.
template<class T>
QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    failPromise(promise, error);
    return promise.future();
}

// A future of nothing that has already succeeded.
inline QFuture<void> doneFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// The failure a finished future holds, or none.
template<class T>
std::exception_ptr exceptionOf(QFuture<T> finished)
{
    try {
        finished.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

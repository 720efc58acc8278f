#pragma once

#include <QFuture>
#include <QUnhandledException>

#include <exception>

// Waits for a future made by QtConcurrent and gives its result. An exception thrown by
// the work comes out as itself, not wrapped in QUnhandledException.
template<class T>
T takeResult(QFuture<T> future)
{
    try {
        future.waitForFinished();
        return future.result();
    } catch (const QUnhandledException &e) {
        if (e.exception())
            std::rethrow_exception(e.exception());
        throw;
    }
}

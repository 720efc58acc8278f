#pragma once

#include "support/future_then.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <functional>
#include <utility>

// The base of a screen's long-running state: its waits keep it alive. The screen
// calls `release()` when it goes; from then on `open()` is false and the object
// deletes itself once nothing it waits for is left.
class ScreenRun : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool open() const { return _open; }
    int pending() const { return _pending; }
    // The screen is gone.
    void release();

signals:
    void changed();
    // Only the waiting message changed: a screen may update it in place.
    void progressed();

protected:
    // Calls `then` with the finished future on this object's thread.
    template<class T, class Then>
    void after(QFuture<T> future, Then then)
    {
        ++_pending;
        whenFinished(this, future, [this, then](QFuture<T> done) {
            then(done);
            --_pending;
            releaseWhenIdle();
        });
    }
    // Waits for every future, then calls `then` with them in order.
    template<class T>
    void afterAll(QList<QFuture<T>> futures, std::function<void(QList<QFuture<T>>)> then)
    {
        if (futures.isEmpty()) {
            after(doneFuture(), [futures, then](QFuture<void>) { then(futures); });
            return;
        }
        auto left = std::make_shared<int>(int(futures.size()));
        for (const QFuture<T> &future : futures)
            after(future, [left, futures, then](QFuture<T>) {
                if (--*left == 0)
                    then(futures);
            });
    }
    void notify() { emit changed(); }
    void notifyProgress() { emit progressed(); }

private:
    void releaseWhenIdle();

    bool _open = true;
    int _pending = 0;
};

#pragma once

#include "support/future_then.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

// Reads a downloaded page away from the UI thread: `read` runs on the thread pool and
// `done` is called with its finished future (take it with takeResult) on the UI thread,
// through the event loop. A large or crafted page costs a worker its time, never the window.
template<class Read, class Done>
void readInBackground(Read read, Done done)
{
    using Result = std::invoke_result_t<Read &>;
    whenFinished(QCoreApplication::instance(), QtConcurrent::run(std::move(read)),
                 [done = std::move(done)](QFuture<Result> finished) { done(std::move(finished)); });
}

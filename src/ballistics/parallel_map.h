#pragma once

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <vector>

// Maps a pure function over a list on the global thread pool, in list order.
// Work already running on the pool maps serially, so pool work never waits on
// pool work. The values are those of a plain loop whichever way they are made.
struct ParallelMap
{
    template <class F>
    static std::vector<double> map(const std::vector<double> &inputs, F f)
    {
        if (inputs.size() > 1 && !QThreadPool::globalInstance()->contains(QThread::currentThread()))
            return QtConcurrent::blockingMapped<std::vector<double>>(inputs, f);
        std::vector<double> out;
        out.reserve(inputs.size());
        for (double x : inputs)
            out.push_back(f(x));
        return out;
    }
};

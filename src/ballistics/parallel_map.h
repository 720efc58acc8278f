#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <vector>

// Maps a pure function over a list on the global thread pool, in list order.
// A map started inside another map's work runs serially on its own thread (so
// pool work never waits on pool work); any other caller, also one on a pool
// thread such as a QtConcurrent::run job, gets the whole pool. The blocked caller
// helps run the work, so nothing can deadlock. The values are those of a plain
// loop whichever way they are made. A set `cancel` flag makes the remaining items
// skip their work (their values are then meaningless: the caller drops them).
struct ParallelMap
{
    template <class F>
    static std::vector<double> map(const std::vector<double> &inputs, F f, const std::atomic_bool *cancel = nullptr)
    {
        if (inputs.size() > 1 && !insideMap()) {
            const auto item = [&f, cancel](double x) {
                if (cancel && cancel->load(std::memory_order_relaxed))
                    return 0.0;
                Scope inside;
                return f(x);
            };
            return QtConcurrent::blockingMapped<std::vector<double>>(inputs, item);
        }
        std::vector<double> out;
        out.reserve(inputs.size());
        for (double x : inputs)
            out.push_back(cancel && cancel->load(std::memory_order_relaxed) ? 0.0 : f(x));
        return out;
    }

    // Whether the current thread is running an item of a map.
    static bool insideMap() { return depth() > 0; }

private:
    static int &depth()
    {
        thread_local int level = 0;
        return level;
    }
    struct Scope
    {
        Scope() { ++depth(); }
        ~Scope() { --depth(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };
};

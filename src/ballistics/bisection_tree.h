#pragma once

#include <vector>

// Several levels of a bisection at once. The midpoints of the next `depth`
// levels below a bracket are listed breadth-first (node i has children 2i + 1,
// the lower half, and 2i + 2, the upper half), each computed exactly as a
// plain one-level-at-a-time bisection would compute it. Once every midpoint's
// verdict is known, `descend` walks the path the plain bisection takes.
struct BisectionTree
{
    static constexpr int nodeCount(int depth) { return (1 << depth) - 1; }

    // A plain bisection of `iterations` steps on [lo, hi]: upper(mid) tells whether
    // the midpoint becomes the upper bound. Answers the middle of the final bracket.
    template <class Upper>
    static double bisect(double lo, double hi, int iterations, Upper upper)
    {
        for (int i = 0; i < iterations; ++i) {
            const double mid = (lo + hi) / 2;
            if (upper(mid))
                hi = mid;
            else
                lo = mid;
        }
        return (lo + hi) / 2;
    }

    static std::vector<double> midpoints(double lo, double hi, int depth)
    {
        std::vector<double> los{lo}, his{hi}, mids;
        const int count = nodeCount(depth);
        for (int i = 0; i < count; ++i) {
            const double mid = (los[i] + his[i]) / 2;
            mids.push_back(mid);
            los.push_back(los[i]);
            his.push_back(mid);
            los.push_back(mid);
            his.push_back(his[i]);
        }
        return mids;
    }

    // A whole bisection of `iterations` steps on [lo, hi], `depth` levels per
    // call of upperMany(midpoints) -> one verdict per midpoint (true: it
    // becomes the upper bound). Answers the middle of the final bracket.
    template <class UpperMany>
    static double run(double lo, double hi, int iterations, int depth, UpperMany upperMany)
    {
        for (int done = 0; done < iterations;) {
            const int levels = depth < iterations - done ? depth : iterations - done;
            const std::vector<bool> upper = upperMany(midpoints(lo, hi, levels));
            descend(lo, hi, levels, [&](int node) { return bool(upper[node]); });
            done += levels;
        }
        return (lo + hi) / 2;
    }

    // upper(i) tells whether node i's midpoint becomes the upper bound.
    template <class Upper>
    static void descend(double &lo, double &hi, int depth, Upper upper)
    {
        int node = 0;
        for (int level = 0; level < depth; ++level) {
            const double mid = (lo + hi) / 2;
            if (upper(node)) {
                hi = mid;
                node = 2 * node + 1;
            } else {
                lo = mid;
                node = 2 * node + 2;
            }
        }
    }
};

/*
 * Checks a fitted drag coefficient and builds the ascending list of distances a tape marks.
 */
#include "features/sight_tape/tape_distances.h"

#include <QString>

#include <cmath>
#include <set>

std::optional<FitProblem> checkDragFit(double cd)
{
    if (std::isnan(cd) || cd < 0.05 || cd >= 9.9)
        return FitProblem{};
    return std::nullopt;
}

std::vector<double> TapeDistances::build(const std::vector<double> &shortRange, std::optional<double> switchAt,
                                         double farthest, double zero, double step)
{
    // The negated test also refuses a NaN step; a step of zero would keep the loop below from
    // ending.
    if (!(step > 0) || !std::isfinite(zero) || !std::isfinite(farthest))
        return {};
    std::set<double> set;
    // Rounding to six decimals lets the set merge values that differ only by the drift of repeated
    // adding.
    auto add = [&](double v) { set.insert(QString::number(v, 'f', 6).toDouble()); };
    // Zero 20, step 5, switch 40 and farthest 60 give 20, 25, 30, 35, 40, then 41, 42 up to 60.
    const bool ones = switchAt && step > 1.01 && zero + 1e-9 < *switchAt && *switchAt < farthest - 1e-9;
    const double end = ones ? *switchAt : farthest;
    for (double v = zero; v <= end + 1e-9; v += step)
        add(v);
    if (ones) {
        for (double v = *switchAt; v <= farthest + 1e-9; v += 1)
            add(v);
    }
    for (double d : shortRange) {
        if (d > 0 && d < zero - 1e-9)
            add(d);
    }
    return {set.begin(), set.end()};
}

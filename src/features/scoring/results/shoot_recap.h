#pragma once

#include "data/models/shoot_round.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

// A short written recap of one scored round: who won, runs, misses, halves, the
// head-to-head, steadiness, personal comparisons and the weather.
class ShootRecap
{
public:
    // `allRounds` is every loaded round (newest first), used for personal comparisons.
    static QString write(const ShootRound &round, const QList<ShootRound> &allRounds);
    static QString dateLine(const ShootRound &round);

    // The first longest run of entries passing `test`, as (length, start); (0, 0) for none.
    static std::pair<int, int> longestRun(const QList<int> &values, const std::function<bool(int)> &test);

private:
    static QString writeEnds(const ShootRound &round, const QList<ShootRound> &allRounds);
};

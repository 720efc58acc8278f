#pragma once

#include "features/scoring/round_format.h"

#include <QList>

#include <optional>

// The Archery GB handicap (2023 revision) on the built-in ring rounds: 0 is a
// perfect archer, each point widens the spread of arrows by 3.5 %.
struct Handicap
{
    static constexpr int lowest = 0;
    static constexpr int highest = 150;

    // The expected total score of the whole round at handicap `h`.
    static double expectedScore(const RoundFormat &format, double h);
    // The expected score rounded up and capped at the possible score: what the tables show.
    static int tableScore(const RoundFormat &format, int h);
    // The handicap of a score; none below 0 or above the possible score.
    static std::optional<int> forScore(const RoundFormat &format, int score);
    // Whether the handicap is offered for the format.
    static bool supports(const RoundFormat &format);
    // Whether the indoor arrow radius applies.
    static bool indoor(const RoundFormat &format);
    // The built-in formats that support a handicap, in table order.
    static const QList<RoundFormat> &formats();
};

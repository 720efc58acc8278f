#pragma once

#include "data/models/shoot_round.h"

#include <functional>
#include <optional>

class QWidget;

// The pages the round summary opens that belong to round scoring (the two
// scorecards) and the group tools. Each starts as a named placeholder page; the owners put their builders here.
struct ResultsLinks
{
    using RoundPage = std::function<void(QWidget *from, const ShootRound &round)>;
    using GroupPage = std::function<void(QWidget *from, std::optional<qint64> profileId, qint64 roundId)>;

    RoundPage openScorecard;
    GroupPage openGroupAnalysis;

    // The process-wide links.
    static ResultsLinks &current();
};

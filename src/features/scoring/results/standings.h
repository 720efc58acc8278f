#pragma once

#include "data/models/shoot_round.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

enum class StandingsOrder { total, average, best };

// One person in one table of the standings.
struct StandingsRow
{
    QString name;
    int rounds = 0;
    int total = 0;
    int best = 0;
    double average = 0;

    bool operator==(const StandingsRow &) const = default;
};

// The standings of one kind of round (a ring format, or 3D under one scoring system).
struct StandingsTable
{
    QString title;
    QList<StandingsRow> rows;
};

// Personal standings across finished rounds: people matched by name (ignoring case
// and inner spacing), only complete scores counted, tables sorted by title.
QList<StandingsTable> buildStandings(const QList<ShootRound> &rounds, std::optional<int> bestCount,
                                     StandingsOrder order, const std::optional<QDateTime> &since);

#pragma once

#include "data/models/archer_scores.h"
#include "data/models/weather_snapshot.h"
#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

#include <map>
#include <optional>

// One shooter of a round with the live scores of its four maps, each in
// ascending index order. The arrows and points keep their sums, so totals,
// X and arrow counts cost nothing however many rounds are read.
struct RoundArcher
{
    using End = ArcherEnds::End;

    std::map<int, int> arrowNos;        // target index -> arrow number
    ArcherEnds ends;                    // end index -> (arrow index -> arrow)
    qint64 id = 0;                      // round archer id, the key of every score operation
    QString name;
    std::optional<qint64> profileId;    // archer profile, when the shooter is one
    TargetScores scores;                // target index -> points
    std::map<int, QPointF> hits;        // target index -> hit, where both coordinates are set

    // `endsTotal` when any end is shot, else the sum of the per-target points.
    int total() const;
    int endsTotal() const;
    int endScore(int endIndex) const;
    int xCount() const;
    int arrowsShot() const;

    bool operator==(const RoundArcher &) const = default;
};

// One scored round with its shooters (tables `rounds` and `round_archers`, scores
// from `round_scores` and `round_arrows`).
struct ShootRound
{
    qint64 id = 0;
    std::optional<QString> uuid;
    QString name;
    QString scoringSystem;
    int targetCount = 0;
    QString format = QStringLiteral("3d"); // "3d": scored by target; any other: by end
    QDateTime startedAt;
    std::optional<QDateTime> finishedAt;
    std::optional<qint64> courseId;
    QList<RoundArcher> archers;
    QString location;
    std::optional<WeatherSnapshot> weather;
    QJsonObject options; // "bonus", "shareToken", ...

    // The header of a `rounds` row; the shooters are filled by the store.
    static ShootRound fromRow(const SqlRow &row, const Clock &clock = Clock::system());
    // The header columns the round's own fields give (`id`, `uuid` only when set).
    SqlRow toRow() const;

    bool isThreeD() const { return format == QLatin1String("3d"); }
    const RoundArcher *archerById(qint64 roundArcherId) const;

    bool operator==(const ShootRound &) const = default;
};

/*
 * Builds archers and rounds in memory with fixed dates and default names, so that a results test
 * spells out only the scores it is about. An archer builder fills scores by target or ends by
 * arrow, with zero-based keys, and the finished archers are passed to a round builder. The builder
 * for rounds shot in ends reuses the 3D one and then replaces the format.
 */
#pragma once

#include "data/models/shoot_round.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

// Small builders of rounds for the results tests.
namespace results_fixtures {

inline RoundArcher archer3d(const QString &name, std::initializer_list<std::pair<int, int>> scores,
                            std::optional<qint64> profile = std::nullopt)
{
    RoundArcher a;
    a.name = name;
    a.profileId = profile;
    // The pairs may skip targets, which stay absent. If a target is repeated, the later points
    // win.
    for (const auto &[target, points] : scores)
        a.scores[target] = points;
    return a;
}

// Points for targets 0..n-1 in order.
inline RoundArcher archer3dList(const QString &name, const QList<int> &points,
                                std::optional<qint64> profile = std::nullopt)
{
    RoundArcher a;
    a.name = name;
    a.profileId = profile;
    for (int i = 0; i < points.size(); ++i)
        a.scores[i] = points[i];
    return a;
}

// Ends given as lists of values; a value of 11 stands for an X ten.
inline RoundArcher archerEnds(const QString &name, const QList<QList<int>> &ends,
                              std::optional<qint64> profile = std::nullopt, int firstEnd = 0)
{
    RoundArcher a;
    a.name = name;
    a.profileId = profile;
    for (int e = 0; e < ends.size(); ++e) {
        // An empty list creates no entry but still uses up its number: {{}, {9}} fills only end 1.
        if (ends[e].isEmpty())
            continue;
        for (int i = 0; i < ends[e].size(); ++i) {
            const int v = ends[e][i];
            // The X is kept as a flag beside a value of 10, so sums never see the 11.
            a.ends[firstEnd + e][i] = ArrowShot{v == 11 ? 10 : v, v == 11, std::nullopt, std::nullopt};
        }
    }
    return a;
}

inline ShootRound round3d(qint64 id, const QList<RoundArcher> &archers, int targets = 10,
                          const QString &system = QStringLiteral("asa"), bool finished = true)
{
    ShootRound r;
    r.id = id;
    r.name = QStringLiteral("Round %1").arg(id);
    r.format = QStringLiteral("3d");
    r.scoringSystem = system;
    r.targetCount = targets;
    // A fixed start keeps the dates in the expected exports stable.
    r.startedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
    if (finished)
        r.finishedAt = r.startedAt.addSecs(3600);
    r.archers = archers;
    return r;
}

inline ShootRound roundEnds(qint64 id, const QString &format, const QList<RoundArcher> &archers, bool finished = true)
{
    // Rounds shot in ends have no targets and a null scoring system, which the JSON export writes
    // as null.
    ShootRound r = round3d(id, archers, 0, QString(), finished);
    r.format = format;
    return r;
}

} // namespace results_fixtures

#pragma once

#include "data/models/shoot_round.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One numbered, plotted shot on the standard face.
struct NumberedShot
{
    int arrowNo = 0;
    QString groupKey; // the round's key, with "-leg" + index on multi-distance rounds
    double x = 0.0;
    double y = 0.0;
};

// How one numbered arrow lands against the rest of its groups.
struct ArrowReport
{
    int arrowNo = 0;
    int count = 0;
    int outliers = 0;     // shots beyond 1.6 group radii from their group's centre
    double meanRatio = 0; // mean distance from the centre in group radii
    double meanDx = 0;    // mean offset right of the centre, standard-face units
    double meanDy = 0;    // mean offset above the centre
    double lean = 0;      // length of the mean offset in group radii

    bool suspect() const;
    // "high and right of the rest of your group", or nothing.
    std::optional<QString> leanWords() const;
};

struct ConsistencyReport
{
    QList<ArrowReport> reports; // suspects first, then by mean ratio, larger first
    int shotsCollected = 0;
    int shotsUsed = 0;
    int groups = 0;

    QList<ArrowReport> suspects() const;
};

// Finds the numbered arrow that keeps flying off: every shot is compared with the
// rest of its own group, so a bad day does not count against an arrow.
class ArrowConsistency
{
public:
    // The yards set for target `targetIndex` of a course, or nothing.
    using YardsFor = std::function<std::optional<double>(qint64 courseId, int targetIndex)>;

    // The numbered, plotted shots of `rounds` (store order) for one archer profile, or
    // every round archer without one.
    static QList<NumberedShot> collect(const QList<ShootRound> &rounds, const YardsFor &yardsFor,
                                       std::optional<qint64> profileId);
    static ConsistencyReport analyze(const QList<NumberedShot> &shots);
};

#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One athlete's recent round on a coach's team board.
struct LeaderboardEntry
{
    QString athleteName;
    QString roundName;
    QString format;
    QDateTime startedAt;
    int totalPoints = 0;
    int arrows = 0;
};

// The rounds of one local calendar day in one round format, highest points first.
struct LeaderboardGroup
{
    QDate day;
    QString format;
    QList<LeaderboardEntry> entries;
};

// Groups by (local day, format), ranks each group by points (ties keep input order)
// and returns the groups newest day first (groups of one day in first-met order).
QList<LeaderboardGroup> groupLeaderboard(const QList<LeaderboardEntry> &entries);

#pragma once

#include "data/practice/achievements.h"

#include <QDateTime>
#include <QList>

// The achievements split for the achievements page: those earned, newest first (ties
// in catalog order), and those not earned yet, in catalog order.
struct AchievementLists
{
    struct Earned
    {
        Achievement achievement;
        QDateTime at;
    };
    QList<Earned> earned;
    QList<Achievement> notYet;

    static AchievementLists from(const AchievementStats &stats, const QList<Achievement> &catalog = achievements());

    // "Longest streak: 5 days." or the line that invites a first one.
    static QString streakLine(int longest);
};

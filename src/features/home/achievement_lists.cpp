/*
 * Splits the catalog by asking each achievement when it was earned, and words the streak line.
 */
#include "features/home/achievement_lists.h"

#include <algorithm>

AchievementLists AchievementLists::from(const AchievementStats &stats, const QList<Achievement> &catalog)
{
    AchievementLists lists;
    for (const Achievement &achievement : catalog) {
        // An achievement without an earnedAt function counts as not earned yet.
        if (const std::optional<QDateTime> at = achievement.earnedAt ? achievement.earnedAt(stats) : std::nullopt)
            lists.earned.append({achievement, *at});
        else
            lists.notYet.append(achievement);
    }
    // Equal times keep the catalog order they were appended in, which a plain sort would not
    // promise.
    std::stable_sort(lists.earned.begin(), lists.earned.end(),
                     [](const Earned &a, const Earned &b) { return a.at > b.at; });
    return lists;
}

QString AchievementLists::streakLine(int longest)
{
    if (longest <= 0)
        return QStringLiteral("Score a round or log a practice session to start one.");
    return QStringLiteral("Longest streak: %1 day%2.").arg(longest).arg(longest == 1 ? QString() : QStringLiteral("s"));
}

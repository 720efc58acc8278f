/*
 * Builds the board in two passes: each entry first joins or opens its group, then stable sorts
 * rank the entries inside the groups and order the groups by day.
 */
#include "data/practice/leaderboard.h"

#include <algorithm>

QList<LeaderboardGroup> groupLeaderboard(const QList<LeaderboardEntry> &entries)
{
    QList<LeaderboardGroup> groups;
    for (const LeaderboardEntry &entry : entries) {
        const QDate day = entry.startedAt.toLocalTime().date();
        auto group = std::find_if(groups.begin(), groups.end(), [&](const LeaderboardGroup &g) {
            return g.day == day && g.format == entry.format;
        });
        // Inserting can move the list's storage, so the iterator is replaced by the one insert()
        // returns; the append below then works for found and new groups alike.
        if (group == groups.end())
            group = groups.insert(groups.end(), LeaderboardGroup{day, entry.format, {}});
        group->entries.append(entry);
    }
    for (LeaderboardGroup &group : groups)
        std::stable_sort(group.entries.begin(), group.entries.end(),
                         [](const LeaderboardEntry &a, const LeaderboardEntry &b) { return a.totalPoints > b.totalPoints; });
    std::stable_sort(groups.begin(), groups.end(),
                     [](const LeaderboardGroup &a, const LeaderboardGroup &b) { return a.day > b.day; });
    return groups;
}

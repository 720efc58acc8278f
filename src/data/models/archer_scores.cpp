/*
 * Keeps running sums in step with the score maps, so that totals need no walk over the entries.
 * Each change takes the old entry out of the sums before it puts a new one in.
 */
#include "data/models/archer_scores.h"

TargetScores::TargetScores(std::initializer_list<value_type> scores)
{
    // Going through set() keeps the sum right when a target is listed twice: the last points win.
    for (const auto &[target, points] : scores)
        set(target, points);
}

void TargetScores::set(int target, int points)
{
    // An existing target is left as it is by try_emplace, so its old points can be subtracted: 9
    // replaced by 7 gives 9 - 9 + 7 = 7.
    const auto [it, added] = _map.try_emplace(target, points);
    if (!added) {
        _sum -= it->second;
        it->second = points;
    }
    _sum += points;
}

bool TargetScores::erase(int target)
{
    const auto it = _map.find(target);
    if (it == _map.end())
        return false;
    _sum -= it->second;
    _map.erase(it);
    return true;
}

void TargetScores::clear()
{
    _map.clear();
    _sum = 0;
}

void ArcherEnds::tally(const ArrowShot &shot, int sign)
{
    _total += sign * shot.value;
    _xCount += shot.isX ? sign : 0;
    _arrows += sign;
}

void ArcherEnds::set(int endIndex, int arrowIndex, const ArrowShot &shot)
{
    End &end = _map[endIndex];
    const auto [it, added] = end.try_emplace(arrowIndex, shot);
    if (!added) {
        // Replacing an X worth 10 by a plain 9 lowers the total and the X count by one each and
        // leaves the arrow count unchanged.
        tally(it->second, -1);
        it->second = shot;
    }
    tally(shot, 1);
}

bool ArcherEnds::erase(int endIndex, int arrowIndex)
{
    const auto end = _map.find(endIndex);
    if (end == _map.end())
        return false;
    const auto it = end->second.find(arrowIndex);
    if (it == end->second.end())
        return false;
    // The shot is counted out first, since erasing it invalidates `it`.
    tally(it->second, -1);
    end->second.erase(it);
    if (end->second.empty())
        _map.erase(end);
    return true;
}

bool ArcherEnds::erase(int endIndex)
{
    const auto end = _map.find(endIndex);
    if (end == _map.end())
        return false;
    for (const auto &[arrow, shot] : end->second)
        tally(shot, -1);
    _map.erase(end);
    return true;
}

void ArcherEnds::clear()
{
    _map.clear();
    _total = 0;
    _xCount = 0;
    _arrows = 0;
}

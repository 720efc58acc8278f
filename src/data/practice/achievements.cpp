/*
 * Works out when one archer earned each achievement, from dates alone and without storing
 * anything. AchievementStats::compute() gathers the archer's rounds, practice sessions, tuning,
 * programs and analyses into sorted dates, running totals, first times and streaks. Each entry of
 * the achievements() table then holds a function that reads its moment from those stats, where an
 * empty result means not yet earned. The results follow the present data, so deleting a round can
 * move or remove an achievement.
 */
#include "data/practice/achievements.h"

#include "data/analysis/draw_cycle_repository.h"
#include "data/form_check_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"

#include <QSet>

#include <algorithm>

namespace {

// Counts from 1 and needs ascending dates: n = 10 returns index 9, the time of the tenth round. A
// shorter list gives no date.
std::optional<QDateTime> nth(const QList<QDateTime> &dates, int n)
{
    return dates.size() >= n ? std::optional<QDateTime>(dates.at(n - 1)) : std::nullopt;
}

std::optional<QDateTime> reached(const AchievementStats &stats, int days)
{
    const auto it = stats.streak.firstReached.find(days);
    if (it == stats.streak.firstReached.end())
        return std::nullopt;
    // Streaks are kept as dates only, so the moment given is the start of that day.
    return QDateTime(it->second, QTime(0, 0));
}

Achievement a(const char *id, const char *title, const char *description, const char *icon,
              std::function<std::optional<QDateTime>(const AchievementStats &)> earnedAt)
{
    return Achievement{QString::fromLatin1(id), QString::fromLatin1(title), QString::fromLatin1(description),
                       QString::fromLatin1(icon), std::move(earnedAt)};
}

// Takes its times in any order, so callers need not sort.
std::optional<QDateTime> earliest(QList<QDateTime> times)
{
    if (times.isEmpty())
        return std::nullopt;
    return *std::min_element(times.begin(), times.end());
}

} // namespace

const QList<Achievement> &achievements()
{
    // Built once, on the first call. The functions capture nothing and depend only on the stats
    // passed in, so the table can be shared between archers.
    static const QList<Achievement> table{
        a("first_round", "First round", "Finish your first scored round.", "emoji_events_outlined",
          [](const AchievementStats &s) { return nth(s.roundDates, 1); }),
        a("rounds_10", "10 rounds", "Finish 10 scored rounds.", "emoji_events_outlined",
          [](const AchievementStats &s) { return nth(s.roundDates, 10); }),
        a("rounds_50", "50 rounds", "Finish 50 scored rounds.", "emoji_events",
          [](const AchievementStats &s) { return nth(s.roundDates, 50); }),
        a("first_practice", "First practice session", "Log your first shot-clock or arrow-counter practice session.",
          "timer_outlined", [](const AchievementStats &s) { return nth(s.practiceDates, 1); }),
        a("arrows_500", "500 practice arrows", "Log 500 arrows across your practice sessions.", "timer",
          [](const AchievementStats &s) { return cumulativeCrossing(s.cumulativeArrows); }),
        a("first_tuning", "First tuning session", "Start a guided tuning workflow.", "build_outlined",
          [](const AchievementStats &s) { return s.firstTuningAt; }),
        a("first_form_check", "First form check", "Score your form from a photo.", "accessibility_new",
          [](const AchievementStats &s) { return s.firstFormCheckAt; }),
        a("first_draw_cycle", "First draw-cycle analysis", "Analyze a full draw-hold-release video.", "timeline",
          [](const AchievementStats &s) { return s.firstDrawCycleAt; }),
        a("first_program", "Finished a practice program", "Complete every session in a structured practice program.",
          "checklist", [](const AchievementStats &s) { return s.firstProgramFinishedAt; }),
        a("streak_3", "3-day streak", "Shoot or practice 3 days in a row.", "local_fire_department_outlined",
          [](const AchievementStats &s) { return reached(s, 3); }),
        a("streak_7", "7-day streak", "Shoot or practice 7 days in a row.", "local_fire_department_outlined",
          [](const AchievementStats &s) { return reached(s, 7); }),
        a("streak_30", "30-day streak", "Shoot or practice 30 days in a row.", "local_fire_department",
          [](const AchievementStats &s) { return reached(s, 30); }),
    };
    return table;
}

StreakInfo computeStreak(const QList<QDateTime> &times, const QDateTime &now)
{
    QList<QDate> days;
    days.reserve(times.size());
    // Each time is reduced to its local date, so a UTC time near midnight counts for the day the
    // archer saw on the clock.
    for (const QDateTime &time : times)
        days.append(time.timeSpec() == Qt::LocalTime ? time.date() : time.toLocalTime().date());
    std::sort(days.begin(), days.end());
    // unique removes only neighbouring duplicates, hence the sort before it. Two sessions on one
    // day must become one, or the second would break the run below.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    StreakInfo info;
    if (days.isEmpty())
        return info;
    int run = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        // Active days 1, 2, 3, 5 and 6 give runs of 1, 2, 3, 1 and 2, so the longest is 3.
        run = (i > 0 && days[i - 1].addDays(1) == days[i]) ? run + 1 : 1;
        // try_emplace keeps the existing date, so a later run of the same length does not move an
        // earned streak. In the example, length 2 stays at day 2 and not day 6.
        info.firstReached.try_emplace(run, days[i]);
        info.longest = std::max(info.longest, run);
    }
    const QDate today = now.toLocalTime().date();
    const QDate last = days.last();
    // A last day of yesterday still counts, since today may yet be added. Anything else leaves
    // current at 0, while longest and firstReached stay filled in.
    if (last != today && last != today.addDays(-1))
        return info;
    info.current = 1;
    // Walks back from the last day until the first gap: days 1, 2, 3, 5 and 6 give a current
    // streak of 2.
    for (qsizetype i = days.size() - 1; i > 0 && days[i - 1].addDays(1) == days[i]; --i)
        ++info.current;
    return info;
}

// Needs the totals in time order. Totals of 200, 480 and 530 give the time of the third session.
std::optional<QDateTime> cumulativeCrossing(const QList<QPair<QDateTime, int>> &runningTotals)
{
    for (const auto &[time, total] : runningTotals) {
        if (total >= 500)
            return time;
    }
    return std::nullopt;
}

AchievementStats AchievementStats::compute(qint64 archerId, const DrawCycleRepository &draws,
                                           const FormCheckRepository &forms, const PracticeSessionRepository &practice,
                                           const ProfileRepository &profiles, const ProgramRepository &programs,
                                           const ShootRepository &rounds, const TuningRepository &tuning,
                                           const QDateTime &now)
{
    AchievementStats stats;
    // Light records sorted in place of whole rows.
    struct Stamp
    {
        // Points into the repository's own list to avoid copying dates, so it is valid only while
        // that list stays unchanged.
        const QDateTime *at;
        int arrows;
    };
    const auto byTime = [](const Stamp &a, const Stamp &b) { return *a.at < *b.at; };
    std::vector<Stamp> stamps;
    // The finished rounds the archer shot in (as historyFor lists them), read in place.
    for (const ShootRound &round : rounds.rounds()) {
        if (round.finishedAt && std::any_of(round.archers.begin(), round.archers.end(),
                                            [&](const RoundArcher &a) { return a.profileId == archerId; }))
            stamps.push_back({&*round.finishedAt, 0});
    }
    // nth() takes the tenth or fiftieth entry by position, so the dates have to be ascending.
    std::stable_sort(stamps.begin(), stamps.end(), byTime);
    stats.roundDates.reserve(qsizetype(stamps.size()));
    for (const Stamp &stamp : stamps)
        stats.roundDates.append(*stamp.at);

    // Practice sessions are placed by their start time, whereas rounds above use their finish
    // time.
    stamps.clear();
    for (const PracticeSessionEntry &session : practice.entries()) {
        if (session.archerId == archerId)
            stamps.push_back({&session.startedAt, session.totalArrows});
    }
    std::stable_sort(stamps.begin(), stamps.end(), byTime);
    int running = 0;
    stats.practiceDates.reserve(qsizetype(stamps.size()));
    stats.cumulativeArrows.reserve(qsizetype(stamps.size()));
    for (const Stamp &stamp : stamps) {
        stats.practiceDates.append(*stamp.at);
        // Sessions of 200, 280 and 50 arrows give running totals of 200, 480 and 530, each paired
        // with its session's start.
        running += stamp.arrows;
        stats.cumulativeArrows.append({*stamp.at, running});
    }

    // Tuning sessions are matched through their bow, so the bow ids are collected first; bows
    // without an id are skipped.
    QSet<qint64> bowIds;
    for (const BowProfile &bow : profiles.bows()) {
        if (bow.id)
            bowIds.insert(*bow.id);
    }
    QList<QDateTime> tuningStarts;
    for (const TuningSession &session : tuning.sessions()) {
        if (bowIds.contains(session.bowId))
            tuningStarts.append(session.startedAt);
    }
    stats.firstTuningAt = earliest(tuningStarts);

    QList<QDateTime> finished;
    for (const ProgramEnrollment &enrollment : programs.finishedFor(archerId))
        finished.append(*enrollment.finishedAt);
    stats.firstProgramFinishedAt = earliest(finished);

    // Rounds and practice feed the same streak, so a round one day and practice the next make two
    // days. The joined list is unsorted, which computeStreak() allows.
    QList<QDateTime> all = stats.roundDates;
    all.append(stats.practiceDates);
    stats.streak = computeStreak(all, now);

    QList<QDateTime> formTimes;
    for (const FormCheckEntry &entry : forms.forArcher(archerId))
        formTimes.append(entry.recordedAt);
    stats.firstFormCheckAt = earliest(formTimes);

    QList<QDateTime> drawTimes;
    for (const DrawCycleEntry &entry : draws.forArcher(archerId))
        drawTimes.append(entry.recordedAt);
    stats.firstDrawCycleAt = earliest(drawTimes);
    return stats;
}

#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class DrawCycleRepository;
class FormCheckRepository;
class PracticeSessionRepository;
class ProfileRepository;
class ProgramRepository;
class ShootRepository;
class TuningRepository;

// Day streaks over the days an archer shot a round or practised.
struct StreakInfo
{
    // The run ending today or yesterday; 0 when the last active day is older.
    int current = 0;
    int longest = 0;
    // For each run length 1..longest, the first day a run reached it.
    std::map<int, QDate> firstReached;

    bool operator==(const StreakInfo &) const = default;
};

// One archer's inputs to the achievements, computed fresh from the loaded lists.
struct AchievementStats
{
    StreakInfo streak;
    QList<QDateTime> roundDates;
    QList<QDateTime> practiceDates;
    QList<QPair<QDateTime, int>> cumulativeArrows;
    std::optional<QDateTime> firstTuningAt;
    std::optional<QDateTime> firstFormCheckAt;
    std::optional<QDateTime> firstDrawCycleAt;
    std::optional<QDateTime> firstProgramFinishedAt;

    // Reads only the repositories' in-memory lists. Tuning counts on the bows the
    // profile store lists (those of the active archer).
    static AchievementStats compute(qint64 archerId, const DrawCycleRepository &draws, const FormCheckRepository &forms,
                                    const PracticeSessionRepository &practice, const ProfileRepository &profiles,
                                    const ProgramRepository &programs, const ShootRepository &rounds,
                                    const TuningRepository &tuning, const QDateTime &now);
};

struct Achievement
{
    QString id;
    QString title;
    QString description;
    // A stock icon name.
    QString icon;
    std::function<std::optional<QDateTime>(const AchievementStats &)> earnedAt;
};

// The twelve achievements, in the order callers walk them.
const QList<Achievement> &achievements();

// Streaks over local calendar dates; `now` decides today and yesterday.
StreakInfo computeStreak(const QList<QDateTime> &times, const QDateTime &now);
// The time of the first running total of 500 or more.
std::optional<QDateTime> cumulativeCrossing(const QList<QPair<QDateTime, int>> &runningTotals);

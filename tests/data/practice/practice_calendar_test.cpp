/*
 * Checks that streaks, daily totals and leaderboard groups follow the local calendar date rather
 * than elapsed hours. The fixture switches the process to a zone with a clock change for the
 * length of each test, and the times built by at() are read in that zone. Streaks and leaderboards
 * are computed from plain lists, while the daily total goes through a repository on an in-memory
 * database with a settable clock.
 */
#include "data/practice/achievements.h"
#include "data/practice/leaderboard.h"
#include "data/practice/practice_session_repository.h"

#include "data/store_test_db.h"

#include <ctime>

namespace {

// Runs a test in a zone with summer time (clocks go forward on 2026-03-08).
class SummerTimeZone
{
public:
    // Both members are read before the body overwrites TZ. The flag is needed because qgetenv
    // returns an empty array for an unset variable as well as for an empty one.
    SummerTimeZone() : _old(qgetenv("TZ")), _had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "America/New_York");
        // The C library keeps its own copy of the zone rules, and tzset makes it read TZ again.
        // Without it, local times could still follow the previous zone.
        tzset();
    }
    // Puts the environment back, removing TZ if it was not set before, so that later tests in the
    // same process run in their usual zone.
    ~SummerTimeZone()
    {
        if (_had)
            qputenv("TZ", _old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray _old;
    bool _had;
};

QDateTime at(int month, int day, int hour = 12, int minute = 0)
{
    // Without an explicit zone, QDateTime means local time, so the same call names a different
    // instant outside the fixture.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

} // namespace

class PracticeCalendar : public ::testing::Test
{
protected:
    // As a fixture member it is built before the test body and destroyed after it, so it covers
    // all times the body creates.
    SummerTimeZone zone;
};

TEST_F(PracticeCalendar, StreaksCountCalendarDaysAcrossTheClockChange)
{
    // 2026-03-07 to 03-09 spans the 23-hour day; late and early times on each side.
    const QList<QDateTime> days{at(3, 9, 0, 30), at(3, 7, 23, 30), at(3, 8, 3, 30), at(3, 8, 23, 59), at(3, 7, 1)};
    // The input is unsorted and has two times on both the 7th and the 8th, yet counts as three
    // days. Midnight on the 7th to midnight on the 9th is only 47 hours, so whole 24-hour steps
    // would give one day between them instead of two.
    const StreakInfo run = computeStreak(days, at(3, 9, 20));
    EXPECT_EQ(run.longest, 3);
    EXPECT_EQ(run.current, 3);
    EXPECT_EQ(run.firstReached.at(3), QDate(2026, 3, 9));

    // Days 1, 2, 3 and 10..16.
    QList<QDateTime> month;
    for (int d : {1, 2, 3, 10, 11, 12, 13, 14, 15, 16})
        month << at(3, d, 22);
    const StreakInfo info = computeStreak(month, at(3, 17, 9));
    EXPECT_EQ(info.longest, 7);
    // Maps a streak length to the day it was first reached. The second run starts on the 10th, but
    // lengths 1 to 3 keep their dates from the first run. Length 4 is new on the 13th and length 7
    // on the 16th.
    const std::map<int, QDate> expected{{1, {2026, 3, 1}},  {2, {2026, 3, 2}},  {3, {2026, 3, 3}},  {4, {2026, 3, 13}},
                                        {5, {2026, 3, 14}}, {6, {2026, 3, 15}}, {7, {2026, 3, 16}}};
    EXPECT_EQ(info.firstReached, expected);
    EXPECT_EQ(info.current, 7); // last day yesterday
    EXPECT_EQ(computeStreak(month, at(3, 18, 9)).current, 0); // two days ago
    EXPECT_EQ(computeStreak(month, at(3, 18, 9)).longest, 7);
    EXPECT_EQ(computeStreak(month, at(3, 12, 9)).current, 0); // the clock set back: last day in the future
    EXPECT_EQ(computeStreak({}, at(3, 12)), StreakInfo{});

    // Fills in only the streak part of the stats, so the dates come from firstReached: the 3rd for
    // three days and the 16th for seven. The longest run is 7, so the 30-day one has no date.
    const auto earned = [&](const char *id) {
        AchievementStats stats;
        stats.streak = info;
        for (const Achievement &a : achievements())
            if (a.id == QLatin1String(id))
                return a.earnedAt(stats);
        // The return type is deduced, so this must be the same optional type that earnedAt gives.
        return std::optional<QDateTime>();
    };
    EXPECT_EQ(earned("streak_3")->date(), QDate(2026, 3, 3));
    EXPECT_EQ(earned("streak_7")->date(), QDate(2026, 3, 16));
    EXPECT_FALSE(earned("streak_30"));
}

TEST_F(PracticeCalendar, TodayTotalCountsOnlyTodaysLocalDate)
{
    FakeClock clock(at(3, 8, 0, 30));
    auto db = AppDatabase::openFile(QStringLiteral(":memory:"));
    const qint64 archer = db->db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("A")},
                                                                      {QStringLiteral("created_at"), 0}});
    const qint64 other = db->db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("B")},
                                                                     {QStringLiteral("created_at"), 0}});
    PracticeSessionRepository practice(*db, clock);
    practice.load();
    const auto add = [&](qint64 who, const QDateTime &start, int arrows) {
        PracticeSessionEntry e;
        e.archerId = who;
        e.startedAt = start;
        e.formatLabel = QStringLiteral("WA 18m");
        e.totalArrows = arrows;
        practice.add(e);
    };
    add(archer, at(3, 7, 23, 59), 30);
    add(archer, at(3, 8, 0, 10), 12);
    add(archer, at(3, 8, 6), 6);
    add(other, at(3, 8, 0, 20), 100);
    // The archer's sessions on the 8th give 12 + 6 = 18. The one at 23:59 is only 31 minutes
    // before the clock's 0:30 but belongs to the 7th, and the one at 6:00 counts although it lies
    // ahead of the clock. The other archer's 100 arrows stay out.
    EXPECT_EQ(practice.todayTotal(archer), 18);
    // Moving the clock is enough to change the answer, with no reload between the two calls.
    clock.set(at(3, 7, 23, 59));
    EXPECT_EQ(practice.todayTotal(archer), 30);
}

TEST_F(PracticeCalendar, LeaderboardGroupsByLocalDayAndFormat)
{
    EXPECT_TRUE(groupLeaderboard({}).isEmpty());
    const auto entry = [](const char *name, const char *format, const QDateTime &start, int points) {
        return LeaderboardEntry{QString::fromLatin1(name), QStringLiteral("Round"), QString::fromLatin1(format), start,
                                points, 30};
    };
    // Ann and Ben shot the same format an hour apart but on either side of midnight, so they land
    // in different groups. Eve and Fay have no format and share a group of their own.
    const QList<LeaderboardGroup> groups = groupLeaderboard({
        entry("Ann", "wa18", at(3, 7, 23, 30), 250),
        entry("Ben", "wa18", at(3, 8, 0, 30), 270),
        entry("Cal", "vegas", at(3, 8, 10), 280),
        entry("Dee", "wa18", at(3, 8, 11), 290),
        entry("Eve", "", at(3, 8, 12), 10),
        entry("Fay", "", at(3, 8, 13), 20),
        entry("Gus", "wa18", at(3, 8, 14), 290),
    });
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups.at(0).day, QDate(2026, 3, 8));
    EXPECT_EQ(groups.at(0).format, QStringLiteral("wa18"));
    QStringList names;
    for (const LeaderboardEntry &e : groups.at(0).entries)
        names << e.athleteName;
    // Highest points first. Dee and Gus tie at 290, and Dee, who started earlier and is listed
    // earlier, stays ahead.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Dee"), QStringLiteral("Gus"), QStringLiteral("Ben")}));
    EXPECT_EQ(groups.at(1).format, QStringLiteral("vegas"));
    EXPECT_EQ(groups.at(2).format, QString());
    EXPECT_EQ(groups.at(2).entries.first().athleteName, QStringLiteral("Fay"));
    // The newer day comes first, so Ann's lone entry on the 7th is in the last group, although it
    // was passed in first.
    EXPECT_EQ(groups.at(3).day, QDate(2026, 3, 7));
    EXPECT_EQ(groups.at(3).entries.size(), 1);
}

// The memo of local times the event readers and the store use: the same answers as
// QDateTime's own, across both daylight-saving changes, and only within its scope.

#include "support/local_time_memo.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

class EventsLocalTimes : public ::testing::Test
{
protected:
    void SetUp() override { setZone("America/New_York"); }
    void TearDown() override
    {
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
    }
    static void setZone(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

    const QByteArray oldTz = qgetenv("TZ");
};

TEST_F(EventsLocalTimes, AnswersAsQDateTimeAcrossBothChanges)
{
    const LocalTimeMemo memo;
    // Every half hour over the spring gap (14 March 2027) and the repeated hour (7 November).
    for (const QDate day : {QDate(2027, 3, 14), QDate(2027, 11, 7)}) {
        const qint64 from = QDateTime(day.addDays(-1), QTime(22, 0)).toMSecsSinceEpoch();
        for (int step = 0; step < 16; ++step) {
            const qint64 ms = from + qint64(step) * 30 * 60 * 1000;
            // Twice each, so the second answer comes from the memo.
            for (int pass = 0; pass < 2; ++pass) {
                const QDateTime time = LocalTimeMemo::fromMs(ms);
                EXPECT_EQ(time, QDateTime::fromMSecsSinceEpoch(ms));
                EXPECT_EQ(time.time(), QDateTime::fromMSecsSinceEpoch(ms).time());
                // 01:30 on 7 November comes twice, an hour apart: each gives its own instant back.
                EXPECT_EQ(LocalTimeMemo::toMs(time), ms) << time.toString(Qt::ISODate).toStdString();
            }
        }
        EXPECT_EQ(LocalTimeMemo::midnight(day), QDateTime(day, QTime(0, 0)));
        EXPECT_EQ(LocalTimeMemo::midnight(day), QDateTime(day, QTime(0, 0)));
    }
    const QDateTime wall(QDate(2027, 11, 7), QTime(1, 30));
    EXPECT_EQ(LocalTimeMemo::toMs(wall), wall.toMSecsSinceEpoch());
    EXPECT_EQ(LocalTimeMemo::toMs(QDateTime()), QDateTime().toMSecsSinceEpoch());
    const QDateTime utc(QDate(2027, 6, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(LocalTimeMemo::toMs(utc), utc.toMSecsSinceEpoch());
}

TEST_F(EventsLocalTimes, AnotherZoneAfterTheScopeEnds)
{
    const QDate day(2027, 6, 1);
    const qint64 newYork = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    {
        const LocalTimeMemo memo;
        EXPECT_EQ(LocalTimeMemo::fromMs(newYork).time(), QTime(0, 0));
        const LocalTimeMemo nested;
        setZone("Asia/Tokyo");
        // Inside the scope the zone is taken as fixed.
        EXPECT_EQ(LocalTimeMemo::fromMs(newYork).time(), QTime(0, 0));
    }
    const LocalTimeMemo memo;
    EXPECT_EQ(LocalTimeMemo::fromMs(newYork).time(), QTime(13, 0));
    EXPECT_EQ(newYork - LocalTimeMemo::toMs(LocalTimeMemo::midnight(day)), qint64(13) * 3600 * 1000);
}

} // namespace

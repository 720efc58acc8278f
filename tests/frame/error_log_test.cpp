#include "common/test_support.h"
#include "data/error_report_table.h"
#include "data/sql_connection.h"
#include "support/error_log.h"

#include <gtest/gtest.h>

#include <QObject>

#include <stdexcept>

namespace {

class ErrorLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log().clear();
        log().setClock(&clock);
        db.execute(QStringLiteral(
            "CREATE TABLE error_reports (id INTEGER PRIMARY KEY AUTOINCREMENT, context TEXT NOT NULL, "
            "message TEXT NOT NULL, occurred_at INTEGER NOT NULL, emailed INTEGER NOT NULL DEFAULT 0)"));
    }
    void TearDown() override
    {
        log().setReportStore(nullptr);
        log().setClock(nullptr);
        log().clear();
    }
    static ErrorLog &log() { return ErrorLog::instance(); }
    qint64 rowCount() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM error_reports")).toLongLong(); }

    FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(18, 4, 5, 123))};
    SqlConnection db{QStringLiteral(":memory:")};
    ErrorReportTable reports{db};
};

TEST_F(ErrorLogTest, RingKeepsTheLastTwentyLinesInOrder)
{
    EXPECT_EQ(log().snapshot(), QStringLiteral("(no errors recorded this session)"));
    for (int i = 1; i <= 21; ++i)
        ErrorLog::record(QStringLiteral("Catalog refresh"), QStringLiteral("failure %1").arg(i));

    const QStringList lines = log().lines();
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.first(), QStringLiteral("2026-03-07T18:04:05.123  Catalog refresh: failure 2"));
    EXPECT_EQ(lines.last(), QStringLiteral("2026-03-07T18:04:05.123  Catalog refresh: failure 21"));
    EXPECT_TRUE(log().snapshot().startsWith(lines[0] + QStringLiteral("\n\n") + lines[1]));
}

TEST_F(ErrorLogTest, TableKeepsTheNewestFiveHundredRows)
{
    EXPECT_FALSE(log().persist(QStringLiteral("Cloud sync"), QStringLiteral("no database")));
    EXPECT_FALSE(log().recentlyEmailed(QStringLiteral("Cloud sync")));

    log().setReportStore(&reports);
    db.transaction([&] {
        for (int i = 0; i < 500; ++i)
            log().persist(QStringLiteral("Cloud sync"), QStringLiteral("e%1").arg(i));
    });
    ASSERT_EQ(rowCount(), 500);
    const auto newest = log().persist(QStringLiteral("Cloud sync"), QStringLiteral("e500"));
    ASSERT_TRUE(newest);
    EXPECT_EQ(rowCount(), 500);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MIN(message) FROM error_reports WHERE message = 'e0'")),
              QVariant());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX(id) FROM error_reports")).toLongLong(), *newest);
}

TEST_F(ErrorLogTest, RecentlyEmailedCountsOnlySentRowsOfTheLastHour)
{
    log().setReportStore(&reports);
    const auto unsent = log().persist(QStringLiteral("Coach chat"), QStringLiteral("x"));
    ASSERT_TRUE(unsent);
    EXPECT_FALSE(log().recentlyEmailed(QStringLiteral("Coach chat")));

    log().markEmailed(*unsent);
    EXPECT_TRUE(log().recentlyEmailed(QStringLiteral("Coach chat")));
    EXPECT_FALSE(log().recentlyEmailed(QStringLiteral("Form check")));

    clock.advanceMs(3600 * 1000);
    EXPECT_FALSE(log().recentlyEmailed(QStringLiteral("Coach chat")));
}

TEST_F(ErrorLogTest, SecretsAreScrubbedFromRingAndTable)
{
    struct Case
    {
        const char *text;
        const char *scrubbed;
    };
    const Case cases[] = {
        {"mail to jane.doe+bow@example.co.uk failed", "mail to [email] failed"},
        {"Authorization: Bearer eyJhbGciOi.eyJzdWIi.sig-1_2 rejected", "Authorization: Bearer [redacted] rejected"},
        {"token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.abc expired", "token [redacted] expired"},
        {"key sk-ant-api03-ABCDEFGHijklmnop1234 invalid", "key [redacted] invalid"},
        {"google AIzaSyA1234567890abcdefghijklmnopqrstu", "google [redacted]"},
        {"GET /rest/v1/x?apikey=pub123&select=*", "GET /rest/v1/x?apikey=[redacted]&select=*"},
        {"{\"api_key\": \"s3cr3t\", \"n\": 1}", "{\"api_key\": \"[redacted]\", \"n\": 1}"},
        {"HTTP 503 from server", "HTTP 503 from server"},
    };
    log().setReportStore(&reports);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorLog::scrub(QString::fromUtf8(c.text)), QString::fromUtf8(c.scrubbed));
    }

    ErrorLog::record(QStringLiteral("Sign in/up"), QStringLiteral("user a@b.io: Bearer abc.def"));
    EXPECT_TRUE(log().lines().last().endsWith(QStringLiteral("Sign in/up: user [email]: Bearer [redacted]")));
    log().persist(QStringLiteral("Sign in/up"), QStringLiteral("key sk-proj-ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT message FROM error_reports")).toString(),
              QStringLiteral("key [redacted]"));
}

TEST_F(ErrorLogTest, UncaughtErrorsAreLoggedWithThePrefix)
{
    QObject sender;
    QObject::connect(&sender, &QObject::objectNameChanged, [] { throw std::runtime_error("slot broke"); });
    EXPECT_FALSE(deliverLoggingErrors([&] {
        sender.setObjectName(QStringLiteral("fire")); // emits, the slot throws
        return true;
    }));
    ASSERT_EQ(log().lines().size(), 1);
    EXPECT_TRUE(log().lines().first().startsWith(QStringLiteral("2026-03-07T18:04:05.123  Uncaught error: slot broke\n")));

    // A normal delivery passes its answer through.
    EXPECT_TRUE(deliverLoggingErrors([] { return true; }));

    installErrorLogHooks();
    installErrorLogHooks(); // a second call changes nothing
    qCritical("render target lost");
    EXPECT_TRUE(log().lines().last().contains(QStringLiteral("  Qt error: render target lost\n")));
    qWarning("only a warning");
    EXPECT_EQ(log().lines().size(), 2);
}

} // namespace

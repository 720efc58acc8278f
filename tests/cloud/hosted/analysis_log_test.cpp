/*
 * Follows measured values from cleaning through a local table to the upload in batches, and flags
 * with their photos to the backend. The store tests use an in-memory database, a hand-driven clock
 * and timer, and an uploader that records batches, fails chosen calls or holds one open. A capture
 * stores a row and sets a timer; the timer or an explicit flush sends what is unsent, and the
 * `uploaded` column tells where a row stands. The last test puts the backend uploader in place of
 * the scripted one, and its device must be signed up before anything can be sent.
 */
#include "cloud/future_chain.h"
#include "data/app_database.h"
#include "feedback/analysis_log.h"
#include "feedback/backend_analysis_uploader.h"

#include "cloud/hosted/hosted_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <QPromise>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(HostedAnalysisLog, CleaningDropsNonFiniteAndRoundsToThousandths)
{
    MetricMap nested;
    // Rounds up in the third place, 1.23456 to 1.235, which shows that cleaning reaches into
    // nested maps too.
    nested.insert(QStringLiteral("z"), 1.23456);
    nested.insert(QStringLiteral("bad"), nan);
    nested.insert(QStringLiteral("n"), 7);
    MetricMap in;
    in.insert(QStringLiteral("nan"), nan);
    in.insert(QStringLiteral("inf"), -inf);
    in.insert(QStringLiteral("a"), 0.12345);
    // A half goes away from zero: -0.0005 is -0.5 thousandths and becomes -0.001, not 0.
    in.insert(QStringLiteral("b"), -0.0005);
    // The NaN is taken out and the list closes up from four entries to three. 2.00049 becomes 2.0,
    // and the integer 3 stays an integer beside the double 1.0.
    in.insert(QStringLiteral("list"), QCborArray{1.0, nan, 2.00049, 3});
    in.insert(QStringLiteral("map"), nested);
    in.insert(QStringLiteral("text"), QStringLiteral("x"));
    in.insert(QStringLiteral("flag"), true);
    // A null that was put in deliberately is kept, unlike NaN and infinity, whose keys vanish.
    in.insert(QStringLiteral("none"), QCborValue(nullptr));
    // Keys appear in the order of insertion, as z before n shows, so the expected text depends on
    // the order of the inserts above.
    EXPECT_EQ(metric_json::text(AnalysisLog::clean(in)),
              QStringLiteral(R"({"a":0.123,"b":-0.001,"list":[1.0,2.0,3],"map":{"z":1.235,"n":7},"text":"x","flag":true,"none":null})"));
    // The stored text reads back in the same order.
    const QString text = metric_json::text(AnalysisLog::clean(in));
    // Besides the order, the number types must survive: if 1.0 were read back as the integer 1,
    // the second text would differ.
    EXPECT_EQ(metric_json::text(metric_json::parse(text).value()), text);
}

// Records each batch; fails the calls whose numbers are listed.
class ScriptedUploader final : public AnalysisUploader
{
public:
    bool signedIn() const override { return online; }
    QFuture<void> uploadMetrics(const QJsonArray &rows) override
    {
        // Counted before the check, so the numbers in failCalls start at one. A failed call is
        // counted but not recorded, which is why batches can be shorter than calls.
        ++calls;
        if (failCalls.contains(calls))
            return failedFuture<void>(std::make_exception_ptr(std::runtime_error("backend down")));
        batches.push_back(rows);
        if (hold) {
            // The promise is kept in a member because the returned future is finished later, from
            // release().
            held = std::make_shared<QPromise<void>>();
            held->start();
            return held->future();
        }
        return readyFuture();
    }
    void release()
    {
        // Cleared before the promise is finished, since finishing lets the log go on to its next
        // batch, and that one must not be held as well. Call this only after an upload was held;
        // until then there is no promise to finish.
        hold = false;
        held->finish();
    }
    QFuture<void> uploadFlag(const QJsonObject &row) override
    {
        flags.push_back(row);
        return readyFuture();
    }
    QFuture<QString> uploadMedia(const QString &, int n, const QByteArray &) override
    {
        // Answers with the number itself as the stored path, without keeping the bytes.
        return readyFuture(QString::number(n));
    }

    bool online = true;
    bool hold = false; // metrics uploads wait for release()
    std::shared_ptr<QPromise<void>> held;
    int calls = 0;
    QList<int> failCalls;
    std::vector<QJsonArray> batches;
    std::vector<QJsonObject> flags;
};

class HostedAnalysisLogStore : public ::testing::Test
{
protected:
    HostedAnalysisLogStore() : db(AppDatabase::openFile(QStringLiteral(":memory:")))
    {
        // The log gets plain pointers to the database, uploader, timers and clock. It is created
        // last and is the last member, so it is destroyed before the things it points to. The
        // empty option is the folder for flag photos.
        log = std::make_unique<AnalysisLog>(AnalysisLog::Options{db.get(), &uploader, {}, &timers, &clock});
    }

    std::optional<AnalysisRecord> capture(double value)
    {
        // Moves the clock so that no two captures share a time, which gives "oldest first" a
        // definite meaning.
        clock.advanceMs(1);
        MetricMap m;
        m.insert(QStringLiteral("v"), value);
        return log->capture(AnalysisKind::chrono, [m] { return m; });
    }
    // Takes a raw SQL condition; the condition 1 counts the whole table.
    int count(const QString &where)
    {
        return db->db().scalar(QStringLiteral("SELECT COUNT(*) FROM analysis_log WHERE ") + where).toInt();
    }
    void flush() { awaitResult(log->flush()); }

    std::unique_ptr<AppDatabase> db;
    ScriptedUploader uploader;
    ManualScheduler timers;
    FakeClock clock;
    std::unique_ptr<AnalysisLog> log;
};

TEST_F(HostedAnalysisLogStore, BatchesOfAHundredOldestFirstAndAFailedBatchWaits)
{
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(capture(i));
    EXPECT_EQ(count(QStringLiteral("uploaded = 0")), 250);
    // One flush three seconds after the last capture.
    uploader.failCalls = {2};
    // The captures moved only the clock, not the timers, so the full three seconds are still to
    // run: nothing at 2999 ms, the flush at 3000.
    timers.advance(2999);
    EXPECT_EQ(uploader.calls, 0);
    timers.advance(1);
    // The second batch fails: waited for until its failure is handled, not only sent.
    ASSERT_TRUE(waitUntil([&] { return uploader.calls == 2 && log->lastError(); }));
    ASSERT_EQ(uploader.batches.size(), 1u);
    EXPECT_EQ(uploader.batches[0].size(), 100);
    // The first value captured was 0, so the oldest row leads the first batch.
    EXPECT_EQ(uploader.batches[0][0].toObject()["metrics"].toObject()["v"].toDouble(), 0.0);
    // Only the 100 rows of the batch that succeeded are marked. The 100 that failed and the 50
    // never tried remain, and the failure ended the run without a third call.
    EXPECT_EQ(count(QStringLiteral("uploaded = 0")), 150);
    EXPECT_EQ(log->lastError(), QStringLiteral("backend down"));

    flush();
    // Four calls were made by now, but the failed one left no batch. The retry sends values 100 to
    // 199 and then 200 to 249, so the last entry of the last batch is 249.
    ASSERT_EQ(uploader.batches.size(), 3u);
    EXPECT_EQ(uploader.batches[1].size(), 100);
    EXPECT_EQ(uploader.batches[2].size(), 50);
    EXPECT_EQ(uploader.batches[2][49].toObject()["metrics"].toObject()["v"].toDouble(), 249.0);
    EXPECT_EQ(count(QStringLiteral("uploaded = 1")), 250);
    // A run that succeeds clears the error left by the one before.
    EXPECT_FALSE(log->lastError());
    const QJsonObject row = uploader.batches[0][0].toObject();
    EXPECT_EQ(row["kind"].toString(), QStringLiteral("chrono"));
    EXPECT_EQ(row["algo_version"].toString(), QStringLiteral("chrono-4"));
    EXPECT_EQ(row["app_version"].toString(), QStringLiteral("1.82.0"));
    EXPECT_EQ(row["platform"].toString(), QStringLiteral("windows"));
    // The first capture moved the clock by one millisecond before the record was made.
    EXPECT_TRUE(row["created_at"].toString().endsWith(QStringLiteral(".001Z")));
}

TEST_F(HostedAnalysisLogStore, AnAnnotationDuringAnUploadGoesUpWithTheNextBatch)
{
    const auto record = capture(1);
    ASSERT_TRUE(record);
    uploader.hold = true;
    const QFuture<void> running = log->flush();
    // flush() reaches the uploader before it returns. Checking that here makes sure the annotation
    // below really falls into the time of the upload.
    ASSERT_EQ(uploader.calls, 1);
    MetricMap extra;
    extra.insert(QStringLiteral("reference_fps"), 312.5);
    log->annotate(*record, extra);
    uploader.release();
    awaitResult(running);
    // The batch in flight carried the old values; the row stays unsent until the new ones went up.
    ASSERT_EQ(uploader.batches.size(), 2u);
    EXPECT_FALSE(uploader.batches[0][0].toObject()["metrics"].toObject().contains(QStringLiteral("reference_fps")));
    // No second flush was asked for: the run in progress noticed the changed row and sent it
    // again, and its future finished only after that.
    EXPECT_EQ(uploader.batches[1][0].toObject()["metrics"].toObject()["reference_fps"].toDouble(), 312.5);
    EXPECT_EQ(count(QStringLiteral("uploaded = 0")), 0);
}

TEST_F(HostedAnalysisLogStore, SharingOffSignedOutAndFlagOnlyRows)
{
    // Written before init(), which takes the sharing choice from the stored settings.
    db->setSetting(QStringLiteral("analysis_sharing"), QStringLiteral("0"));
    log->init();
    EXPECT_FALSE(log->sharing());
    const auto record = capture(1.5);
    ASSERT_TRUE(record);
    // With sharing off a capture still returns a record that can be flagged later, but it stores
    // no row and sets no timer.
    EXPECT_EQ(count(QStringLiteral("1")), 0);
    EXPECT_EQ(timers.active(), 0u);

    MetricMap extra;
    extra.insert(QStringLiteral("reference_fps"), 312.5);
    log->annotate(*record, extra);
    // Annotating a record without a row must not create one.
    EXPECT_EQ(count(QStringLiteral("1")), 0);

    // A flag on a record never stored keeps the row at 2: only the flag goes.
    const FlagOutcome outcome = awaitResult(log->flag(*record, {QStringLiteral("Speed reads too low")}, QStringLiteral("  hm "), extra, {}));
    EXPECT_TRUE(outcome.sent);
    // The flag needs a row to live in. The value 2 keeps its measurements out of the uploads,
    // which take rows at 0.
    EXPECT_EQ(count(QStringLiteral("uploaded = 2 AND flag_sent = 1")), 1);
    EXPECT_EQ(uploader.calls, 0);
    ASSERT_EQ(uploader.flags.size(), 1u);
    EXPECT_EQ(uploader.flags[0]["comment"].toString(), QStringLiteral("hm"));
    EXPECT_EQ(uploader.flags[0]["extra"].toObject()["reference_fps"].toDouble(), 312.5);
    log->setSharing(true);
    flush();
    // Turning sharing on afterwards does not release measurements taken while it was off.
    EXPECT_EQ(uploader.calls, 0);

    // Signed out: nothing is sent, the row waits.
    uploader.online = false;
    ASSERT_TRUE(capture(2.0));
    flush();
    EXPECT_EQ(uploader.calls, 0);
    // The row at 2 is not counted here, so the one waiting is the capture made while signed out.
    EXPECT_EQ(count(QStringLiteral("uploaded = 0")), 1);
    // setSharing() also saved the choice over the 0 written at the start.
    EXPECT_EQ(db->getSetting(QStringLiteral("analysis_sharing")), QStringLiteral("1"));

    // A builder that throws gives no record.
    EXPECT_FALSE(log->capture(AnalysisKind::tear, []() -> MetricMap { throw std::runtime_error("no"); }));
}

TEST(HostedAnalysisFlags, FlagPhotosGoToTheBackendAndCopiesAreRemoved)
{
    DevBackend backend;
    HostedDevice device(backend);
    device.device.signUp(backend, QStringLiteral("flagger@example.test"));
    TempDataDir dir;
    auto db = AppDatabase::openFile(QStringLiteral(":memory:"));
    BackendAnalysisUploader uploader(device.client());
    FakeClock clock;
    const QString media = dir.file(QStringLiteral("flag_media"));
    AnalysisLog log(AnalysisLog::Options{db.get(), &uploader, media, &device.timers, &clock});

    MetricMap metrics;
    metrics.insert(QStringLiteral("avg_fps"), 301.25);
    const auto record = log.capture(AnalysisKind::chrono, [&] { return metrics; });
    ASSERT_TRUE(record);
    // Wider than the stored limit, so the check further down can see the scaling: 2000 pixels
    // become 1280.
    QImage picture(2000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QStringList photos = {dir.file(QStringLiteral("a.jpg")), dir.file(QStringLiteral("gone.jpg")),
                          dir.file(QStringLiteral("c.jpg")), dir.file(QStringLiteral("notes.txt"))};
    // Only the first and third paths get a picture. The second never exists and the fourth holds
    // plain text, so two of the four cannot be sent.
    for (const QString &path : {photos[0], photos[2]}) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(jpegBytes(picture));
    }
    QFile notes(photos[3]);
    notes.open(QIODevice::WriteOnly);
    notes.write("not a picture");
    // Closed by hand because this file object lives on to the end of the test, and its bytes must
    // be on disk before the flag reads them.
    notes.close();

    MetricMap extra;
    extra.insert(QStringLiteral("reference_fps"), 312.5);
    const FlagOutcome outcome = awaitResult(log.flag(*record, {QStringLiteral("Speed reads too high")}, QString(), extra, photos));
    log.annotate(*record, extra);
    EXPECT_TRUE(outcome.sent);

    const QJsonArray flags = backend.rows(QStringLiteral("analysis_flags"));
    ASSERT_EQ(flags.size(), 1);
    const QJsonObject flag = flags[0].toObject();
    const QString prefix = device.device.userId() + QLatin1Char('/') + record->clientId + QLatin1Char('/');
    // Uploads are numbered by the pictures actually sent, so c.jpg, third in the list, becomes
    // 1.jpg here, while its local copy keeps the number of its place, 2.
    EXPECT_EQ(flag["media_paths"].toArray(), (QJsonArray{prefix + "0.jpg", prefix + "1.jpg"}));
    EXPECT_EQ(flag["extra"].toObject()["reference_fps"].toDouble(), 312.5);
    EXPECT_EQ(flag["reasons"].toArray(), QJsonArray{QStringLiteral("Speed reads too high")});
    const QByteArray stored = awaitResult(device.client().download(QStringLiteral("analysis-flags"), prefix + "1.jpg"));
    EXPECT_EQ(QImage::fromData(stored).width(), 1280);
    // The copies were kept as 0.jpg and 2.jpg (notes as 3.txt) and removed once sent.
    const QString json = db->db().scalar(QStringLiteral("SELECT flag_json FROM analysis_log")).toString();
    EXPECT_TRUE(json.contains(record->clientId + QStringLiteral("/0.jpg")));
    EXPECT_TRUE(json.contains(record->clientId + QStringLiteral("/2.jpg")));
    EXPECT_FALSE(json.contains(QStringLiteral("/1.jpg")));
    EXPECT_TRUE(QDir(QDir(media).filePath(record->clientId)).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(json.startsWith(QStringLiteral(R"({"reasons":["Speed reads too high"],"comment":"","media":[)")));

    // The reference value joins the stored measurements and goes up with them.
    device.timers.advance(3000);
    waitUntil([&] { return backend.rows(QStringLiteral("analysis_metrics")).size() == 1; });
    const QJsonArray rows = backend.rows(QStringLiteral("analysis_metrics"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["metrics"].toObject()["reference_fps"].toDouble(), 312.5);
    EXPECT_EQ(rows[0].toObject()["metrics"].toObject()["avg_fps"].toDouble(), 301.25);

    // Signed out: the flag stays stored and unsent.
    awaitResult(device.client().signOut());
    const FlagOutcome later = awaitResult(log.flag(*record, {QStringLiteral("Something else")}, QString(), {}, {}));
    EXPECT_FALSE(later.sent);
    // The second flag replaces the first on the same row, so the sent mark has to fall back to 0
    // or the new flag would never be picked up.
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT flag_sent FROM analysis_log")).toInt(), 0);
}

} // namespace

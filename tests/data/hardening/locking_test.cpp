// The database file shared with readers elsewhere and with a second copy of the program.
#include "common/test_support.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/database_lock.h"
#include "data/profile_repository.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// journal_mode is stored in the file, but synchronous belongs to a connection, so both are read
// through the connection that openFile() set up.
TEST(DataHardeningLocking, FileRunsInWalWithFullSyncs)
{
    TempDataDir dir;
    auto db = AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")));
    EXPECT_EQ(db->db().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(db->db().scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    EXPECT_EQ(db->db().userVersion(), AppDatabase::schemaVersion);
}

TEST(DataHardeningLocking, ReaderHoldingTheFileDoesNotStopASave)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("quivora.db"));
    auto db = AppDatabase::openFile(path);
    FakeClock clock;
    ArcherRepository archers(*db, clock);
    ProfileRepository profiles(*db, archers, clock);
    archers.load();
    profiles.load();

    // A database browser with a read transaction open on the same file.
    SqlConnection reader(path);
    // A plain BEGIN in SQLite takes no snapshot yet; the first read does. The count that follows
    // therefore both checks for zero bows and fixes what this reader sees until its COMMIT.
    reader.execute(QStringLiteral("BEGIN"));
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM bows")).toInt(), 0);

    QElapsedTimer timer;
    timer.start();
    BowProfile bow;
    bow.name = QStringLiteral("Target bow");
    // WAL lets this commit append to the log while the reader holds its snapshot. A save that had
    // to wait would use up the busy timeout, which is the bound checked next.
    const BowProfile saved = profiles.saveBow(bow);
    // Waiting for the reader would take the whole busy wait (the reader never lets go).
    EXPECT_LT(timer.elapsed(), SqlConnection::busyTimeoutMs) << "the save must not wait for the reader";
    ASSERT_TRUE(saved.id);
    EXPECT_EQ(profiles.bows().size(), 1);

    // The reader keeps its snapshot until it ends, then sees the save.
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM bows")).toInt(), 0);
    // Ending the transaction drops the old snapshot, so the next count starts from the latest
    // commit and finds the bow.
    reader.execute(QStringLiteral("COMMIT"));
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM bows")).toInt(), 1);
}

TEST(DataHardeningLocking, CopiesOpeningANewFileAtOnceAllSucceed)
{
    // The overlap depends on thread timing, so the race is run on five fresh files rather than
    // once.
    for (int attempt = 0; attempt < 5; ++attempt) {
        TempDataDir dir;
        const QString path = dir.file(QStringLiteral("quivora.db"));
        constexpr int copies = 4;
        std::atomic<int> ready = 0;
        // One slot per thread, sized up front, so the threads write without a lock and the main
        // thread reads them only after joining.
        std::vector<std::string> failures(copies);
        std::vector<std::thread> threads;
        for (int i = 0; i < copies; ++i) {
            threads.emplace_back([&, i] {
                // Each thread counts itself in and then spins until all four have arrived, so that
                // the opens start as close together as possible.
                ++ready;
                while (ready < copies)
                    std::this_thread::yield();
                // An exception leaving a thread function would end the whole test program, so it
                // is caught here and kept as text for the main thread to report.
                try {
                    auto db = AppDatabase::openFile(path);
                    db->setSetting(QStringLiteral("copy"), QString::number(i));
                } catch (const std::exception &error) {
                    failures[std::size_t(i)] = error.what();
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < copies; ++i)
            EXPECT_EQ(failures[std::size_t(i)], std::string()) << "copy " << i;
        SqlConnection check(path);
        EXPECT_EQ(check.userVersion(), AppDatabase::schemaVersion);
    }
}

} // namespace

namespace {

TEST(DataHardeningLocking, ASecondCopyIsRefusedWithoutTouchingTheDatabase)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("support/quivora.db"));
    auto first = DatabaseLock::acquire(path);
    ASSERT_TRUE(first);
    // The refusal holds within one process too, which is what lets a single test stand in for two
    // copies.
    EXPECT_FALSE(DatabaseLock::acquire(path));
    EXPECT_FALSE(QFile::exists(path));

    first.reset(); // the first copy quits
    EXPECT_TRUE(DatabaseLock::acquire(path));
}

TEST(DataHardeningLocking, AnOpenAddsTheParentIndexesAndKeepsTheVersion)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("quivora.db"));
    {
        // The inner block closes this connection before the file is opened again, so the second
        // open starts from a file already at the current version but lacking two indexes.
        auto db = AppDatabase::openFile(path);
        db->db().execute(QStringLiteral("DROP INDEX round_archers_round_id; DROP INDEX course_targets_course_id"));
    }
    auto db = AppDatabase::openFile(path);
    EXPECT_EQ(db->db().userVersion(), AppDatabase::schemaVersion);
    // The plan's detail text names the index SQLite picks, which shows that the restored index is
    // used for the lookup and not merely present.
    const QString plan = db->db()
                             .rawQuery(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM round_archers WHERE round_id = 1"))
                             .front()
                             .value(QStringLiteral("detail"))
                             .toString();
    EXPECT_TRUE(plan.contains(QStringLiteral("round_archers_round_id"))) << qPrintable(plan);
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'course_targets_course_id'"))
                  .toInt(),
              1);
}

} // namespace

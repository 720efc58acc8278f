// The first sync of a large store against the local stand-in backend: a device
// that never synced pushes everything, then an empty device of the same user pulls
// it all. 500 ring rounds of 2 archers with 72 arrows and 500 3D rounds of 4
// archers with 40 targets: about 150,000 rows with their rounds and round archers.
// QUIVORA_SYNC_BENCH_ROUNDS sets the number of rounds of each kind (e.g. 170 for
// about 50,000 rows). Reported: the time of each sync, the peak resident memory
// growth and the largest request body.
#include "cloud/auth_service.h"
#include "cloud/sync_service.h"
#include "data/app_database.h"

#include "cloud/cloud_test_support.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <functional>
#include <memory>

namespace {

// Runs the event loop until `done` holds, sleeping while no event comes: a
// polling wait would take the processor from the stand-in it waits for.
void waitBlocking(const std::function<bool()> &done)
{
    // WaitForMoreEvents blocks until something arrives, and `done` is checked again only after
    // that. The condition must therefore come true through an event handled in this thread, or the
    // wait never ends.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Peak resident set size of the process in KiB (VmHWM), reset between phases.
qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Where /proc cannot be read, every reading is 0 and so are the growth figures computed from
    // two of them.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so the whole text is read at once instead of looping
    // until atEnd(). A line such as "VmHWM:   5120 kB" loses its label with mid(6), then its
    // padding, and its first word gives 5120.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}
// Writing 5 to clear_refs makes the kernel lower the high-water mark to the current resident size.
// A peakKiB() right after it is thus the baseline of a phase, and a later one less that baseline
// is the growth. If the file cannot be opened, the mark keeps the peak of earlier phases.
void resetPeak()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}

// One client device: its own data directory and database file, a client of the given backend, and
// a sync service over both. Two of them on one backend play the pushing and the pulling side. The
// benchmark declares the backend first, so it is destroyed after them.
struct BenchDevice
{
    explicit BenchDevice(DevBackend &backend)
        : remote(backend), database(AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")))),
          auth(*remote.client), sync(*database, auth, Clock::system())
    {
    }
    // Starts a sync and returns only when its future has finished, so a timer around this call
    // covers the whole run. The lambda refers to the local future, which stays alive for as long
    // as the wait does.
    void runToEnd()
    {
        QFuture<void> run = sync.syncNow();
        waitBlocking([&] { return run.isFinished(); });
    }
    // The order of these members is the order of construction: the database path comes from dir,
    // auth uses the client in remote, and sync uses both database and auth. Destruction runs the
    // other way, so sync goes first and the directory last.
    TempDataDir dir;
    TestDevice remote;
    std::unique_ptr<AppDatabase> database;
    AuthService auth;
    SyncService sync;
};

int roundsOfEachKind()
{
    // An unset or unreadable variable reads as 0, which falls back to 500 just as a negative one
    // does.
    const int fromEnv = qEnvironmentVariableIntValue("QUIVORA_SYNC_BENCH_ROUNDS");
    return fromEnv > 0 ? fromEnv : 500;
}

// Writes `rounds` ring rounds followed by as many 3D rounds. With 500 that is 500 * 2 * 72 =
// 72,000 arrows, 500 * 4 * 40 = 80,000 scores, 3,000 round archers and 1,000 rounds, 156,000 rows
// in all.
void fill(AppDatabase &database, int rounds)
{
    SqlConnection &db = database.db();
    // Starts ten days back and moves on one millisecond per row, so no two rows share an
    // updated_at. At the default size the last row is under three minutes after the first, still
    // well in the past.
    qint64 at = QDateTime::currentMSecsSinceEpoch() - 10LL * 24 * 3600 * 1000;
    db.transaction([&] {
        for (int r = 0; r < 2 * rounds; ++r) {
            const bool ring = r < rounds;
            // Braced lists are evaluated left to right, so started_at takes the time before ++at
            // and updated_at is one millisecond later.
            const qint64 round = db.insert(QStringLiteral("rounds"),
                                           {{QStringLiteral("name"), QStringLiteral("Round %1").arg(r)},
                                            {QStringLiteral("scoring_system"), ring ? QStringLiteral("wa") : QStringLiteral("asa")},
                                            {QStringLiteral("target_count"), ring ? 12 : 40},
                                            {QStringLiteral("started_at"), at},
                                            {QStringLiteral("format"), ring ? QStringLiteral("wa720") : QStringLiteral("3d")},
                                            {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                            {QStringLiteral("updated_at"), ++at}});
            for (int a = 0; a < (ring ? 2 : 4); ++a) {
                const qint64 ra = db.insert(QStringLiteral("round_archers"),
                                            {{QStringLiteral("round_id"), round},
                                             {QStringLiteral("name"), QStringLiteral("Archer %1").arg(a)},
                                             {QStringLiteral("position"), a},
                                             {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                             {QStringLiteral("updated_at"), ++at}});
                if (ring) {
                    // The 72 arrows form 12 ends of 6, in line with target_count above. For i = 41
                    // that is end 6, arrow 5, value 10 - 41 % 4 = 9, and no X because 41 % 7 is 6.
                    for (int i = 0; i < 72; ++i)
                        db.insert(QStringLiteral("round_arrows"),
                                  {{QStringLiteral("round_archer_id"), ra}, {QStringLiteral("end_index"), i / 6},
                                   {QStringLiteral("arrow_index"), i % 6}, {QStringLiteral("value"), 10 - i % 4},
                                   {QStringLiteral("is_x"), i % 7 == 0 ? 1 : 0}, {QStringLiteral("hit_x"), 0.1},
                                   {QStringLiteral("hit_y"), -0.2}, {QStringLiteral("updated_at"), ++at}});
                } else {
                    for (int t = 0; t < 40; ++t)
                        db.insert(QStringLiteral("round_scores"),
                                  {{QStringLiteral("round_archer_id"), ra}, {QStringLiteral("target_index"), t},
                                   {QStringLiteral("points"), 10}, {QStringLiteral("hit_x"), 0.3},
                                   {QStringLiteral("hit_y"), 0.1}, {QStringLiteral("updated_at"), ++at}});
                }
            }
        }
    });
}

// An entry without a "bytes" number counts as 0, and an empty log gives 0. The log is cleared just
// before the push and read after the pull, so the result covers both syncs.
int largestRequestBody(DevBackend &backend)
{
    int largest = 0;
    for (const QJsonValue &entry : backend.log())
        largest = std::max(largest, entry.toObject().value(QStringLiteral("bytes")).toInt());
    return largest;
}

void BM_SyncFirstRun(benchmark::State &state)
{
    const int rounds = roundsOfEachKind();
    for (auto _ : state) {
        state.PauseTiming();
        DevBackend backend;
        BenchDevice pusher(backend);
        pusher.remote.signUp(backend, QStringLiteral("bench@example.test"));
        // A first sync while the store has no rounds gets the start-up exchange out of the way.
        // Filling comes after it, so the timed push is the one that meets the new rows.
        pusher.runToEnd();
        fill(*pusher.database, rounds);
        const qint64 rows = pusher.database->db()
                                .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM round_arrows) + "
                                                       "(SELECT COUNT(*) FROM round_scores) + "
                                                       "(SELECT COUNT(*) FROM round_archers) + (SELECT COUNT(*) FROM rounds)"))
                                .toLongLong();
        // Drops the requests of the sign-up and the first sync, which would otherwise count
        // towards largest_body.
        backend.clearLog();
        resetPeak();
        const qint64 before = peakKiB();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        pusher.runToEnd();
        const double pushS = timer.elapsed() / 1000.0;
        const qint64 pushPeak = peakKiB() - before;

        state.PauseTiming();
        // The sign-in starts the empty device's first run.
        BenchDevice empty(backend);
        awaitResult(empty.remote.client->signInWithPassword(QStringLiteral("bench@example.test"),
                                                           QStringLiteral("archery-123")));
        // The sign-in has been awaited by now, so its own cost is in neither the time nor the
        // memory growth of the pull.
        resetPeak();
        const qint64 beforePull = peakKiB();
        timer.restart();
        // Waits for the run that the sign-in set off instead of calling runToEnd(), which would
        // ask for another sync on top of it.
        waitBlocking([&] { return !empty.sync.running(); });
        const double pullS = timer.elapsed() / 1000.0;
        const qint64 pullPeak = peakKiB() - beforePull;
        // Shows whether the pull was complete: at the default size a full one gives 72,000 arrows.
        const qint64 pulled = empty.database->db().scalar(QStringLiteral("SELECT COUNT(*) FROM round_arrows")).toLongLong();
        state.ResumeTiming();

        state.counters["rows"] = double(rows);
        state.counters["push_s"] = pushS;
        state.counters["pull_s"] = pullS;
        state.counters["push_peak_kib"] = double(pushPeak);
        state.counters["pull_peak_kib"] = double(pullPeak);
        state.counters["pulled_arrows"] = double(pulled);
        state.counters["largest_body"] = double(largestRequestBody(backend));
    }
}
// One iteration already builds a backend, fills a store and runs both syncs, so the library is
// kept from repeating it to reach its usual minimum time. The counters are plain assignments and
// would hold only the last pass anyway.
BENCHMARK(BM_SyncFirstRun)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

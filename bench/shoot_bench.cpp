// Scoring an arrow and hydrating the round store with five years of rounds:
// 1,000 rounds of 3 archers and 60 arrows each, in a database file. The environment
// variable QUIVORA_BENCH_ROUNDS sets another count (e.g. 8000).
#include "data/app_database.h"
#include "data/shoot_repository.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

// Measures loading the round store and writing single scores, all against one database file in a
// temporary directory. StoredRounds fills that file once through plain SQL. Each benchmark then
// opens its own ShootRepository on the shared database and loads it before picking an archer to
// score. The scoring benchmarks write to the same file, so their changes remain for whatever runs
// later in the process.
const int storedRounds = [] {
    bool ok = false;
    // An unset or non-numeric variable leaves ok false, and zero or negative counts are refused
    // too: "8000" gives 8000, while "abc" and "-5" give 1000. The result is therefore at least 1,
    // which the first() calls below rely on.
    const int count = qEnvironmentVariableIntValue("QUIVORA_BENCH_ROUNDS", &ok);
    return ok && count > 0 ? count : 1000;
}();
// Together these give 3 * 10 * 6 = 180 arrow rows per round, or 180,000 for the default 1,000
// rounds.
constexpr int archersPerRound = 3;
constexpr int endsPerRound = 10;
constexpr int arrowsPerEnd = 6;

// One database filled once per process with the stored rounds, written in bulk.
struct StoredRounds
{
    // Declared before the database so that it is destroyed after it: the file is closed before its
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;

    StoredRounds()
    {
        db = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
        SqlConnection &sql = db->db();
        const qint64 start = QDateTime(QDate(2021, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
        sql.transaction([&] {
            for (int r = 0; r < storedRounds; ++r) {
                // A round every second day. The cast comes first so that the whole product is
                // computed in 64 bits.
                const qint64 at = start + qint64(r) * 86'400'000 * 2;
                const qint64 roundId = sql.insert(
                    QStringLiteral("rounds"),
                    {{QStringLiteral("name"), QStringLiteral("Round %1").arg(r)},
                     {QStringLiteral("scoring_system"), QStringLiteral("wa")},
                     {QStringLiteral("target_count"), endsPerRound},
                     {QStringLiteral("started_at"), at},
                     {QStringLiteral("finished_at"), at + 7'200'000},
                     {QStringLiteral("format"), QStringLiteral("wa_720")},
                     {QStringLiteral("options_json"), QStringLiteral("{\"bonus\":false}")},
                     {QStringLiteral("uuid"), AppDatabase::newUuid()},
                     {QStringLiteral("updated_at"), at}});
                for (int a = 0; a < archersPerRound; ++a) {
                    const qint64 archerId = sql.insert(QStringLiteral("round_archers"),
                                                       {{QStringLiteral("round_id"), roundId},
                                                        {QStringLiteral("name"), QStringLiteral("Archer %1").arg(a)},
                                                        {QStringLiteral("position"), a},
                                                        {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                        {QStringLiteral("updated_at"), at}});
                    for (int e = 0; e < endsPerRound; ++e) {
                        for (int i = 0; i < arrowsPerEnd; ++i) {
                            // The bound values follow the column list by position, so both must
                            // change together. Arrow values run from 10 down to 6: e = 0, i = 0
                            // gives 10, and e = 9, i = 5 gives 10 - 14 % 5 = 6.
                            sql.rawUpdate(QStringLiteral("INSERT INTO round_arrows (round_archer_id, end_index, "
                                                         "arrow_index, value, is_x, hit_x, hit_y, updated_at) "
                                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                          {archerId, e, i, 10 - (i + e) % 5, i == 0 ? 1 : 0, 0.1 * i, -0.05 * e, at});
                        }
                    }
                }
            }
        });
    }

    static StoredRounds &instance()
    {
        // Seeding happens at the first call, and the repetitions and all later benchmarks reuse
        // the result.
        static StoredRounds stored;
        return stored;
    }
};

void BM_ShootStoreHydration(benchmark::State &state)
{
    StoredRounds &stored = StoredRounds::instance();
    ShootRepository repo(*stored.db);
    for (auto _ : state) {
        // The same repository is loaded again in each pass, so from the second pass on it already
        // holds the rounds.
        repo.load();
        benchmark::DoNotOptimize(repo.rounds().size());
    }
    state.counters["rounds"] = double(repo.rounds().size());
}
BENCHMARK(BM_ShootStoreHydration)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One scored arrow on the newest round: the write, its refresh and the notification.
void BM_ShootStoreScoreArrow(benchmark::State &state)
{
    StoredRounds &stored = StoredRounds::instance();
    ShootRepository repo(*stored.db);
    repo.load();
    int notified = 0;
    // The lambda has no receiver object, so it runs directly when the signal is emitted and needs
    // no event loop to be counted.
    QObject::connect(&repo, &ShootRepository::changed, [&] { ++notified; });
    const qint64 archerId = repo.rounds().first().archers.first().id;
    int arrow = 0;
    for (auto _ : state) {
        // Stays in the last end, whose six arrows were all seeded, so existing entries are
        // overwritten and the number of arrows does not grow. For arrow = 7 it writes slot 1 with
        // value 10 and the flag false.
        repo.setArrow(archerId, endsPerRound - 1, arrow % arrowsPerEnd, 9 + arrow % 2, arrow % 3 == 0);
        ++arrow;
    }
    state.counters["notified"] = notified;
}
BENCHMARK(BM_ShootStoreScoreArrow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One scored target of a 3D round among the stored rounds.
void BM_ShootStoreScoreTarget(benchmark::State &state)
{
    StoredRounds &stored = StoredRounds::instance();
    ShootRepository repo(*stored.db);
    repo.load();
    // Takes a round from the middle of the list, index 500 of 1,000; with a single round the index
    // is 0.
    const qint64 archerId = repo.rounds().at(repo.rounds().size() / 2).archers.first().id;
    int target = 0;
    for (auto _ : state) {
        // Targets run from 0 to 19 and values from 8 to 10. As 20 is not a multiple of 3, a target
        // gets another value on its next turn: target 0 receives 8 first and 10 twenty passes
        // later.
        repo.setScore(archerId, target % 20, 8 + target % 3, QPointF(0.1, 0.2));
        ++target;
    }
}
BENCHMARK(BM_ShootStoreScoreTarget)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

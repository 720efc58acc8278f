// Scoring an arrow and hydrating the round store with five years of rounds:
// 1,000 rounds of 3 archers and 60 arrows each, in a database file. The environment
// variable QUIVORA_BENCH_ROUNDS sets another count (e.g. 8000).
#include "data/app_database.h"
#include "data/shoot_repository.h"
#include "stored_rounds.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {


void BM_ShootStoreHydration(benchmark::State &state)
{
    StoredRounds &stored = StoredRounds::instance();
    ShootRepository repo(*stored.db);
    for (auto _ : state) {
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
    QObject::connect(&repo, &ShootRepository::changed, [&] { ++notified; });
    const qint64 archerId = repo.rounds().first().archers.first().id;
    int arrow = 0;
    for (auto _ : state) {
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
    const qint64 archerId = repo.rounds().at(repo.rounds().size() / 2).archers.first().id;
    int target = 0;
    for (auto _ : state) {
        repo.setScore(archerId, target % 20, 8 + target % 3, QPointF(0.1, 0.2));
        ++target;
    }
}
BENCHMARK(BM_ShootStoreScoreTarget)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Deletes and undos of every size from 1 to 64 rounds: the prepared statements and the
// process's resident memory stay flat however many different sizes come by.
long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : 0;
}

void BM_ShootStoreDeleteUndo(benchmark::State &state)
{
    StoredRounds &stored = StoredRounds::instance();
    ShootRepository repo(*stored.db);
    repo.load();
    QList<qint64> ids;
    for (const ShootRound &round : repo.rounds())
        ids.append(round.id);
    int op = 0;
    long residentAfterWarmUp = 0;
    for (auto _ : state) {
        const QList<qint64> some = ids.mid(op % 5, 1 + op % 64);
        if (const auto token = repo.deleteRounds(some))
            repo.restoreRounds(*token);
        if (++op == 100)
            residentAfterWarmUp = residentKiB();
    }
    state.counters["statements"] = stored.db->db().cachedStatements();
    state.counters["rss_growth_kib"] = double(residentKiB() - residentAfterWarmUp);
}
BENCHMARK(BM_ShootStoreDeleteUndo)->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

/*
 * Builds a temporary database of rounds, archers and arrows on first use, which benchmarks reach
 * through StoredRounds::instance(). The constructor opens the file and fills it in a single
 * transaction, nesting rounds, archers, ends and arrows so that each child row can carry the id
 * its parent's insert returned. Scores and positions come from the loop indices alone, so runs
 * with the same round count read the same scores.
 */
#pragma once
// The 1,000-round database the round-store and scorecard benchmarks share:
// 1,000 rounds of 3 archers and 60 arrows each, in a database file.

#include "data/app_database.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

namespace {

// QUIVORA_BENCH_ROUNDS sets another count (e.g. 8000).
const int storedRounds = [] {
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("QUIVORA_BENCH_ROUNDS", &ok);
    // An unset, non-numeric, zero or negative value falls back to 1000, so there is at least one
    // round to read.
    return ok && count > 0 ? count : 1000;
}();
constexpr int archersPerRound = 3;
constexpr int endsPerRound = 10;
constexpr int arrowsPerEnd = 6;

// One database filled once per process with the stored rounds, written in bulk.
struct StoredRounds
{
    // Declared before db because members are destroyed in reverse order: the database goes first,
    // then the directory that holds its file.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;

    StoredRounds()
    {
        db = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
        SqlConnection &sql = db->db();
        const qint64 start = QDateTime(QDate(2021, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
        // One transaction spans the whole fill. A commit for each of the 180 arrows of a round
        // would make the set-up far slower.
        sql.transaction([&] {
            for (int r = 0; r < storedRounds; ++r) {
                // Rounds start two days apart, 86'400'000 being a day in milliseconds. Widening r
                // first matters: in 32-bit int the product would overflow from r = 13 on.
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
                            // Values are bound by position, so the column list and the list below
                            // must change together. 10 - (i + e) % 5 stays between 6 and 10: arrow
                            // 4 of end 3 gives 10 - 7 % 5 = 8.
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
        // Built on the first call, so the cost of filling falls on whoever asks first; take the
        // instance before a timed loop starts.
        static StoredRounds stored;
        return stored;
    }
};

} // namespace

// The achievement statistics of an archer with 5,000 finished rounds and 10,000
// practice sessions (what the celebration check and the home dashboard compute on
// every rebuild), and one confetti frame of a celebration at 1920 x 1080.
#include "celebration/celebration_painters.h"
#include "data/practice/achievements.h"

#include "common/practice_stores.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

// Measures two costs of the achievement feature: computing the statistics from the stores and
// painting confetti into an off-screen image. PracticeHistory seeds an in-memory database through
// SQL, then opens the store set on it, and the statistics benchmark passes those stores to the
// computation along with the archer's id. The confetti benchmark needs no database and shares
// nothing with the other one.
struct PracticeHistory
{
    // Declared before the stores because members are destroyed in reverse order: the stores go
    // first, while the database they were created on still exists.
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<PracticeStoreSet> stores;
    // Stays 0 until the seeding transaction inserts the archer. The rounds and sessions that
    // follow refer to this id, so the archer row has to come first.
    qint64 archer = 0;

    PracticeHistory()
    {
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        SqlConnection &sql = db->db();
        const qint64 start = QDateTime(QDate(2016, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
        sql.transaction([&] {
            archer = sql.insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("Me")},
                                                            {QStringLiteral("created_at"), 0}});
            for (int r = 0; r < 5000; ++r) {
                // Two rounds a day, at 09:00 and 21:00 by elapsed time, each finished an hour
                // later. The 64-bit cast is needed because the product soon exceeds the range of
                // int.
                const qint64 at = start + qint64(r) * 86'400'000 / 2;
                const qint64 roundId = sql.insert(QStringLiteral("rounds"),
                                                  {{QStringLiteral("name"), QStringLiteral("Round %1").arg(r)},
                                                   {QStringLiteral("scoring_system"), QStringLiteral("wa")},
                                                   {QStringLiteral("target_count"), 10},
                                                   {QStringLiteral("started_at"), at},
                                                   {QStringLiteral("finished_at"), at + 3'600'000},
                                                   {QStringLiteral("format"), QStringLiteral("wa18")},
                                                   {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                   {QStringLiteral("updated_at"), at}});
                sql.insert(QStringLiteral("round_archers"), {{QStringLiteral("round_id"), roundId},
                                                             {QStringLiteral("name"), QStringLiteral("Me")},
                                                             {QStringLiteral("profile_id"), archer},
                                                             {QStringLiteral("position"), 0},
                                                             {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                             {QStringLiteral("updated_at"), at}});
            }
            for (int p = 0; p < 10000; ++p) {
                // Four sessions a day, six hours apart, so 10,000 of them span the same 2,500 days
                // as the 5,000 rounds. Session p = 2r starts at the same moment as round r: p = 6
                // and r = 3 both lie 1.5 days after the start.
                const qint64 at = start + qint64(p) * 86'400'000 / 4;
                sql.insert(QStringLiteral("practice_sessions"), {{QStringLiteral("archer_id"), archer},
                                                                 {QStringLiteral("started_at"), at},
                                                                 {QStringLiteral("ended_at"), at + 1'800'000},
                                                                 {QStringLiteral("format_label"), QStringLiteral("WA 18m")},
                                                                 {QStringLiteral("clock_seconds"), 120},
                                                                 {QStringLiteral("arrows_per_end"), 6},
                                                                 {QStringLiteral("total_arrows"), 36},
                                                                 {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                                 {QStringLiteral("updated_at"), at}});
            }
        });
        // Created after the transaction has ended, so whatever the stores read from the database
        // includes the seeded rows.
        stores = std::make_unique<PracticeStoreSet>(*db, Clock::system());
    }
};

void BM_AchievementStatsCompute(benchmark::State &state)
{
    // The library may call this function several times while it settles on an iteration count. The
    // static keeps the 15,000 rounds and sessions from being inserted again on each call.
    static PracticeHistory history;
    const PracticeStoreSet &s = *history.stores;
    // Read once, so every pass computes for the same moment. It is the real date, so the distance
    // to the seeded history, which ends in 2022, differs between runs.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        const AchievementStats stats = AchievementStats::compute(history.archer, *s.draws, *s.forms, *s.practice,
                                                                 *s.profiles, *s.programs, *s.rounds, *s.tuning, now);
        benchmark::DoNotOptimize(stats.streak.longest);
    }
    // Taken from the stores and not from the loop limits, so the report shows how much data was
    // really loaded.
    state.counters["rounds"] = double(s.rounds->rounds().size());
    state.counters["sessions"] = double(s.practice->entries().size());
}
BENCHMARK(BM_AchievementStatsCompute)->Unit(benchmark::kMillisecond);

void BM_ConfettiFrame(benchmark::State &state)
{
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QList<QColor> colors{QColor(0xFF6750A4), QColor(0xFF7D5260), QColor(0xFFFFC83D), QColor(0xFFFF6B5E), Qt::white};
    for (auto _ : state) {
        // Without clearing, each pass would paint over the confetti of the one before. The
        // clearing is part of the measured frame.
        frame.fill(Qt::transparent);
        // Lives for one pass only, so painting has ended before the next fill touches the image.
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        ConfettiPainter(0.5, colors).paint(painter, frame.size());
    }
}
BENCHMARK(BM_ConfettiFrame)->Unit(benchmark::kMillisecond);

} // namespace

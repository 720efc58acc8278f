// The Home section with a full season: 3,000 events (1,000 places cached), 30 marks,
// 200 reminders, 1,000 finished rounds and 2,000 practice sessions. One Home rebuild
// after an event-store notification at 1280 x 800 (painted at once), the events
// column's data alone, and one build of the achievements page.
#include "events/home/home_test_support.h"
#include "features/home/events_column.h"
#include "features/home/ui/achievements_screen.h"
#include "features/home/ui/home_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// Times three kinds of Home work against one seeded database shared by the benchmarks. Season
// writes its bulk rows straight through the SQL connection and then loads the stores, because the
// screens and column functions read from the world's stores and registry. season() builds that
// data on first use and hands out the same object afterwards, so a benchmark that changed a store
// would alter the input of the ones after it. The benchmarks fetch it before their timed loops,
// which keeps seeding out of the results.
struct Season
{
    HomeWorld world{QDateTime(QDate(2027, 3, 1), QTime(10, 0))};
    ArcherProfile archer;

    Season()
    {
        archer = world.addArcher();
        world.cachePlace(QStringLiteral("43215"), columbus);
        SqlConnection &sql = world.db->db();
        const QDateTime now = world.clock.now();
        const QDate first(2027, 1, 1);
        sql.transaction([&] {
            // The places form a grid of 50 latitudes by 20 longitudes: p = 999 gives 38.5 + 49 *
            // 0.1 = 43.4 and -84.5 + 19 * 0.15 = -81.65.
            for (int p = 0; p < 1000; ++p)
                sql.insert(QStringLiteral("geocache"), {{QStringLiteral("place"), QStringLiteral("Town %1, OH").arg(p)},
                                                        {QStringLiteral("lat"), 38.5 + (p % 50) * 0.1},
                                                        {QStringLiteral("lon"), -84.5 + (p / 50) * 0.15},
                                                        {QStringLiteral("resolved_at"), 0}});
            // Integer division puts nine events on each day, so e = 2999 starts 333 days after 1
            // January, on 30 November 2027. Every fourth event also gets the following day as its
            // second date. Town numbers run to 1299 while only 0 to 999 were inserted above, so
            // 600 of the events name a place that this loop's cache rows do not cover.
            for (int e = 0; e < 3000; ++e) {
                ArcheryEvent event = HomeWorld::event(QStringLiteral("Event %1").arg(e), first.addDays(e / 9),
                                                      e % 4 == 0 ? std::optional<QDate>(first.addDays(e / 9 + 1)) : std::nullopt,
                                                      QStringLiteral("Town %1, OH").arg(e % 1300),
                                                      QStringLiteral("src%1").arg(e % 13));
                sql.insert(QStringLiteral("events"), event.toRow(now));
                // Picks e = 50, 150, ... 2950, which makes 30 marks. The mark takes its key from
                // the event just inserted, so the two rows belong together.
                if (e % 100 == 50) {
                    EventMark mark{event.key(), 7, EventDetails{}, now, std::nullopt, std::nullopt};
                    sql.insert(QStringLiteral("event_marks"), mark.toRow(world.clock));
                }
            }
            for (int r = 0; r < 200; ++r) {
                MaintenanceReminder reminder;
                reminder.title = QStringLiteral("Job %1").arg(r);
                reminder.intervalDays = 30;
                // One reminder per day from 1 February to 19 August 2027. The world is set up with
                // 1 March, so the first 28 dates lie before it and the rest on or after it.
                reminder.nextDate = QDateTime(QDate(2027, 2, 1).addDays(r), QTime(0, 0));
                sql.insert(QStringLiteral("reminders"), reminder.toRow(world.clock));
            }
            const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
            for (int r = 0; r < 1000; ++r) {
                // The cast keeps the product in 64 bits; as a 32-bit int it would overflow from r
                // = 25. Rounds are a day apart, the last one on 26 September 2026, before the
                // world's date.
                const qint64 at = start + qint64(r) * 86'400'000;
                const qint64 roundId = sql.insert(QStringLiteral("rounds"),
                                                  {{QStringLiteral("name"), QStringLiteral("Round %1").arg(r)},
                                                   {QStringLiteral("scoring_system"), QStringLiteral("ibo")},
                                                   {QStringLiteral("target_count"), 20},
                                                   {QStringLiteral("started_at"), at},
                                                   {QStringLiteral("finished_at"), at + 3'600'000},
                                                   {QStringLiteral("format"), QStringLiteral("3d")},
                                                   {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                   {QStringLiteral("updated_at"), at}});
                sql.insert(QStringLiteral("round_archers"), {{QStringLiteral("round_id"), roundId},
                                                             {QStringLiteral("name"), archer.name},
                                                             {QStringLiteral("profile_id"), *archer.id},
                                                             {QStringLiteral("position"), 0},
                                                             {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                             {QStringLiteral("updated_at"), at}});
            }
            for (int p = 0; p < 2000; ++p) {
                // Multiplying before dividing keeps the half days: p = 1 starts 12 hours after p =
                // 0. Two sessions a day cover the same 1,000 days as the rounds.
                const qint64 at = start + qint64(p) * 86'400'000 / 2;
                sql.insert(QStringLiteral("practice_sessions"), {{QStringLiteral("archer_id"), *archer.id},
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
        // The inserts above went past the stores, so each one has to load its rows after the
        // transaction has ended.
        world.events->load();
        world.reminders->load();
        world.stores.rounds->load();
        world.stores.practice->load();
    }
};

Season &season()
{
    // Built at the first call, inside a running benchmark, and kept until the process exits.
    static Season shared;
    return shared;
}

void BM_HomeRebuildAfterEventNotification(benchmark::State &state)
{
    Season &s = season();
    HomeScreen screen(s.world.registry);
    screen.resize(1280, 800);
    screen.show();
    // Works off the events queued by the first show, so that they are not charged to the first
    // timed pass.
    QApplication::processEvents();
    for (auto _ : state) {
        // Only the signal is sent and no row changes, so the time covers the reaction to a
        // notification without a store write.
        emit s.world.events->changed();
        QApplication::processEvents(); // the one queued rebuild
        screen.repaint();
    }
    state.counters["events"] = double(s.world.events->events().size());
}
BENCHMARK(BM_HomeRebuildAfterEventNotification)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HomeColumnData(benchmark::State &state)
{
    Season &s = season();
    for (auto _ : state) {
        const EventsColumnInput in{*s.world.events, *s.world.reminders, columbus, 250, QStringLiteral("43215"), false,
                                   std::nullopt, s.world.today()};
        const CalendarMonth month = home::calendar(in, QDate(2027, 3, 1));
        const QList<ArcheryEvent> shown = home::shownEvents(in);
        const QList<MarkedEventItem> marked = home::markedCards(*s.world.events, s.world.today());
        const QList<MaintenanceReminder> due = s.world.reminders->upcoming(14);
        const QList<MaintenanceReminder> rows = home::maintenanceRows(*s.world.reminders, std::nullopt);
        // Adding up all five sizes makes every result count as used, so the compiler cannot drop
        // one of the calls.
        benchmark::DoNotOptimize(month.days.size() + shown.size() + marked.size() + due.size() + rows.size());
    }
}
BENCHMARK(BM_HomeColumnData)->Unit(benchmark::kMicrosecond);

void BM_AchievementsScreenBuild(benchmark::State &state)
{
    Season &s = season();
    for (auto _ : state) {
        // The screen is never shown, so no painting is timed, but its destruction at the end of
        // each pass is.
        AchievementsScreen screen(s.world.registry);
        benchmark::DoNotOptimize(&screen);
    }
}
BENCHMARK(BM_AchievementsScreenBuild)->Unit(benchmark::kMillisecond);

} // namespace

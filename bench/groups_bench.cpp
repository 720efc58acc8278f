// The group tools over a large history: a GroupAnalysisScreen rebuild (gathering,
// window, reading and both charts painted at 1280 x 800), the arrow-consistency
// analysis over the same rounds, and a gear-list redraw with 20 photographed bows.

#include "coaching/arrow_consistency.h"
#include "data/analysis/photo_group_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "data/sight_mark_repository.h"
#include "features/profiles/ui/gear/gear_list.h"
#include "features/profiles/ui/gear/gear_thumbnails.h"
#include "features/tools/ui/groups/group_analysis_screen.h"
#include "support/service_registry.h"
#include "widgets/page_builders.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// With the three sizes below, the history holds 1,000 x 3 x 10 x 6 = 180,000 arrow rows.
constexpr int groupRounds = 1000;
constexpr int groupArchers = 3;
constexpr int groupEnds = 10;
constexpr int groupArrowsPerEnd = 6;
constexpr int groupPhotos = 500;

// 1,000 WA 18 rounds of 3 archers (the first is the archer profile) with 60
// numbered, plotted arrows each, and 500 photo groups, in a database file.
struct GroupHistory
{
    // Members are destroyed in reverse order: the registry with its repositories first, then the
    // database they refer to, and the folder with the file last.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    ServiceRegistry registry;
    qint64 archerId = 0;

    // The order matters: the archer is saved first because the rounds and photo groups need its
    // id, and the shoot repository loads last so that it reads the rounds written straight through
    // SQL.
    GroupHistory()
    {
        db = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
        auto &archers = registry.add(std::make_unique<ArcherRepository>(*db));
        archers.load();
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archerId = *archers.save(archer).id;
        SqlConnection &sql = db->db();
        const qint64 start = QDateTime(QDate(2021, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
        sql.transaction([&] {
            for (int r = 0; r < groupRounds; ++r) {
                // One round a day. The widening to 64 bits comes before the product, as 25 days of
                // milliseconds (2,160,000,000) already exceed a 32-bit int.
                const qint64 at = start + qint64(r) * 86'400'000;
                const qint64 roundId = sql.insert(QStringLiteral("rounds"),
                                                  {{QStringLiteral("name"), QStringLiteral("Round %1").arg(r)},
                                                   {QStringLiteral("scoring_system"), QStringLiteral("wa")},
                                                   {QStringLiteral("target_count"), groupEnds},
                                                   {QStringLiteral("started_at"), at},
                                                   {QStringLiteral("finished_at"), at + 7'200'000},
                                                   {QStringLiteral("format"), QStringLiteral("wa18")},
                                                   {QStringLiteral("options_json"), QStringLiteral("{}")},
                                                   {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                   {QStringLiteral("updated_at"), at}});
                for (int a = 0; a < groupArchers; ++a) {
                    SqlRow row{{QStringLiteral("round_id"), roundId},
                               {QStringLiteral("name"), QStringLiteral("Archer %1").arg(a)},
                               {QStringLiteral("position"), a},
                               {QStringLiteral("uuid"), AppDatabase::newUuid()},
                               {QStringLiteral("updated_at"), at}};
                    // Only the first shooter is linked to the stored profile; the other two rows
                    // carry just a name.
                    if (a == 0)
                        row.insert(QStringLiteral("profile_id"), archerId);
                    const qint64 shooter = sql.insert(QStringLiteral("round_archers"), row);
                    for (int e = 0; e < groupEnds; ++e) {
                        for (int i = 0; i < groupArrowsPerEnd; ++i) {
                            // The remainder runs from 0 to 8, so x lies in -0.20 to 0.20 and y in
                            // -0.16 to 0.16. For r = 0, e = 2, i = 1, x is 0.05 x (13 % 9 - 4) = 0
                            // and y is 0.04 x (7 % 9 - 4) = 0.12. Using a formula instead of
                            // random numbers gives every run the same plot.
                            const double x = 0.05 * ((i * 7 + e * 3 + r) % 9 - 4);
                            const double y = 0.04 * ((i * 5 + e + r * 2) % 9 - 4);
                            // The values are bound in the order of the column list. Arrow numbers
                            // are i + 1, so 1 to 6 come back in each end and one number gathers 10
                            // shots per shooter and round.
                            sql.rawUpdate(QStringLiteral("INSERT INTO round_arrows (round_archer_id, end_index, "
                                                         "arrow_index, value, is_x, arrow_no, hit_x, hit_y, updated_at) "
                                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                          {shooter, e, i, 9, 0, i + 1, x, y, at});
                        }
                    }
                }
            }
        });
        auto &photos = registry.add(std::make_unique<PhotoGroupRepository>(*db));
        photos.load();
        for (int p = 0; p < groupPhotos; ++p) {
            PhotoGroupSession group;
            group.archerId = archerId;
            group.formatId = QStringLiteral("portsmouth");
            // Six hits in a row from x = -0.09 to 0.06, with y between -0.04 and 0.04. The group
            // number p shifts the y pattern, which therefore repeats every five groups.
            for (int i = 0; i < 6; ++i)
                group.hits.append({QPointF(0.03 * (i - 3), 0.02 * ((i + p) % 5 - 2)), 9});
            // Group p falls one hour after the start of round p, so the photos cover the first 500
            // days of the history.
            group.recordedAt = QDateTime::fromMSecsSinceEpoch(start + qint64(p) * 86'400'000 + 3'600'000);
            photos.add(group);
        }
        registry.add(std::make_unique<ShootRepository>(*db)).load();
        registry.add(std::make_unique<CourseRepository>(*db)).load();
        registry.add(std::make_unique<ProfileRepository>(*db, archers)).load();
        registry.add(std::make_unique<SightMarkRepository>(*db)).load();
        registry.add(std::make_unique<PageBuilders>());
    }

    static GroupHistory &instance()
    {
        // Built on the first call and then shared, so the two benchmarks that use it pay for the
        // 180,000 arrows once, outside their timed loops.
        static GroupHistory history;
        return history;
    }
};

void BM_GroupAnalysisRebuild(benchmark::State &state)
{
    GroupHistory &history = GroupHistory::instance();
    GroupAnalysisScreen page(history.registry, history.archerId, std::nullopt);
    page.resize(1280, 800);
    page.show();
    // Lets the first layout and paint finish before timing starts.
    QApplication::processEvents();
    for (auto _ : state) {
        page.rebuild();
        // Layout requests are posted, not run at once. Sending them here gives the new widgets
        // their sizes before the repaint below, which paints immediately.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        page.repaint();
        // What the event loop does next: the rest of its posted events, and the old body goes.
        QCoreApplication::sendPostedEvents();
        // Deferred deletions wait for an event loop, and none runs here, so they must be asked for
        // by type. Without this, discarded widgets would pile up from pass to pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(page.shownWindow().pooled.count);
    }
    state.counters["groups"] = double(page.sessions().size());
}
BENCHMARK(BM_GroupAnalysisRebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Works on the loaded rounds alone, with no widgets, so its time can be set against the full
// screen rebuild above.
void BM_ArrowConsistency(benchmark::State &state)
{
    GroupHistory &history = GroupHistory::instance();
    const QList<ShootRound> &rounds = history.registry.get<ShootRepository>().rounds();
    // Answers "no distance" for whatever it is asked, which keeps course lookups out of the
    // measurement.
    const ArrowConsistency::YardsFor noCourse = [](qint64, int) { return std::optional<double>(); };
    for (auto _ : state) {
        // Collecting the shots and analysing them are timed together.
        const ConsistencyReport report = ArrowConsistency::analyze(ArrowConsistency::collect(rounds, noCourse, history.archerId));
        benchmark::DoNotOptimize(report.shotsUsed);
    }
}
BENCHMARK(BM_ArrowConsistency)->Unit(benchmark::kMillisecond);

// 20 bows, each with its own 12-megapixel photo (4000 x 3000).
struct PhotographedBows
{
    // The folder outlives the database and the repositories here too, and it also holds the photos
    // that the bows point to by path.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    ServiceRegistry registry;

    PhotographedBows()
    {
        db = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
        auto &archers = registry.add(std::make_unique<ArcherRepository>(*db));
        archers.load();
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archers.save(archer);
        auto &profiles = registry.add(std::make_unique<ProfileRepository>(*db, archers));
        profiles.load();
        // One buffer of about 48 MB is refilled for each bow, so the 20 photos are never in memory
        // together at full size.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        for (int b = 0; b < 20; ++b) {
            // Hues step by 17 from 0 to 323, inside the 0 to 359 that fromHsv accepts, so no two
            // photos look alike.
            photo.fill(QColor::fromHsv(b * 17, 160, 200));
            const QString path = dir.filePath(QStringLiteral("bow%1.jpg").arg(b));
            photo.save(path, "JPG", 90);
            BowProfile bow;
            bow.name = QStringLiteral("Bow %1").arg(b);
            bow.drawWeightLbs = 60;
            bow.drawLengthIn = 28.5;
            bow.photo = path;
            profiles.saveBow(bow);
        }
    }
};

void BM_GearListRedraw(benchmark::State &state)
{
    // A local, unlike the shared GroupHistory: the photos are made again whenever the library
    // calls this function, though outside the timed loop.
    PhotographedBows bows;
    GearList list(bows.registry);
    list.resize(1280, 800);
    list.show();
    QApplication::processEvents(); // the first build decodes and caches the thumbnails
    for (auto _ : state) {
        list.rebuild();
        // Paints at once, where update() would only post a request that this loop never delivers.
        list.repaint();
    }
    // Read once after the loop and not as a difference, so the figure takes in decodes made before
    // the timed redraws as well.
    state.counters["decodes"] = double(ThumbnailCache::shared().decodeCount());
}
BENCHMARK(BM_GearListRedraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

// The Tools section's heavy paths: a keystroke in "Arrow speed" on the energy page
// with a compared arrow (both tables recomputed, the page rebuilt and repainted),
// a chart drag step that reuses the cached tables, the handicap search at score 0
// on WA 1440, and a spine selector redraw over a 2,000-shaft catalog.
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/tools/calculators/handicap.h"
#include "features/tools/ui/calculators/arrow_energy_screen.h"
#include "features/tools/ui/calculators/spine_selector_screen.h"
#include "support/service_registry.h"
#include "widgets/number_field.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// The stores the pages read, over an in-memory database.
struct ToolStores
{
    // The order follows the dependencies: the database is opened and registered first, archers are
    // loaded next, and the profile repository is built on both. InputMemory is a process-wide
    // instance and is pointed at this database last.
    ToolStores()
    {
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        registry.addExternal(*db);
        auto &archers = registry.add(std::make_unique<ArcherRepository>(*db));
        archers.load();
        registry.add(std::make_unique<ProfileRepository>(*db, archers)).load();
        InputMemory::instance().init(db.get());
    }
    // The shared InputMemory outlives this object, so it is detached here. A destructor body runs
    // before the members are destroyed, which means the database still exists at this point.
    ~ToolStores() { InputMemory::instance().init(nullptr); }

    // Declared before registry, so the repositories the registry holds are destroyed before the
    // database they refer to.
    std::unique_ptr<AppDatabase> db;
    ServiceRegistry registry;
};

void BM_EnergyKeystrokeWithComparison(benchmark::State &state)
{
    ToolStores stores;
    ArrowEnergyScreen screen(stores.registry);
    screen.resize(480, 1300);
    screen.show();
    screen.speedField()->lineEdit()->setText(QStringLiteral("280"));
    screen.setCompare(ArrowEnergyScreen::Compare::weight);
    QApplication::processEvents();
    // Matches the text set above, so the first pass already writes a different value, 281. Setting
    // a line edit to the text it holds signals no change, and such a pass would time next to
    // nothing.
    int speed = 280;
    for (auto _ : state) {
        speed = speed == 280 ? 281 : 280; // each keystroke changes both tables' inputs
        screen.speedField()->lineEdit()->setText(QString::number(speed));
        // repaint() paints before it returns; update() would only post a request, and the painting
        // would fall outside the timed pass.
        screen.repaint();
    }
}
BENCHMARK(BM_EnergyKeystrokeWithComparison)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_EnergyChartDragStep(benchmark::State &state)
{
    ToolStores stores;
    ArrowEnergyScreen screen(stores.registry);
    screen.resize(480, 1300);
    screen.show();
    screen.speedField()->lineEdit()->setText(QStringLiteral("280"));
    screen.setCompare(ArrowEnergyScreen::Compare::weight);
    QApplication::processEvents();
    QWidget *chart = screen.chart();
    // Remembers how often the main table has been computed once the page has settled. The check
    // after the loop compares against it and turns the run into an error if a drag step caused
    // another computation, since the time would then no longer be that of a drag.
    const int computed = screen.tables().main.computed();
    int step = 0;
    for (auto _ : state) {
        // Steps through ten evenly spaced positions and then starts again. On a chart 480 wide,
        // step 0 gives x = 46 and step 9 gives 46 + 422 = 468, which is 12 short of the right
        // edge.
        const double x = 46 + (chart->width() - 58) * (step++ % 10) / 9.0;
        // A drag reaches a widget as a move that no button caused, hence NoButton, while the left
        // one is listed as held.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), chart->mapToGlobal(QPointF(x, 100)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        chart->repaint();
    }
    if (screen.tables().main.computed() != computed)
        state.SkipWithError("a drag step recomputed a table");
}
BENCHMARK(BM_EnergyChartDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HandicapForScoreZeroWa1440(benchmark::State &state)
{
    // The format is looked up once outside the loop, so only the search is timed.
    const RoundFormat &format = RoundFormat::byId(u"wa1440_men");
    for (auto _ : state)
        benchmark::DoNotOptimize(Handicap::forScore(format, 0));
}
BENCHMARK(BM_HandicapForScoreZeroWa1440)->Unit(benchmark::kMicrosecond);

void BM_SpineSelectorRedraw2000(benchmark::State &state)
{
    // The catalog is shared by the whole process. It is copied here, replaced before the screen is
    // built, and put back at the end so that later benchmarks see the real one.
    const QList<CatalogArrow> saved = CatalogData::instance().arrows;
    QList<CatalogArrow> catalog;
    for (int i = 0; i < 2000; ++i) {
        CatalogArrow a;
        a.brand = QStringLiteral("Brand %1").arg(i / 20);
        a.model = QStringLiteral("Shaft %1").arg(i);
        a.category = i % 2 ? QStringLiteral("target") : QStringLiteral("hunting");
        a.diameterIn = 0.204 + (i % 7) * 0.01;
        // Gives each shaft eight spines, 250 to 600 in steps of 50, shifted by 0 to 20. For i = 3
        // the first key is 250 + 15 = 265 and its weight 7 + 2.5 + 0 = 9.5.
        for (int spine = 250; spine <= 600; spine += 50)
            a.gpiBySpine[spine + (i % 5) * 5] = 7 + (spine % 300) / 100.0 + (i % 3) * 0.2;
        catalog << a;
    }
    CatalogData::instance().arrows = catalog;
    {
        // The inner block ends the life of the screen and its stores before the saved catalog is
        // put back, so no screen is alive while the list is replaced.
        ToolStores stores;
        SpineSelectorScreen screen(stores.registry, std::nullopt);
        screen.resize(480, 1000);
        screen.show();
        screen.weightField()->lineEdit()->setText(QStringLiteral("60"));
        screen.lengthField()->lineEdit()->setText(QStringLiteral("29"));
        screen.pointField()->lineEdit()->setText(QStringLiteral("125"));
        QApplication::processEvents();
        for (auto _ : state) {
            screen.redraw();
            screen.repaint();
        }
        // Makes the amount of work visible: a run that is quick only because few shafts are listed
        // shows up here.
        state.counters["shafts"] = screen.shafts()->rowCount();
    }
    CatalogData::instance().arrows = saved;
}
BENCHMARK(BM_SpineSelectorRedraw2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

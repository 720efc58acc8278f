// The Tools section in the running program: from the hub through the calculators,
// by clicks (and typed numbers), in light and in dark.

#include "app/app_inputs.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/brand_splash.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "features/tools/ui/calculators/arrow_energy_screen.h"
#include "features/tools/ui/calculators/equipment_cost_screen.h"
#include "features/tools/ui/calculators/handicap_screen.h"
#include "features/tools/ui/calculators/ranked_shafts_view.h"
#include "features/tools/ui/calculators/spine_selector_screen.h"
#include "features/tools/ui/calculators/wind_weather_screen.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tools/ui/hub/tools_screen.h"
#include "features/tools/ui/printing/printable_sheets_screen.h"
#include "platform/recording_share_sheet.h"
#include "platform/ui/desktop_share_sheet.h"
#include "ui/road_support.h"
#include "ui/scoring/score_fixture.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"

#include <QBuffer>
#include <QPushButton>
#include <QLineEdit>
#include <QPdfDocument>
#include <QToolButton>

namespace {

using namespace road;

// A fresh folder: an archer (or none of the advanced kind), a bow, an arrow and a costed gear item.
void seed(bool advanced)
{
    // No path is passed to open(), so the caller sets XDG_DATA_HOME first. The database is closed
    // when this function returns, before a window opens it again.
    std::unique_ptr<AppDatabase> db = AppDatabase::open();
    db->setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
    ArcherRepository archers(*db);
    archers.load();
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.style = QStringLiteral("Compound");
    archer.experience = advanced ? QStringLiteral("advanced") : QStringLiteral("beginner");
    archer = archers.save(archer);
    archers.setActive(*archer.id);
    // The beginner gets no bow, arrow or gear; that is enough for the restart test, which needs
    // the Start here card to be showing.
    if (!advanced)
        return;
    ProfileRepository profiles(*db, archers);
    profiles.load();
    BowProfile bow;
    bow.name = QStringLiteral("Hunting bow");
    bow.drawWeightLbs = 62;
    bow.drawLengthIn = 29;
    bow.arrowSpeedFps = 300;
    bow.costUsd = 899.99;
    // The bow and the release are both bought in 2026, the year the walk picks in the cost filter.
    bow.purchasedAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    bow = profiles.saveBow(bow);
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Target 405");
    arrow.lengthIn = 29;
    arrow.gpi = 9;
    arrow.pointGrains = 100;
    arrow.insertGrains = 16;
    arrow.nockGrains = 10;
    arrow.vaneGrains = 6;
    arrow.vaneCount = 3;
    // Equals the sum of the parts: 29 in at 9 grains per inch is 261, plus point 100, insert 16,
    // nock 10 and three vanes of 6, which makes 405. The arrow builder step relies on this sum.
    arrow.totalWeightGrains = 405;
    arrow.diameterIn = 0.246;
    arrow = profiles.saveArrow(arrow);
    // Starts from the archer the repository holds now, not from the local copy made before the bow
    // and arrow were saved, so the save below can't put older values back.
    archer = *archers.active();
    archer.activeBowId = bow.id;
    archer.activeArrowId = arrow.id;
    archers.save(archer);
    GearItem release;
    release.archerId = *archer.id;
    release.category = QStringLiteral("Release");
    release.brand = QStringLiteral("Hot");
    release.model = QStringLiteral("Shot");
    release.costUsd = 249.5;
    release.purchasedAt = QDateTime(QDate(2026, 4, 2), QTime(12, 0));
    archers.saveGear(release);
}

// The whole program in one window, opened on the Tools section. Building it starts the services
// and destroying it closes them, so two of these one after the other on the same data folder act
// as a restart.
class RoadWindow
{
public:
    RoadWindow()
    {
        startServices(services);
        QuivoraAppInputs inputs = appInputsFromServices(services.registry);
        inputs.splashMs = 0;
        window = std::make_unique<MainWindow>(services.registry, std::move(inputs));
        window->resize(1280, 800);
        window->show();
        // The shortcut below is pressed only once the splash is gone, so that it reaches the
        // shell.
        waitUntil([this] { return window->app()->splash()->isGone(); });
        pressKey(window.get(), Qt::Key_4, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The body of a destructor runs before the members go, so the remembered inputs are written
    // while the database is still open.
    ~RoadWindow() { InputMemory::instance().flush(); }

    // Declared before the window, so it is destroyed after it: the window uses the registry until
    // its end.
    AppServices services;
    std::unique_ptr<MainWindow> window;
};

// Walks one window through the calculators in one theme. The steps share that window and its
// stored data, so an arrow changed in one step stays changed for those that follow.
void runRoad(bool dark)
{
    TempDataDir data;
    // Has to come before seed and before the services start, since both find the database through
    // it.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    seed(true);
    LoopbackWeather weather(R"({"current":{"temperature_2m":68,"relative_humidity_2m":40,"apparent_temperature":67,
                  "precipitation":0,"weather_code":2,"wind_speed_10m":12.4,"wind_direction_10m":315,
                  "wind_gusts_10m":19,"cloud_cover":40,"pressure_msl":1016}})");
    RecordingShareSheet sheet;
    // Shared files now land in sheet.files, where the printing step reads them.
    setAppShareSheet(&sheet);

    ScopedAppTheme theme(dark);
    const QString themeName = dark ? QStringLiteral("dark") : QStringLiteral("light");
    {
        // An inner block, so that the window is closed and its inputs are flushed before the share
        // sheet and the data folder are taken away below.
        RoadWindow road;
        MainWindow &window = *road.window;
        ProfileRepository &profiles = road.services.registry.get<ProfileRepository>();
        // Lets pending layout and painting finish, then saves the window under step and theme, for
        // example calc_road_1_hub_dark.png.
        auto snap = [&](const char *step) {
            QApplication::processEvents();
            window.grab().save(testArtifactDir()
                               + QStringLiteral("/calc_road_%1_%2.png").arg(QString::fromLatin1(step), themeName));
        };
        ASSERT_EQ(window.app()->shell()->currentIndex(), AppShell::Tools);
        auto *tools = shown<ToolsScreen>(&window);
        ASSERT_NE(tools, nullptr);
        // The walk depends on the wide layout: the list stays beside the open tool, so the next
        // tile can be clicked without going back.
        ASSERT_TRUE(tools->isWide());
        EXPECT_TRUE(tools->detailStack()->top()->inherits("SightTapeScreen"));
        snap("1_hub");

        click(tileOf(&window, "Handicap"));
        auto *handicap = shown<HandicapScreen>(&window);
        ASSERT_NE(handicap, nullptr);
        ASSERT_TRUE(chooseOption(handicap->findChild<QWidget *>("round"), "Portsmouth"));
        typeInto(handicap->scoreField()->lineEdit(), "590");
        EXPECT_EQ(handicap->result(), "Handicap 23");
        snap("2_handicap");

        // A copy from before the edit, for comparing the id and uuid afterwards.
        const ArrowProfile before = profiles.arrows().first();
        click(tileOf(&window, "Arrow builder"));
        auto *builder = shown<ArrowBuildScreen>(&window);
        ASSERT_NE(builder, nullptr);
        ASSERT_TRUE(chooseOption(builder->findChild<QWidget *>("startFrom"), "Target 405"));
        typeInto(builder->field(ArrowBuildScreen::point)->lineEdit(), "125");
        ASSERT_NE(builder->updateButton(), nullptr);
        click(builder->updateButton());
        const ArrowProfile after = *profiles.arrowById(before.id);
        EXPECT_EQ(after.pointGrains, 125.0);
        // The point goes from 100 to 125 grains, so the total goes from 405 to 430. The same uuid
        // shows that the arrow was changed in place and not saved as a new one.
        EXPECT_EQ(after.totalWeightGrains, 430.0);
        EXPECT_EQ(after.uuid, before.uuid);
        snap("3_arrow_builder");

        click(tileOf(&window, "Kinetic energy"));
        auto *energy = shown<ArrowEnergyScreen>(&window);
        ASSERT_NE(energy, nullptr);
        click(energy->findChild<QPushButton *>("table"));
        click(energy->findChild<QPushButton *>("meters"));
        EXPECT_TRUE(energy->metric());
        EXPECT_TRUE(energy->tableView());
        // Inputs are kept in memory first; without the flush the settings read below might not be
        // in the database yet.
        InputMemory::instance().flush();
        // The bow's speed and the arrow's weight were written into the remembered inputs.
        for (const char *key : {"input:energy.speed", "input:energy.weight"})
            EXPECT_TRUE(road.services.database->getSetting(QString::fromLatin1(key))) << key;
        snap("4_kinetic_energy");

        click(tileOf(&window, "Spine selector"));
        auto *spine = shown<SpineSelectorScreen>(&window);
        ASSERT_NE(spine, nullptr);
        typeInto(spine->pointField()->lineEdit(), "125");
        // The steps below use row 0, so an empty list has to stop the test here.
        ASSERT_GT(spine->shafts()->rowCount(), 0);
        RankedShaftView *view = spine->shaftView();
        const QRect first = view->visualRect(view->model()->index(0, 0));
        const int arrowsBefore = profiles.arrows().size();
        // The add spot is a rectangle worked out by the delegate and not a button, so the click
        // goes to the viewport at its centre.
        click(view->viewport(), QRectF(RankedShaftDelegate::addRect(first)).center());
        // The second click on the same shaft must add nothing: the count rises by one, not two.
        click(view->viewport(), QRectF(RankedShaftDelegate::addRect(first)).center());
        ASSERT_EQ(profiles.arrows().size(), arrowsBefore + 1);
        const RankedShaft firstShaft = spine->shafts()->shaft(0);
        const QList<ArrowProfile> arrows = profiles.arrows();
        // Looks for the catalogue id and the spine together, as the id alone would not show that
        // the listed spine was the one saved.
        EXPECT_TRUE(std::any_of(arrows.begin(), arrows.end(), [&](const ArrowProfile &a) {
            return a.catalogId == firstShaft.arrow.id() && a.spine == firstShaft.match.spine;
        }));
        snap("5_spine_duplicate");

        click(tileOf(&window, "Equipment costs"));
        auto *costs = shown<EquipmentCostScreen>(&window);
        ASSERT_NE(costs, nullptr);
        click(buttonNamed(costs, "filter"));
        click(buttonNamed(costs, "2026"));
        EXPECT_EQ(costs->filter().year, 2026);
        snap("6_costs_2026");

        click(tileOf(&window, "Printable targets"));
        auto *print = shown<PrintableSheetsScreen>(&window);
        ASSERT_NE(print, nullptr);
        click(print->findChild<QPushButton *>("blankScorecard"));
        ASSERT_TRUE(chooseOption(print->findChild<QWidget *>("format"), "3D course"));
        click(print->findChild<QPushButton *>("sharePdf"));
        // The PDF is made after the click returns, so the test waits until a file has reached the
        // share sheet.
        ASSERT_TRUE(waitUntil([&] { return !sheet.files.isEmpty(); }));
        EXPECT_EQ(sheet.files[0].fileName, "3D_scorecard.pdf");
        QByteArray pdf = sheet.files[0].bytes;
        // QBuffer reads from the byte array it is given and the document reads from the buffer, so
        // they are declared in this order and destroyed in reverse.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        EXPECT_GE(document.pageCount(), 1);
        snap("7_printable_3d");

        click(tileOf(&window, "Wind & weather"));
        auto *wind = shown<WindWeatherScreen>(&window);
        ASSERT_NE(wind, nullptr);
        // Waits for both: a result on the page and no lookup still running.
        ASSERT_TRUE(waitUntil([&] { return wind->weather().has_value() && !wind->loading(); }));
        snap("8_wind_weather");
    }
    setAppShareSheet(nullptr);
    qunsetenv("XDG_DATA_HOME");
}

// Light and dark each run the full walk with a data folder of their own, so the arrow changed in
// one is back at 405 grains in the other.
TEST(CalcRoad, HubToEveryCalculatorLight) { runRoad(false); }
TEST(CalcRoad, HubToEveryCalculatorDark) { runRoad(true); }

TEST(CalcRoad, StartHereHiddenStaysHiddenAfterARestart)
{
    TempDataDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // A beginner, because the card is not shown to an advanced archer.
    seed(false);
    {
        RoadWindow road;
        auto *tools = shown<ToolsScreen>(road.window.get());
        ASSERT_NE(tools, nullptr);
        ASSERT_TRUE(tools->list()->showsStartHere());
        road.window->grab().save(testArtifactDir() + QStringLiteral("/calc_road_9_start_here_light.png"));
        click(tools->list()->findChild<QToolButton *>("hideStartHere"));
        EXPECT_FALSE(tools->list()->showsStartHere());
        // Read while the window is still open: the choice is stored at the click and does not wait
        // for the program to close.
        EXPECT_EQ(road.services.database->getSetting(QStringLiteral("start_here_hidden")), QStringLiteral("1"));
    }
    {
        // The first window and its services are gone by now, so this one can know of the choice
        // only through the data folder.
        RoadWindow road;
        auto *tools = shown<ToolsScreen>(road.window.get());
        ASSERT_NE(tools, nullptr);
        EXPECT_FALSE(tools->list()->showsStartHere());
    }
    qunsetenv("XDG_DATA_HOME");
}

} // namespace

// The keyboard road: a round from start through two scored ends and quit, without the mouse,
// each step checked in the stores and written as desk_road_<step>_<theme>.png.
#include "app/app_inputs.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/brand_splash.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "data/app_database.h"
#include "data/shoot_repository.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/round_list/new_round_sheet.h"
#include "features/weather/weather_service.h"
#include "platform/position_source.h"
#include "widgets/keyboard/focus_ring.h"

#include "common/loopback_http_server.h"
#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/scoring/score_fixture.h"

#include <QLineEdit>

#include <functional>

namespace {

// Presses Tab until the focus sits on a widget `wanted` accepts; false after a round.
bool tabTo(QWidget *window, const std::function<bool(QWidget *)> &wanted, int maxStops = 120)
{
    for (int i = 0; i < maxStops; ++i) {
        QWidget *target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window;
        // A sheet that just opened, or the window once it closed, takes the keys, as
        // the window manager gives them.
        if (QWidget *focus = QApplication::focusWidget(); !focus || focus->window() != target) {
            QApplication::setActiveWindow(target);
            QApplication::processEvents();
        }
        typeKey(target, Qt::Key_Tab);
        if (QWidget *focus = QApplication::focusWidget(); focus && wanted(focus))
            return true;
    }
    return false;
}

std::function<bool(QWidget *)> named(const QString &objectName)
{
    return [objectName](QWidget *w) { return w->objectName() == objectName; };
}

// A value button with `text` on the card of `archerId`.
std::function<bool(QWidget *)> valueOf(qint64 archerId, const QString &text)
{
    return [archerId, text](QWidget *w) {
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (!button || w->objectName() != QLatin1String("value") || button->text() != text)
            return false;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (p->objectName() == QLatin1String("archerEnd"))
                return p->property("archerId").toLongLong() == archerId;
        return false;
    };
}

template<class T>
T *shown(QWidget *root)
{
    for (T *w : root->findChildren<T *>())
        if (w->isVisible())
            return w;
    return nullptr;
}

void runRoad(bool dark)
{
    TempDataDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    {
        std::unique_ptr<AppDatabase> seed = AppDatabase::open();
        seed->db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("Robin")},
                                                      {QStringLiteral("created_at"), 0}});
        seed->setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
        seed->setSetting(QStringLiteral("guest_prompted"), QStringLiteral("1")); // no "Keep what you just made"
    }
    LoopbackHttpServer weather;
    weather.route(QStringLiteral("/json/"), R"({"latitude":47.6,"longitude":-122.3})");
    weather.route(QStringLiteral("/v1/forecast"), R"({"current":{"temperature_2m":61,"wind_speed_10m":4,"pressure_msl":1012}})");
    FakePositionSource positions;
    positions.setMode(FakePositionSource::Mode::deniedForever);
    WeatherServices weatherServices;
    weatherServices.forecastUrl = weatherServices.geocoderUrl = weatherServices.ipLocationUrl = weather.baseUrl();
    weatherServices.positions = &positions;
    WeatherService::setServices(weatherServices);

    ScopedAppTheme theme(dark);
    const QString themeName = dark ? QStringLiteral("dark") : QStringLiteral("light");
    {
        AppServices services;
        startServices(services);
        QuivoraAppInputs inputs = appInputsFromServices(services.registry);
        inputs.splashMs = 0;
        MainWindow window(services.registry, std::move(inputs));
        window.resize(1280, 800);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(waitUntil([&] { return window.app()->splash()->isGone() || !window.app()->splash()->isSplashVisible(); }));
        ShootRepository &rounds = services.registry.get<ShootRepository>();
        auto snap = [&](const char *step) {
            QApplication::processEvents();
            QWidget *shot = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window;
            shot->grab().save(testArtifactDir()
                              + QStringLiteral("/desk_road_%1_%2.png").arg(QString::fromLatin1(step), themeName));
        };
        snap("1_start");

        typeKey(&window, Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
        ASSERT_EQ(window.app()->shell()->currentIndex(), AppShell::Score);
        ASSERT_TRUE(tabTo(&window, named(QStringLiteral("newRound"))));
        typeKey(&window, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget *sheetWindow = QApplication::activeModalWidget();
        auto *sheet = sheetWindow->findChild<NewRoundSheet *>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(DeskChecks::sheetTooTall(sheetWindow, &window).isEmpty());
        EXPECT_TRUE(DeskChecks::sheetScrollBars(sheetWindow).isEmpty())
            << DeskChecks::sheetScrollBars(sheetWindow).join('\n').toStdString();
        snap("2_new_round_sheet");

        // The format by keys: the field opens its list, the row is reached by Tab.
        ASSERT_TRUE(tabTo(&window, [sheet](QWidget *w) { return sheet->formatField()->isAncestorOf(w) || w == sheet->formatField(); }));
        typeKey(sheetWindow, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        ASSERT_TRUE(waitUntil([sheetWindow] { return QApplication::activeModalWidget() != sheetWindow; }));
        const QString wa18 = RoundFormat::byId(u"wa18").name();
        ASSERT_TRUE(tabTo(&window, [wa18](QWidget *w) {
            return w->objectName() == QLatin1String("optionRow") && w->accessibleName().startsWith(wa18);
        }));
        typeKey(QApplication::activeModalWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([sheetWindow] { return QApplication::activeModalWidget() == sheetWindow; }));

        // A partner for the round, typed into the guest field that Add opens.
        ASSERT_TRUE(tabTo(&window, named(QStringLiteral("addGuest"))));
        typeKey(sheetWindow, Qt::Key_Return);
        ASSERT_EQ(sheet->guests().size(), 1);
        ASSERT_TRUE(tabTo(&window, [sheet](QWidget *w) { return w == sheet->guests().first(); }));
        typeText(sheetWindow, QStringLiteral("Sam"));
        snap("3_sheet_filled");
        ASSERT_TRUE(tabTo(&window, named(QStringLiteral("startScoring"))));
        typeKey(sheetWindow, Qt::Key_Return);
        settleDialogs();
        ASSERT_EQ(rounds.rounds().size(), 1);
        const ShootRound round = rounds.rounds().first();
        ASSERT_EQ(round.format, QStringLiteral("wa18"));
        ASSERT_EQ(round.archers.size(), 2);
        EXPECT_EQ(round.archers[1].name, QStringLiteral("Sam"));
        auto *card = shown<EndScorecardScreen>(&window);
        ASSERT_NE(card, nullptr);
        snap("4_card");

        // Two ends, each archer's three arrows by Tab to the 9 and three Spaces.
        for (int end = 0; end < 2; ++end) {
            for (const RoundArcher &archer : round.archers) {
                ASSERT_TRUE(tabTo(&window, valueOf(archer.id, QStringLiteral("9")))) << "end " << end;
                for (int arrow = 0; arrow < 3; ++arrow)
                    typeKey(&window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                EXPECT_EQ(rounds.byId(round.id)->archerById(archer.id)->endScore(end), 27) << "end " << end;
            }
            ASSERT_TRUE(card->advanceTimer()->isActive());
            card->advanceTimer()->stop();
            emit card->advanceTimer()->timeout({}); // the pause has passed
            snap(end == 0 ? "5_end_one" : "6_end_two");
        }

        // One arrow removed from the last end, by its key.
        card->showEnd(1);
        ASSERT_TRUE(tabTo(&window, named(QStringLiteral("removeLast"))));
        typeKey(&window, Qt::Key_Return);
        EXPECT_EQ(rounds.byId(round.id)->archers[0].arrowsShot() + rounds.byId(round.id)->archers[1].arrowsShot(), 11);
        snap("7_arrow_removed");

        typeKey(&window, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
        EXPECT_FALSE(window.isVisible());
    }
    qunsetenv("XDG_DATA_HOME");
    WeatherService::setServices(WeatherServices::fromBuild());
}

TEST(DeskRoad, ARoundFromStartByKeysLight) { runRoad(false); }
TEST(DeskRoad, ARoundFromStartByKeysDark) { runRoad(true); }

} // namespace

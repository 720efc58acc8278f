/*
 * Runs the assembled program through one round's life: create it, shoot an end, finish, reopen,
 * delete and undo, once in each theme. Steps go through the main window's keys, buttons, menus and
 * dialogs, while the repository taken from the same services confirms what each one stored. The
 * data folder, the seeded database and the weather services must be in place before
 * startServices() runs. Palette, environment variable and weather services belong to the whole
 * process, so they are put back at the end. Each stage leaves a screenshot named after its step
 * and theme.
 */
#include "app/app_inputs.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/brand_splash.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "data/app_database.h"
#include "common/loopback_http_server.h"
#include "data/shoot_repository.h"
#include "features/weather/weather_service.h"
#include "platform/position_source.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/cards/card_frame.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/round_list/new_round_sheet.h"
#include "features/scoring/ui/round_list/score_screen.h"
#include "ui/scoring/score_fixture.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Returns the first visible descendant of type T, or null if there is none. Visibility matters
// because pages that are covered or on their way out can still be in the widget tree.
template<class T>
T *shown(QWidget *root)
{
    for (T *w : root->findChildren<T *>())
        if (w->isVisible())
            return w;
    return nullptr;
}

// Triggers the card's menu entry with exactly this text and answers the dialog it opens. The
// answer is registered first, as the trigger opens the dialog. An unknown text triggers nothing,
// so callers check the effect afterwards.
void clickMenu(CardFrame *card, const QString &text, const QString &answer)
{
    answerNextDialog(answer);
    for (QAction *a : card->menu()->actions())
        if (a->text() == text)
            a->trigger();
    settleDialogs();
}

void runRoad(bool dark)
{
    TempDataDir data;
    // Set before the first AppDatabase::open(), so that the seeding below and the program started
    // later work on this run's temporary folder.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    {
        // The seed connection lives in a block of its own and is closed before the program opens
        // the database. Robin is stored as a profile so that the new-round sheet has an archer to
        // offer.
        std::unique_ptr<AppDatabase> seed = AppDatabase::open();
        seed->db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("Robin")},
                                                      {QStringLiteral("created_at"), 0}});
        seed->setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
        seed->setSetting(QStringLiteral("guest_prompted"), QStringLiteral("1")); // no "Keep what you just made"
    }
    // The weather of the new round comes from a loopback server, located by address.
    LoopbackHttpServer weather;
    weather.route(QStringLiteral("/json/"), R"({"latitude":47.6,"longitude":-122.3})");
    weather.route(QStringLiteral("/v1/forecast"), R"({"current":{"temperature_2m":61,"wind_speed_10m":4,"pressure_msl":1012}})");
    FakePositionSource positions;
    // With the position refused for good, the place has to come from the address lookup, which the
    // "/json/" route answers.
    positions.setMode(FakePositionSource::Mode::deniedForever);
    WeatherServices weatherServices;
    // All three services share the loopback address, and the path of a request decides which route
    // replies.
    weatherServices.forecastUrl = weatherServices.geocoderUrl = weatherServices.ipLocationUrl = weather.baseUrl();
    weatherServices.positions = &positions;
    WeatherService::setServices(weatherServices);

    QApplication::setPalette(themePalette(dark));
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    {
        // The window is declared after the services and therefore destroyed before them. This
        // block closes both before the environment and the weather services are reset below.
        AppServices services;
        startServices(services);
        QuivoraAppInputs inputs = appInputsFromServices(services.registry);
        // No splash time is wanted, but the splash may still need event-loop turns to go away,
        // hence the wait before the first key press.
        inputs.splashMs = 0;
        MainWindow window(services.registry, std::move(inputs));
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.app()->splash()->isGone() || !window.app()->splash()->isSplashVisible(); }));
        ShootRepository &rounds = services.registry.get<ShootRepository>();
        auto snap = [&](const char *step) {
            // Pending layout and paint events are handled before the grab, so the picture shows
            // the result of the step just taken.
            QApplication::processEvents();
            window.grab().save(testArtifactDir() + QStringLiteral("/score_road_%1_%2.png").arg(QString::fromLatin1(step), theme));
        };

        pressKey(&window, Qt::Key_3, Qt::ControlModifier);
        ASSERT_EQ(window.app()->shell()->currentIndex(), AppShell::Score);
        auto *score = shown<ScoreScreen>(&window);
        ASSERT_NE(score, nullptr);
        snap("1_empty");

        whenDialogOpens([](QWidget *dialog) {
            auto *sheet = dialog->findChild<NewRoundSheet *>();
            ASSERT_TRUE(chooseOption(sheet->formatField(), RoundFormat::byId(u"wa18").name()));
            // Only the guest is added by hand. The seeded Robin is already selected, which is why
            // the stored round has two archers, with Sam at index 1.
            buttonNamed(sheet, QStringLiteral("addGuest"))->click();
            sheet->guests().first()->setText(QStringLiteral("Sam"));
            buttonNamed(sheet, QStringLiteral("startScoring"))->click();
        });
        score->list()->newRoundButton()->click();
        settleDialogs();
        ASSERT_EQ(rounds.rounds().size(), 1);
        const ShootRound round = rounds.rounds().first();
        ASSERT_EQ(round.archers.size(), 2);
        EXPECT_EQ(round.archers[1].name, QStringLiteral("Sam"));
        auto *card = shown<EndScorecardScreen>(&window);
        ASSERT_NE(card, nullptr);
        // The weather arrives after the round has been stored, so the test polls the repository
        // for it. The 61 comes from the forecast route above.
        ASSERT_TRUE(waitUntil([&] { return rounds.byId(round.id)->weather.has_value(); }));
        EXPECT_EQ(rounds.byId(round.id)->weather->tempF, 61);
        snap("2_new_round");

        for (const RoundArcher &archer : round.archers)
            for (int i = 0; i < 3; ++i) {
                QWidget *archerCard = nullptr;
                // The card is searched again for every arrow, by visibility and archer id, so no
                // widget pointer is kept across a click that may change the card.
                for (QWidget *w : card->findChildren<QWidget *>(QStringLiteral("archerEnd")))
                    if (w->isVisible() && w->property("archerId").toLongLong() == archer.id)
                        archerCard = w;
                for (QAbstractButton *b : archerCard->findChildren<QAbstractButton *>(QStringLiteral("value")))
                    if (b->text() == QLatin1String("9")) {
                        b->click();
                        // One click per pass: three passes make three arrows, which is one full
                        // end for each archer.
                        break;
                    }
                EXPECT_EQ(card->currentEnd(), 0) << "not before the pause";
            }
        EXPECT_EQ(rounds.byId(round.id)->archers[1].arrowsShot(), 3);
        ASSERT_TRUE(card->advanceTimer()->isActive());
        EXPECT_EQ(card->advanceTimer()->interval(), 300);
        // Stands in for the 300 ms pause: the timer is stopped so that it cannot fire again, and
        // its signal is emitted by hand. Only then may the card show end 1.
        card->advanceTimer()->stop();
        emit card->advanceTimer()->timeout({}); // the pause has passed
        ASSERT_EQ(card->currentEnd(), 1);
        snap("3_end_two");

        clickMenu(card, QStringLiteral("End round"), QStringLiteral("End round"));
        EXPECT_TRUE(rounds.byId(round.id)->finishedAt.has_value());
        snap("4_ended");

        // What the recap's "Open scorecard" does.
        openDetail(score->list(), makeScorecard(services.registry, *rounds.byId(round.id)));
        QApplication::processEvents();
        auto *reopened = shown<EndScorecardScreen>(&window);
        ASSERT_NE(reopened, nullptr);
        clickMenu(reopened, QStringLiteral("Reopen for edits"), QStringLiteral("Reopen"));
        EXPECT_FALSE(rounds.byId(round.id)->finishedAt.has_value());
        snap("5_reopened");

        clickMenu(reopened, QStringLiteral("Delete round"), QStringLiteral("confirmAction"));
        EXPECT_TRUE(rounds.rounds().isEmpty());
        snap("6_deleted");
        QPushButton *undo = nullptr;
        // Earlier bars may still exist while hidden, so the undo button is taken from the visible
        // one.
        for (QPushButton *b : window.findChildren<QPushButton *>(QStringLiteral("messageBarAction")))
            if (b->isVisible())
                undo = b;
        ASSERT_NE(undo, nullptr);
        undo->click();
        ASSERT_EQ(rounds.rounds().size(), 1);
        // Undo must restore the arrows as well as the round itself.
        EXPECT_EQ(rounds.rounds().first().archers[0].arrowsShot(), 3);
        snap("7_undone");
    }
    QApplication::setPalette(themePalette(false));
    qunsetenv("XDG_DATA_HOME");
    // The services set above point at the local `positions` and at the loopback server, so they
    // are replaced before both go out of scope.
    WeatherService::setServices(WeatherServices::fromBuild());
}

TEST(ScoreRoad, NewRoundToUndoInTheRunningProgramLight) { runRoad(false); }
TEST(ScoreRoad, NewRoundToUndoInTheRunningProgramDark) { runRoad(true); }

} // namespace

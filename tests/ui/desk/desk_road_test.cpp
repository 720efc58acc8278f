// The keyboard road: a new user from the first start to quitting, without the mouse.
// Sign-up on the stand-in backend with the mailed code, the first archer, a partner
// and a bow, a WA 18 m round for both with two ends scored by Tab and Space, an arrow
// removed, the round ended, its recap exported as CSV and Ctrl+Q. Each step checks
// the stores and writes desk_road_<step>_<theme>.png.
#include "app/app_shell.h"
#include "celebration/celebration_service.h"
#include "celebration/ui/celebration_overlay.h"
#include "cloud/auth_service.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/forms/gear_form.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/results/shoot_recap_screen.h"
#include "features/scoring/ui/round_list/new_round_sheet.h"
#include "features/weather/weather_service.h"
#include "platform/memory_secure_storage.h"
#include "platform/position_source.h"
#include "widgets/form_controls.h"
#include "widgets/help_hooks.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include "common/dev_backend.h"
#include "common/loopback_http_server.h"
#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/desk/polish_key_checks.h"
#include "ui/first_contact/running_program.h"
#include "ui/scoring/score_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

const QString email = QStringLiteral("robin.keys@example.com");
const QString password = QStringLiteral("Archery-123");

// Where the keys go now: the open sheet or dialog, else the window.
QWidget *keyWindow(QWidget *window)
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window;
}

// The open sheet or dialog once the window manager has given it the keys.
QWidget *activeSheet()
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && QApplication::activeWindow() == modal ? modal : nullptr;
}

// A sheet that just opened, or the window once the sheet over it closed, takes
// the keys, as the window manager gives them (the offscreen platform does not).
QWidget *giveKeys(QWidget *window)
{
    QWidget *target = keyWindow(window);
    if (QWidget *focus = QApplication::focusWidget(); !focus || focus->window() != target) {
        QApplication::setActiveWindow(target);
        QApplication::processEvents();
    }
    return target;
}

// Presses Tab until the focus sits on a widget `wanted` accepts; false after a round.
bool tabTo(QWidget *window, const std::function<bool(QWidget *)> &wanted, int maxStops = 150)
{
    if (QWidget *focus = QApplication::focusWidget(); focus && wanted(focus))
        return true;
    for (int i = 0; i < maxStops; ++i) {
        QWidget *target = giveKeys(window);
        typeKey(target, Qt::Key_Tab);
        // The event loop runs between two keys, as it does for a user at the keyboard.
        QApplication::processEvents();
        if (QWidget *focus = QApplication::focusWidget(); focus && wanted(focus))
            return true;
    }
    return false;
}

std::function<bool(QWidget *)> named(const QString &objectName)
{
    return [objectName](QWidget *w) { return w->objectName() == objectName; };
}

std::function<bool(QWidget *)> is(const QWidget *target)
{
    return [target](QWidget *w) { return w == target; };
}

std::function<bool(QWidget *)> buttonText(const QString &text)
{
    return [text](QWidget *w) {
        auto *button = qobject_cast<QAbstractButton *>(w);
        return (button && button->text() == text) || w->accessibleName() == text;
    };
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

// The "Add" of the section headed `section` on the profile page.
std::function<bool(QWidget *)> addUnder(const QString &section)
{
    return [section](QWidget *w) {
        const auto *header = qobject_cast<SectionHeader *>(w->parentWidget());
        return w->accessibleName() == QLatin1String("Add") && header && header->title().startsWith(section);
    };
}

// The weather services go back to the build's own when the road ends.
struct WeatherOfTheBuild
{
    ~WeatherOfTheBuild() { WeatherService::setServices(WeatherServices::fromBuild()); }
};

void runRoad(bool dark)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    const ScopedVariable url("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
    const ScopedVariable key("QUIVORA_BACKEND_KEY", backend.key().toUtf8());
    TempDataDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    const ScopedVariable homeVariable("HOME", home.path().toUtf8());
    const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));

    LoopbackHttpServer weather;
    weather.route(QStringLiteral("/json/"), R"({"latitude":47.6,"longitude":-122.3})");
    weather.route(QStringLiteral("/v1/forecast"), R"({"current":{"temperature_2m":61,"wind_speed_10m":4,"pressure_msl":1012}})");
    FakePositionSource positions;
    positions.setMode(FakePositionSource::Mode::deniedForever);
    WeatherServices weatherServices;
    weatherServices.forecastUrl = weatherServices.geocoderUrl = weatherServices.ipLocationUrl = weather.baseUrl();
    weatherServices.positions = &positions;
    WeatherService::setServices(weatherServices);
    const WeatherOfTheBuild weatherReset;

    ScopedAppTheme theme(dark);
    const QString themeName = dark ? QStringLiteral("dark") : QStringLiteral("light");
    RunningProgram::Setup setup;
    // No system keyring; the preview arm fixed, so the first start opens on the account
    // card (another arm may show the tour first).
    setup.seed = [](AppDatabase &database) {
        database.setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
    };
    setup.keyring = [] {
        auto keyring = std::make_unique<MemorySecureStorage>();
        keyring->makeUnavailable();
        return keyring;
    };
    setup.afterStart = [](ServiceRegistry &registry) { registry.add<HostLookup>(std::make_unique<OnlineLookup>()); };
    RunningProgram program(setup);
    MainWindow &window = program.window();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    auto snap = [&](const char *step) {
        QApplication::processEvents();
        keyWindow(&window)->grab().save(testArtifactDir()
                                        + QStringLiteral("/desk_road_%1_%2.png").arg(QString::fromLatin1(step), themeName));
    };
    snap("01_start");

    // Sign-up: the link by Tab and Enter, the fields typed, Enter submits; the code
    // field has the focus when it appears, the code typed and Enter.
    AccountCard *card = shown<AccountCard>(&window);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(tabTo(&window, buttonText(QStringLiteral("Create account with email"))));
    typeKey(&window, Qt::Key_Return);
    ASSERT_EQ(card->mode(), AccountCard::Mode::signUp);
    ASSERT_TRUE(tabTo(&window, is(card->emailEdit())));
    typeText(&window, email);
    ASSERT_TRUE(tabTo(&window, is(card->passwordEdit())));
    typeText(&window, password);
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return card->mode() == AccountCard::Mode::pending && !card->busy(); }));
    EXPECT_EQ(QApplication::focusWidget(), card->codeEdit()) << "the code field takes the keys";
    snap("02_code");
    typeText(&window, backend.lastCode(email));
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return program.registry().get<AuthService>().signedIn(); }));

    // The first archer: Enter in Name opens nothing; the style by its list; Enter saves.
    ArcherForm *form = shown<ArcherForm>(&window);
    ASSERT_NE(form, nullptr);
    auto *name = qobject_cast<QLineEdit *>(form->nameField()->editor());
    ASSERT_TRUE(tabTo(&window, is(name)));
    name->selectAll();
    typeText(&window, QStringLiteral("Robin"));
    typeKey(&window, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Enter in Name opened something";
    snap("03_first_archer");
    OptionPickerFieldBase *style = nullptr;
    for (OptionPickerFieldBase *f : form->findChildren<OptionPickerFieldBase *>())
        if (f->accessibleName().startsWith(QStringLiteral("Style of archery")))
            style = f;
    ASSERT_NE(style, nullptr);
    ASSERT_TRUE(tabTo(&window, [style](QWidget *w) { return w == style || style->isAncestorOf(w); }));
    typeKey(&window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    ASSERT_TRUE(tabTo(&window, [](QWidget *w) {
        return w->objectName() == QLatin1String("optionRow") && w->accessibleName().startsWith(QStringLiteral("Recurve"));
    }));
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_TRUE(tabTo(&window, is(name)));
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return program.shell() && program.shell()->isVisible(); }));
    ArcherRepository &archers = program.registry().get<ArcherRepository>();
    ASSERT_EQ(archers.archers().size(), 1);
    EXPECT_EQ(archers.archers().first().name, QStringLiteral("Robin"));
    const qint64 robinId = *archers.archers().first().id;
    window.activateWindow();
    QApplication::setActiveWindow(&window);

    // The walkthrough a new user meets over the shell: its "Skip" by Tab and Enter.
    auto *walkthrough = shown<WalkthroughScreen>(&window);
    ASSERT_NE(walkthrough, nullptr);
    const QPointer<WalkthroughScreen> leaving(walkthrough);
    ASSERT_TRUE(tabTo(&window, is(walkthrough->skipButton())));
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !leaving || !leaving->isVisible(); }));

    // A partner: the profile page's "Add" under the partners, the name typed, Enter.
    typeKey(&window, Qt::Key_5, Qt::ControlModifier, QStringLiteral("5"));
    ASSERT_EQ(program.shell()->currentIndex(), AppShell::Profile);
    ASSERT_TRUE(tabTo(&window, addUnder(QStringLiteral("Shooting partners"))));
    // The form's sheet runs its own loop: the keys go in from inside it.
    whenReady([] { return activeSheet() && activeSheet()->findChild<FriendForm *>(); },
              [&window, &snap] {
                  auto *friendForm = QApplication::activeModalWidget()->findChild<FriendForm *>();
                  EXPECT_EQ(QApplication::focusWidget(), friendForm->nameField()->editor())
                      << "the dialog opens on its first field";
                  if (!tabTo(&window, is(friendForm->nameField()->editor())))
                      return;
                  typeText(&window, QStringLiteral("Sam"));
                  snap("04_partner");
                  typeKey(&window, Qt::Key_Return);
              });
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_EQ(archers.rosterFor(robinId).size(), 1);
    EXPECT_EQ(archers.rosterFor(robinId).first().name, QStringLiteral("Sam"));

    // A bow: the gear row opened by Enter, its "Add", the form filled in and Enter.
    ASSERT_TRUE(tabTo(&window, buttonText(QStringLiteral("Bows, arrows, tapes & shops"))));
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(tabTo(&window, buttonText(QStringLiteral("+  Add"))));
    whenReady([] { return activeSheet() && activeSheet()->findChild<BowForm *>(); },
              [&window, &snap] {
                  auto *bow = QApplication::activeModalWidget()->findChild<BowForm *>();
                  if (!tabTo(&window, is(bow->nameField()->editor())))
                      return;
                  typeText(&window, QStringLiteral("Club recurve"));
                  if (!tabTo(&window, is(bow->field(QStringLiteral("Draw weight"))->lineEdit())))
                      return;
                  typeText(&window, QStringLiteral("34"));
                  if (!tabTo(&window, is(bow->field(QStringLiteral("Draw length"))->lineEdit())))
                      return;
                  typeText(&window, QStringLiteral("28"));
                  snap("05_bow");
                  typeKey(&window, Qt::Key_Return);
              });
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_EQ(program.registry().get<ProfileRepository>().bows().size(), 1);

    // A WA 18 m round for Robin and Sam.
    ShootRepository &rounds = program.registry().get<ShootRepository>();
    typeKey(&window, Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
    ASSERT_EQ(program.shell()->currentIndex(), AppShell::Score);
    ASSERT_TRUE(tabTo(&window, named(QStringLiteral("newRound"))));
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget *sheetWindow = QApplication::activeModalWidget();
    auto *sheet = sheetWindow->findChild<NewRoundSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(DeskChecks::sheetTooTall(sheetWindow, &window).isEmpty());
    EXPECT_TRUE(DeskChecks::sheetScrollBars(sheetWindow).isEmpty())
        << DeskChecks::sheetScrollBars(sheetWindow).join('\n').toStdString();
    ASSERT_TRUE(tabTo(&window, [sheet](QWidget *w) { return sheet->formatField()->isAncestorOf(w) || w == sheet->formatField(); }));
    typeKey(sheetWindow, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_TRUE(waitUntil([sheetWindow] { return QApplication::activeModalWidget() != sheetWindow; }));
    const QString wa18 = RoundFormat::byId(u"wa18").name();
    ASSERT_TRUE(tabTo(&window, [wa18](QWidget *w) {
        return w->objectName() == QLatin1String("optionRow") && w->accessibleName().startsWith(wa18);
    }));
    typeKey(QApplication::activeModalWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([sheetWindow] { return QApplication::activeModalWidget() == sheetWindow; }));
    // Sam's chip, by Tab and Space.
    ASSERT_TRUE(tabTo(&window, [](QWidget *w) {
        auto *chip = qobject_cast<QAbstractButton *>(w);
        return chip && w->objectName() == QLatin1String("archerChip") && chip->text().contains(QStringLiteral("Sam"));
    }));
    if (!qobject_cast<QAbstractButton *>(QApplication::focusWidget())->isChecked())
        typeKey(sheetWindow, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    snap("06_new_round");
    ASSERT_TRUE(tabTo(&window, named(QStringLiteral("startScoring"))));
    typeKey(sheetWindow, Qt::Key_Return);
    settleDialogs();
    ASSERT_EQ(rounds.rounds().size(), 1);
    const ShootRound round = rounds.rounds().first();
    ASSERT_EQ(round.format, QStringLiteral("wa18"));
    ASSERT_EQ(round.archers.size(), 2);
    QStringList names{round.archers[0].name, round.archers[1].name};
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Robin"), QStringLiteral("Sam")}));
    auto *scoreCard = shown<EndScorecardScreen>(&window);
    ASSERT_NE(scoreCard, nullptr);
    snap("07_card");

    // Two ends, each archer's three arrows by Tab to the 9 and three Spaces.
    for (int end = 0; end < 2; ++end) {
        for (const RoundArcher &archer : round.archers) {
            ASSERT_TRUE(tabTo(&window, valueOf(archer.id, QStringLiteral("9")))) << "end " << end;
            for (int arrow = 0; arrow < 3; ++arrow)
                typeKey(&window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            EXPECT_EQ(rounds.byId(round.id)->archerById(archer.id)->endScore(end), 27) << "end " << end;
        }
        ASSERT_TRUE(scoreCard->advanceTimer()->isActive());
        scoreCard->advanceTimer()->stop();
        emit scoreCard->advanceTimer()->timeout({}); // the pause has passed
        snap(end == 0 ? "08_end_one" : "09_end_two");
    }

    // One arrow removed from the last end, by its key.
    scoreCard->showEnd(1);
    ASSERT_TRUE(tabTo(&window, named(QStringLiteral("removeLast"))));
    typeKey(&window, Qt::Key_Return);
    EXPECT_EQ(rounds.byId(round.id)->archers[0].arrowsShot() + rounds.byId(round.id)->archers[1].arrowsShot(), 11);
    snap("10_arrow_removed");

    // End round from the card's menu; the confirmation answered with Enter.
    ASSERT_TRUE(tabTo(&window, [scoreCard](QWidget *w) {
        return w->accessibleName() == QLatin1String("More") && scoreCard->isAncestorOf(w);
    }));
    whenReady([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
              [] { chooseInMenu(QStringLiteral("End round")); });
    whenReady([] { return activeSheet() != nullptr; }, [] { typeKey(activeSheet(), Qt::Key_Return); });
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return rounds.byId(round.id)->finishedAt.has_value(); }));
    auto *recap = shown<ShootRecapScreen>(&window);
    ASSERT_NE(recap, nullptr);
    // An achievement the round earned is celebrated a moment after the last change, and
    // its overlay takes every key while it shows: the check runs now, and the archer
    // closes what it brings by Enter, as one would, before the keys go on.
    CelebrationService &celebrations = program.registry().get<CelebrationService>();
    const auto closeCelebrations = [&] {
        celebrations.check();
        return waitUntil([&] {
            for (CelebrationOverlay *overlay : window.findChildren<CelebrationOverlay *>())
                if (overlay->isVisible() && !overlay->finished())
                    typeKey(overlay, Qt::Key_Return);
            return !celebrations.current();
        });
    };
    ASSERT_TRUE(closeCelebrations());
    snap("11_recap");

    // The totals as CSV: Export's menu, the save dialog in the documents folder, Enter.
    ASSERT_TRUE(tabTo(&window, buttonText(QStringLiteral("Export"))));
    QString dialogFolder;
    whenReady([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
              [] { chooseInMenu(QStringLiteral("Totals (spreadsheet, CSV)")); });
    whenReady([] { return qobject_cast<QFileDialog *>(activeSheet()) != nullptr; },
              [&dialogFolder, &snap] {
                  auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                  dialogFolder = dialog->directory().absolutePath();
                  snap("12_save_dialog");
                  typeKey(dialog, Qt::Key_Return);
              });
    typeKey(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !QDir(documents).entryList({QStringLiteral("*.csv")}).isEmpty(); }));
    EXPECT_EQ(QDir(dialogFolder), QDir(documents));
    const QString savedName = QDir(documents).entryList({QStringLiteral("*.csv")}).first();
    EXPECT_TRUE(waitUntil([&] {
        for (QLabel *bar : window.findChildren<QLabel *>(QStringLiteral("messageBar")))
            if (bar->isVisible() && bar->text().contains(savedName))
                return true;
        return false;
    })) << "no message names " << savedName.toStdString();
    snap("13_saved");

    // Back in the list, Tab goes once round it without sticking, and the finished
    // round's row opens its recap by Enter.
    typeKey(giveKeys(&window), Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
    for (NavigationStack *stack : window.findChildren<NavigationStack *>())
        stack->popToRoot();
    // Whatever is still celebrated is closed before the round of Tabs.
    ASSERT_TRUE(closeCelebrations());
    QApplication::processEvents();
    ASSERT_TRUE(tabTo(&window, named(QStringLiteral("round-%1").arg(round.id))));
    const PolishKeys::TabRound listRound = PolishKeys::tabRound(&window);
    EXPECT_TRUE(listRound.traps.isEmpty()) << listRound.traps.join('\n').toStdString();
    EXPECT_TRUE(PolishKeys::keylessTapTargets(&window).isEmpty())
        << PolishKeys::keylessTapTargets(&window).join('\n').toStdString();
    ASSERT_TRUE(tabTo(&window, named(QStringLiteral("round-%1").arg(round.id))));
    typeKey(&window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return shown<ShootRecapScreen>(&window) != nullptr; }));
    snap("14_history_by_keys");

    typeKey(giveKeys(&window), Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
    EXPECT_FALSE(window.isVisible());
    // The stopped program takes its help controls out of the shared widgets again.
    program.quit();
    EXPECT_FALSE(helpHooks().tutorialButton || helpHooks().toolHelpButton || helpHooks().helpTip);
}

TEST(DeskRoad, ANewUserFromStartToQuitByKeysLight) { runRoad(false); }
TEST(DeskRoad, ANewUserFromStartToQuitByKeysDark) { runRoad(true); }

} // namespace

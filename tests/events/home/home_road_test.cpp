// The Home section in the running program, from a seeded data folder, by clicks:
// the setup card, the first events refresh from the loopback calendar sites, the
// calendar, the event sheet, a reminder done and undone, achievements, the gear
// dialog, and the card hidden and brought back from Profile > About.

#include "app/app_inputs.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/event_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "events/events_test_support.h"
#include "events/home/home_test_support.h"
#include "features/events/event_services.h"
#include "features/events/ui/event_sheet.h"
#include "features/home/ui/achievements_screen.h"
#include "features/home/ui/home_screen.h"
#include "features/home/ui/month_calendar.h"
#include "features/onboarding/ui/getting_started_card.h"
#include "frame/manual_scheduler.h"
#include "platform/notifier.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sections.h"
#include "widgets/expandable_section.h"
#include "widgets/expand_tile.h"
#include "widgets/form_controls.h"
#include "widgets/option_picker.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The program's "now" for the whole road. The month titles checked below, March and then April
// 2027, follow from it.
const QDateTime roadNow(QDate(2027, 3, 1), QTime(10, 0));

// The data folder of the road: a guest archer with an unpicked bow and arrow, two
// finished rounds and a reminder due today.
void seed()
{
    // Opens the database in the folder named by XDG_DATA_HOME, so the test sets that variable
    // first. The handle closes when seed() returns, before the program opens the same data.
    std::unique_ptr<AppDatabase> db = AppDatabase::open();
    db->setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
    // Three days before the road starts: the first round falls on February 26 and, after
    // advanceDays(1), the second on February 27.
    FakeClock clock(roadNow.addDays(-3));
    ArcherRepository archers(*db, clock);
    archers.load();
    ProfileRepository profiles(*db, archers, clock);
    profiles.load();
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.style = QStringLiteral("Compound");
    archer.location = QStringLiteral("43215");
    archer.eventRadiusMiles = 250;
    // save() returns the stored archer with its id. An archer must be active before the rounds are
    // made, since their shooter id is read from archers.active() without a check.
    archers.setActive(*archers.save(archer).id);
    BowProfile bow;
    bow.name = QStringLiteral("Indoor bow");
    bow.drawWeightLbs = 59.6;
    bow.drawLengthIn = 28.26;
    bow.arrowSpeedFps = 285.2;
    // Saved but not chosen as the active bow, like the arrow below. That leaves one setup step
    // open, so the card says 3 of 4 and "Use these" has something to do.
    profiles.saveBow(bow);
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Practice arrows");
    profiles.saveArrow(arrow);

    ShootRepository rounds(*db, clock);
    rounds.load();
    const qint64 archerId = *archers.active()->id;
    NewRound ibo;
    ibo.name = QStringLiteral("Club 3D");
    ibo.scoringSystem = QStringLiteral("ibo");
    ibo.targetCount = 20;
    ibo.shooters = {{QStringLiteral("Robin"), archerId}};
    const ShootRound first = rounds.createRound(ibo);
    // Targets 0, 3, 6 and so on up to 18 score 11, the other thirteen score 10: 7 x 11 + 13 x 10 =
    // 207. The loop fills the 20 targets of the round before it is finished.
    for (int t = 0; t < 20; ++t)
        rounds.setScore(first.archers.first().id, t, t % 3 == 0 ? 11 : 10);
    rounds.finishRound(first.id);
    clock.advanceDays(1);
    NewRound wa;
    wa.name = QStringLiteral("Indoor league");
    wa.format = QStringLiteral("wa18");
    wa.targetCount = 20;
    wa.shooters = {{QStringLiteral("Robin"), archerId}};
    const ShootRound second = rounds.createRound(wa);
    // 20 ends of 3 arrows at 9 points each make 540.
    for (int end = 0; end < 20; ++end)
        for (int a = 0; a < 3; ++a)
            rounds.setArrow(second.archers.first().id, end, a, 9, false);
    rounds.finishRound(second.id);

    ReminderRepository reminders(*db, clock);
    reminders.load();
    MaintenanceReminder wax;
    wax.title = QStringLiteral("Wax string");
    wax.intervalDays = 30;
    // Midnight at the start of the road's first day, so the reminder is already due at ten
    // o'clock.
    wax.nextDate = QDateTime(roadNow.date(), QTime(0, 0));
    reminders.save(wax);
}

// Drives the window and takes the pictures. It holds references, so the window and the theme must
// outlive it.
class Road
{
public:
    Road(MainWindow &window, ScopedAppTheme &theme) : _window(window), _theme(theme) {}

    // Several turns, because a click can post work that in turn posts more, such as a rebuild
    // followed by a layout.
    void settle(int turns = 4)
    {
        for (int i = 0; i < turns; ++i)
            QApplication::processEvents();
    }
    // hearth_road_<step>_{light,dark}.png of the whole window: the theme that is on
    // first, then the other, which stays on for the next step (a switch restyles the
    // whole program, the dearest part of the road).
    void shoot(const QString &step, QWidget *what = nullptr)
    {
        // After an odd number of calls the other theme is on. Starting light, the first step is
        // taken light then dark, the second dark then light. Code that needs a certain theme calls
        // applyTheme() itself.
        settle();
        grab(step, _dark, what);
        applyTheme(!_dark);
        grab(step, _dark, what);
    }
    void applyTheme(bool dark)
    {
        // Asking for the theme that is already on costs nothing, so callers need not check first.
        if (dark == _dark)
            return;
        _theme.apply(dark);
        _dark = dark;
        settle();
    }
    // One picture in the theme that is on now.
    void grab(const QString &step, bool dark, QWidget *what = nullptr)
    {
        // A sheet or dialog is a window of its own and would not appear in a picture of the main
        // window, so those steps pass it in.
        QWidget *target = what ? what : &_window;
        target->grab().save(testArtifactDir() + QStringLiteral("/hearth_road_") + step +
                            (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }

private:
    MainWindow &_window;
    ScopedAppTheme &_theme;
    // Must match the theme really applied. It starts false because the test creates its
    // ScopedAppTheme light.
    bool _dark = false;
};

// Gives null while no Home page exists. Call it again after a theme switch, which may have
// replaced the page and left older pointers dangling.
HomeScreen *homeOf(MainWindow &window)
{
    return window.findChild<HomeScreen *>();
}

// An absent or hidden label reads as an empty string, so this can be polled while the page is
// still filling.
QString text(QWidget *root, const QString &name)
{
    QLabel *label = visibleChild<QLabel>(root, name);
    return label ? label->text() : QString();
}

// One long test, because the steps build on each other: the bow picked in step 2 is removed in
// step 13, and the day found in step 5 is used again in step 11.
TEST(HearthRoad, HomeFromSetupToTheCardBroughtBack)
{
    TempDataDir data;
    // Set before seed() and before the services start, so both work in the same temporary folder.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    seed();
    EventSitesHarness sites(nullptr, roadNow);
    // Gives the archer's postal code a position. Without it the radius line could not reach
    // "Within 250 mi of 43215" in step 3.
    sites.site(QStringLiteral("postal")).route(
        QStringLiteral("/us/43215"),
        LoopbackHttpServer::Response{200, R"({"places":[{"latitude":"39.96","longitude":"-83.00"}]})"});
    sites.install();
    LoopbackHttpServer backend;
    // Points the program's backend at a server on this machine, so the test does not depend on an
    // outside one.
    qputenv("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
    RecordingNotifier notifier;
    ManualScheduler timers;
    // Must come before startServices(), so the program starts with the recording notifier, the
    // fixed clock and the hand-driven timers. These are locals held by pointer, so the overrides
    // are cleared again at the end.
    EventServices::setOverrides({&notifier, &sites.clock, &timers});
    {
        // The inner block makes the window and the services go away before the overrides and the
        // environment variables are reset.
        AppServices services;
        startServices(services);
        ServiceRegistry &registry = services.registry;
        AppDatabase &db = registry.get<AppDatabase>();
        EventRepository &events = registry.get<EventRepository>();
        ScopedAppTheme theme(false);
        QuivoraAppInputs inputs = appInputsFromServices(registry);
        // No splash time, so the wait for Home below is not spent on it.
        inputs.splashMs = 0;
        MainWindow window(registry, std::move(inputs));
        watchHomeInputs(registry, *window.app());
        window.resize(1280, 800);
        window.show();
        Road road(window, theme);
        HomeScreen *home = nullptr;
        // The condition also stores the page it finds, so home is set once the wait succeeds.
        ASSERT_TRUE(waitUntil([&] { return (home = homeOf(window)) && home->isVisible(); }));

        // 1. The setup card, three of four steps done; the first refresh starts by itself.
        ASSERT_TRUE(waitUntil([&] { return text(home, QStringLiteral("gettingStartedTitle")) == QStringLiteral("Get set up (3 of 4)"); }));
        road.shoot(QStringLiteral("1_setup"));

        // 2. "Use these" picks the only bow and arrow.
        buttonText(home, QStringLiteral("Use these"))->click();
        ASSERT_TRUE(waitUntil([&] { return window.findChild<QLabel *>(QStringLiteral("messageBar")) != nullptr; }));
        EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("messageBar"))->text().startsWith(
            QStringLiteral("Now using Indoor bow and Practice arrows.")));
        // No WHERE is needed, since the seed made a single archer.
        const QVariant bowId = db.db().scalar(QStringLiteral("SELECT active_bow_id FROM archers"));
        const QVariant arrowId = db.db().scalar(QStringLiteral("SELECT active_arrow_id FROM archers"));
        EXPECT_FALSE(bowId.isNull());
        EXPECT_FALSE(arrowId.isNull());
        road.settle();
        road.shoot(QStringLiteral("2_use_these"));

        // 3. The first refresh fills the list from the loopback sites.
        ASSERT_TRUE(waitUntil([&] { return events.lastRefresh() && !events.refreshing() && !events.geocoding(); }));
        road.settle();
        // Counting distinct sources shows that several calendar sites were read; one site with
        // many events would not pass.
        EXPECT_GT(db.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT source) FROM events")).toInt(), 5);
        // The pictures switched the theme and so may have replaced the page; the old pointer is
        // not used again.
        home = homeOf(window);
        EXPECT_EQ(text(home, QStringLiteral("radiusLine")), QStringLiteral("Within 250 mi of 43215"));
        const auto rows = home->findChildren<profiles::CardRow *>(QStringLiteral("eventRow"));
        ASSERT_FALSE(rows.isEmpty());
        // Home shows a short list of at most four events, however many the refresh brought in.
        EXPECT_LE(rows.size(), 4);
        road.shoot(QStringLiteral("3_refreshed"));

        // 4. Next month and back.
        home->findChild<MonthCalendar *>()->findChild<QToolButton *>(QStringLiteral("nextMonth"))->click();
        road.settle();
        EXPECT_EQ(home->findChild<MonthCalendar *>()->title(), QStringLiteral("April 2027"));
        road.shoot(QStringLiteral("4_next_month"));
        home->findChild<MonthCalendar *>()->findChild<QToolButton *>(QStringLiteral("previousMonth"))->click();
        road.settle();
        EXPECT_EQ(home->findChild<MonthCalendar *>()->title(), QStringLiteral("March 2027"));

        // 5. A day with events: the first day of this month with a dot.
        const CalendarMonth month = home->findChild<MonthCalendar *>()->month();
        std::optional<QDate> eventDay;
        // The first match is kept, and days before March 1 are skipped. Picking the day from the
        // month data avoids tying the test to a date in the sites' pages.
        for (const CalendarDay &day : month.days)
            if (!eventDay && day.hasEvents && day.date >= roadNow.date())
                eventDay = day.date;
        ASSERT_TRUE(eventDay);
        MonthGrid *grid = home->findChild<MonthGrid *>();
        // The grid draws its days itself, so the tap goes to the middle of the day's cell and not
        // to a child widget.
        tap(grid, grid->cellRect(*eventDay).center().toPoint());
        road.settle();
        EXPECT_EQ(home->selectedDay(), eventDay);
        ASSERT_NE(visibleChild<profiles::CardRow>(home, QStringLiteral("eventRow")), nullptr);
        road.shoot(QStringLiteral("5_day"));

        // 6. The event's sheet (the theme switches rebuilt the page).
        home = homeOf(window);
        profiles::CardRow *row = visibleChild<profiles::CardRow>(home, QStringLiteral("eventRow"));
        ASSERT_NE(row, nullptr);
        tap(row);
        EventSheet *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<EventSheet *>()) && sheet->isVisible(); }));
        // A copy, so the event's key is still at hand for the database checks after the sheet has
        // changed.
        const ArcheryEvent event = sheet->event();
        road.shoot(QStringLiteral("6_sheet"), sheet->window());

        // 7. "I'm going": a mark with the 7-day reminder.
        buttonText(sheet, QStringLiteral("I'm going"))->click();
        road.settle();
        const QString key = event.key();
        // A column name cannot be a bound parameter, so it is put into the text of the query,
        // while the key is bound.
        const auto markValue = [&](const char *column) {
            return db.db().scalar(QStringLiteral("SELECT %1 FROM event_marks WHERE key = ?").arg(QLatin1String(column)),
                                  {key});
        };
        EXPECT_EQ(markValue("reminder_days").toInt(), 7);
        road.shoot(QStringLiteral("7_going"), sheet->window());

        // 8. "Reminder" -> "14 days before".
        {
            // Set up before the click, because the choices open as a modal dialog and something
            // has to answer it. pick.done tells that the handler ran.
            OnModal pick([](QWidget *dialog) { buttonText(dialog, QStringLiteral("14 days before"))->click(); });
            buttonText(sheet, QStringLiteral("Reminder"))->click();
            ASSERT_TRUE(waitUntil([&] { return pick.done; }));
            road.settle();
        }
        EXPECT_EQ(markValue("reminder_days").toInt(), 14);
        road.shoot(QStringLiteral("8_reminder_14"), sheet->window());

        // 9. "Unmark".
        buttonText(sheet, QStringLiteral("Unmark"))->click();
        road.settle();
        // Unmarking keeps the row and fills deleted_at, so the query still finds it.
        EXPECT_FALSE(markValue("deleted_at").isNull());
        EXPECT_NE(buttonText(sheet, QStringLiteral("I'm going")), nullptr);
        road.shoot(QStringLiteral("9_unmarked"), sheet->window());

        // 10. Close.
        const QPointer<QWidget> sheetWindow = sheet->window();
        static_cast<QDialog *>(sheetWindow.data())->reject();
        ASSERT_TRUE(waitUntil([&] {
            // Turning the event loop by hand does not reliably run deleteLater(), so the deferred
            // deletes are sent explicitly. The QPointer becomes null once the window is really
            // destroyed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return sheetWindow.isNull();
        }));
        road.shoot(QStringLiteral("10_closed"));

        // 11. "Done" on Wax string, then "Undo", once in each theme. The bar goes after four
        // seconds of real time, so each theme's picture is taken at once after its own "Done".
        const QVariant nextBefore = db.db().scalar(QStringLiteral("SELECT next_date FROM reminders WHERE title = 'Wax string'"));
        // Both dates are kept from before the first "Done", since undo has to bring back exactly
        // these values in both passes.
        const QVariant doneBefore = db.db().scalar(QStringLiteral("SELECT last_done FROM reminders WHERE title = 'Wax string'"));
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark" : "light");
            // The slow theme switch comes before the click, so it does not use up the four seconds
            // the bar stays.
            road.applyTheme(dark);
            home = homeOf(window);
            tap(home->findChild<MonthGrid *>(), home->findChild<MonthGrid *>()->cellRect(*eventDay).center().toPoint());
            road.settle();
            profiles::CardRow *wax = nullptr;
            // Other reminder cards may be on the page, so the right one is found by its title,
            // among the visible ones.
            for (auto *card : home->findChildren<profiles::CardRow *>(QStringLiteral("reminderCard")))
                if (card->isVisible() && card->titleLabel()->text() == QStringLiteral("Wax string"))
                    wax = card;
            ASSERT_NE(wax, nullptr);
            wax->findChild<QPushButton *>(QStringLiteral("reminderDone"))->click();
            road.settle();
            QLabel *bar = window.findChild<QLabel *>(QStringLiteral("messageBar"));
            ASSERT_NE(bar, nullptr);
            // A QPointer, because the bar can vanish by itself. If it has gone, the assertion
            // below fails instead of the click reaching a deleted button.
            QPointer<QPushButton> undo = bar->findChild<QPushButton *>(QStringLiteral("messageBarAction"));
            road.grab(QStringLiteral("11_done"), dark);
            EXPECT_EQ(bar->text(), QStringLiteral("Marked \"Wax string\" done. Next one is due in 30 days."));
            EXPECT_NE(db.db().scalar(QStringLiteral("SELECT next_date FROM reminders WHERE title = 'Wax string'")), nextBefore);
            ASSERT_FALSE(undo.isNull());
            undo->click();
            road.settle();
            // Undo restores the due date and the last-done date, so the second pass starts from
            // the same state as the first.
            EXPECT_EQ(db.db().scalar(QStringLiteral("SELECT next_date FROM reminders WHERE title = 'Wax string'")), nextBefore);
            EXPECT_EQ(db.db().scalar(QStringLiteral("SELECT last_done FROM reminders WHERE title = 'Wax string'")), doneBefore);
        }
        // The loop ends in the dark theme; going back to light makes the next step start with its
        // light picture.
        road.applyTheme(false);
        road.shoot(QStringLiteral("12_undone"));

        // 12. The streak button opens the achievements.
        home = homeOf(window);
        home->findChild<QToolButton *>(QStringLiteral("streakButton"))->click();
        AchievementsScreen *achievementsPage = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (achievementsPage = window.findChild<AchievementsScreen *>()) && achievementsPage->isVisible();
        }));
        road.shoot(QStringLiteral("13_achievements"));
        // The page may offer a button or only the key, so the road leaves it either way.
        if (auto *back = buttonText(achievementsPage, QStringLiteral("Back")))
            back->click();
        else
            pressKey(achievementsPage, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return homeOf(window) && homeOf(window)->isVisible(); }));

        // 13. "Change" -> "None" -> Save: no active bow.
        home = homeOf(window);
        // Set up before "Change" is clicked below, as the gear dialog is modal. The handler meets
        // a second modal window inside the first: the list of bows.
        OnModal gear([&road](QWidget *dialog) {
            auto *picker = dialog->findChild<OptionPickerFieldBase *>(QStringLiteral("Bow"));
            tap(picker);
            QWidget *list = nullptr;
            // While the dialog itself is still the active modal widget the list has not opened, so
            // the wait is for a different, visible one.
            ASSERT_TRUE(waitUntil([&] {
                list = QApplication::activeModalWidget();
                return list && list != dialog && list->isVisible();
            }));
            buttonText(list, QStringLiteral("None"))->click();
            // The list must have closed before the picture and the Save click, which belong to the
            // dialog under it.
            waitUntil([&] { return QApplication::activeModalWidget() == dialog; });
            road.shoot(QStringLiteral("14_gear_dialog"), dialog);
            dialog->findChild<QPushButton *>(QStringLiteral("gearSave"))->click();
        });
        visibleChild<QPushButton>(home, QStringLiteral("changeGear"))->click();
        ASSERT_TRUE(waitUntil([&] { return gear.done; }));
        road.settle();
        // "None" is stored as NULL in the archer's row.
        EXPECT_TRUE(db.db().scalar(QStringLiteral("SELECT active_bow_id FROM archers")).isNull());
        home = homeOf(window);
        ASSERT_NE(visibleChild<EmptyState>(home, QStringLiteral("noActiveBow")), nullptr);
        road.shoot(QStringLiteral("15_no_active_bow"));

        // 14. Hide the card; Profile > About brings it back without a restart.
        ASSERT_TRUE(waitUntil([&] { return visibleChild<QPushButton>(home, QStringLiteral("hideGettingStarted")) != nullptr; }));
        visibleChild<QPushButton>(home, QStringLiteral("hideGettingStarted"))->click();
        road.settle();
        // The choice is kept as a setting: "1" hides the card, and the button in Profile writes
        // "0" to show it again.
        EXPECT_EQ(db.getSetting(QStringLiteral("getting_started_hidden")), QStringLiteral("1"));
        EXPECT_FALSE(visibleChild<GettingStartedCard>(home));
        road.shoot(QStringLiteral("16_hidden"));

        qobject_cast<QAbstractButton *>(window.app()->shell()->rail()->destination(AppShell::Profile))->click();
        road.settle();
        // Open the About section, then its checklist button.
        CollapsibleSection *aboutSection = nullptr;
        // The section is recognised by the button inside it. The button itself is not required to
        // be visible, since the section is still closed; the section is.
        ASSERT_TRUE(waitUntil([&] {
            for (auto *section : window.findChildren<CollapsibleSection *>())
                for (auto *button : section->findChildren<QAbstractButton *>())
                    if (section->isVisible() && button->text() == QStringLiteral("Show the setup checklist on Home"))
                        aboutSection = section;
            return aboutSection != nullptr;
        }));
        aboutSection->tile()->click();
        road.settle();
        QAbstractButton *about = nullptr;
        // The button can be clicked only after the section has opened, so it is looked for again.
        ASSERT_TRUE(waitUntil([&] {
            return (about = buttonText(&window, QStringLiteral("Show the setup checklist on Home"))) != nullptr;
        }));
        about->click();
        road.settle();
        EXPECT_EQ(db.getSetting(QStringLiteral("getting_started_hidden")), QStringLiteral("0"));
        qobject_cast<QAbstractButton *>(window.app()->shell()->rail()->destination(AppShell::Home))->click();
        road.settle();
        home = homeOf(window);
        // The card is back in the same run, without the services or the window being built anew.
        ASSERT_NE(visibleChild<GettingStartedCard>(home), nullptr);
        road.shoot(QStringLiteral("17_back_on_home"));

        // The Home page at 899 and 900 wide: one list, then two columns. The shell's
        // rail may change with the window, so the window follows until the page fits.
        const auto homeWidth = [&](int width) {
            // Each try changes the window by what the page lacks: a page of 820 asked to be 899
            // makes the window 79 wider. If the rail then takes a different width, the next try
            // corrects it, up to four times. The width reached is returned for the caller to
            // check.
            for (int i = 0; i < 4 && home->width() != width; ++i) {
                window.resize(window.width() + width - home->width(), 800);
                road.settle();
            }
            return home->width();
        };
        // 899 and 900 are the two sides of the limit, so a layout that switches one pixel early or
        // late fails here.
        ASSERT_EQ(homeWidth(899), 899);
        EXPECT_FALSE(visibleChild<AdaptiveSections>(home, QStringLiteral("homeList"))->isTwoColumns());
        road.shoot(QStringLiteral("home_899"));
        ASSERT_EQ(homeWidth(900), 900);
        EXPECT_TRUE(visibleChild<AdaptiveSections>(home, QStringLiteral("homeList"))->isTwoColumns());
        road.shoot(QStringLiteral("home_900"));
    }
    // Drops the pointers to the notifier, the clock and the timers before those locals are
    // destroyed.
    EventServices::setOverrides({});
    // Environment variables last as long as the process, so a later test would otherwise look in
    // the temporary folder and call a server that has gone.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("QUIVORA_BACKEND_URL");
}

} // namespace

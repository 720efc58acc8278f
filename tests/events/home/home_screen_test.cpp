// The Home page: its build from the stores, the gear dialog, the profile sheet, the
// events column and the calendar.

#include "common/test_support.h"
#include "bow3d/ui/bow_viewer.h"
#include "events/home/home_test_support.h"
#include "features/home/ui/home_screen.h"
#include "features/home/ui/marked_event_card.h"
#include "features/home/ui/month_calendar.h"
#include "support/sync_trigger.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sections.h"
#include "widgets/form_controls.h"
#include "widgets/option_picker.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Sets up the real Home page on a test world. The members are destroyed in reverse order, so the
// page goes first, while the stores it reads still exist; keep the screen declared last.
class HearthHome : public ::testing::Test
{
protected:
    // The sync counter is registered here, before any page is built, because the page takes what
    // it needs from the registry when show() creates it. Tests then read syncs.runs to see whether
    // a change started a sync.
    HearthHome() : theme(false) { world.registry.addExternal<SyncTrigger>(syncs); }

    // Builds the page from the stores as they are now, so a test fills its world first. The
    // default size is wide enough for two columns. The returned pointer stays owned by the fixture
    // and is replaced by the next call.
    HomeScreen *show(int width = 1280, int height = 800)
    {
        screen = std::make_unique<HomeScreen>(world.registry);
        screen->resize(width, height);
        screen->show();
        settle();
        return screen.get();
    }
    // Lets the page do the work it puts off to a later turn of the event loop, such as its rebuild
    // after store changes and its first refresh. Several passes are run because one piece of work
    // may queue another.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Returns an empty text when no such label is visible, so a missing label shows up as a failed
    // comparison and not as a crash.
    QString labelText(const QString &name) const
    {
        QLabel *label = visibleChild<QLabel>(screen.get(), name);
        return label ? label->text() : QString();
    }
    // Collects only visible rows: after a rebuild the replaced page may still be among the
    // children until it is deleted, and its rows would be counted twice.
    QStringList subtitles(const QString &rowName) const
    {
        QStringList out;
        for (auto *row : screen->findChildren<profiles::CardRow *>(rowName))
            if (row->isVisible())
                out << row->subtitleLabel()->text();
        return out;
    }
    QToolButton *barButton(const QString &name) const { return screen->findChild<QToolButton *>(name); }
    // Saves the page in both themes. Each theme change is followed by a rebuild, and the light
    // theme is restored at the end for the rest of the test. Pointers to widgets on the page
    // should be fetched again afterwards.
    void shots(const QString &name)
    {
        saveHomeShot(screen.get(), name + QStringLiteral("_light"));
        theme.apply(true);
        screen->rebuild();
        settle();
        saveHomeShot(screen.get(), name + QStringLiteral("_dark"));
        theme.apply(false);
        screen->rebuild();
        settle();
    }

    ScopedAppTheme theme;
    HomeWorld world;
    CountingSync syncs;
    std::unique_ptr<HomeScreen> screen;
};

// Without an archer the page must still build and show, but its bar buttons are not created at
// all.
TEST_F(HearthHome, NoArcherShowsNothing)
{
    show();
    EXPECT_EQ(screen->findChild<QToolButton *>(QStringLiteral("streakButton")), nullptr);
}

// The archer has no bow, and the location "43215" is not in the cache, so the radius line reports
// a lookup. The dialog is then opened and rejected, which must not start a sync.
TEST_F(HearthHome, NoBowEmptyStateAndTheDialogOffersNoneAndAddTiles)
{
    world.addArcher();
    show();
    ASSERT_NE(visibleChild<EmptyState>(screen.get(), QStringLiteral("noActiveBow")), nullptr);
    EXPECT_EQ(barButton(QStringLiteral("streakButton"))->toolTip(), QStringLiteral("Achievements"));
    EXPECT_EQ(barButton(QStringLiteral("profileButton"))->toolTip(), QStringLiteral("Switch profile"));
    EXPECT_EQ(labelText(QStringLiteral("radiusLine")), QString::fromUtf8("Finding \"43215\"…"));

    QStringList labels;
    // The watcher is set up before the click because the dialog may open inside it. It reads both
    // pickers into labels, then closes the dialog so that the test can go on.
    OnModal dialog([&labels](QWidget *modal) {
        for (OptionPickerFieldBase *field : modal->findChildren<OptionPickerFieldBase *>())
            labels << field->objectName() + QLatin1Char('=') + field->displayedText();
        static_cast<QDialog *>(modal)->reject();
    });
    visibleChild<QPushButton>(screen.get(), QStringLiteral("changeGear"))->click();
    ASSERT_TRUE(waitUntil([&] { return dialog.done; }));
    settle();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Bow=None"), QStringLiteral("Arrow=None")}));
    EXPECT_EQ(syncs.runs, 0);
}

// The 3D view must survive rebuilds of the page around it. The subtitle also checks the rounding
// of the stored values, such as 59.6 to 60 lb.
TEST_F(HearthHome, ActiveBowCardAndItsModelKeptAcrossRebuilds)
{
    world.addArcher();
    const BowProfile bow = world.addBow(QStringLiteral("Indoor bow"), 59.6, 28.26, 285.2);
    const ArrowProfile arrow = world.addArrow(QStringLiteral("Practice arrows"));
    world.selectGear(bow.id, arrow.id);
    show();
    EXPECT_EQ(subtitles(QStringLiteral("activeBowRow")),
              QStringList{QStringLiteral("60 lb · 28.3 in draw · 285 fps · arrow: Practice arrows")});
    BowViewer *viewer = screen->bowViewer();
    ASSERT_NE(viewer, nullptr);
    // This bow was stored without measurements, so the viewer gets the fallback value.
    EXPECT_DOUBLE_EQ(viewer->spec().ataIn, 31);
    // The count is taken after show() has settled, so the builds of the first display do not enter
    // the comparison.
    const int builds = screen->builds();
    // Notifications of several stores in one turn: one rebuild; the model stays.
    world.events->load();
    world.reminders->load();
    world.stores.rounds->load();
    world.stores.practice->load();
    settle();
    // The four loads run without the event loop in between, so their notifications are gathered
    // into a single rebuild. A rebuild per store would give builds + 4.
    EXPECT_EQ(screen->builds(), builds + 1);
    // The same pointer means that the viewer was moved to the new page and not created again;
    // isVisible() then checks that it was really put back on display.
    EXPECT_EQ(screen->bowViewer(), viewer);
    EXPECT_TRUE(viewer->isVisible());
}

// A bow with no values still gets its row, only with an empty subtitle. That is why a list with
// one empty text is expected and not an empty list.
TEST_F(HearthHome, EmptyBowSubtitleAndDeletedBow)
{
    world.addArcher();
    const BowProfile bow = world.addBow(QStringLiteral("Bare"));
    world.selectGear(bow.id, std::nullopt);
    show();
    EXPECT_EQ(subtitles(QStringLiteral("activeBowRow")), QStringList{QString()});
    // Deleting the active bow must reach the page through the store's notification; the test does
    // not rebuild it by hand.
    world.profiles().deleteBow(*bow.id);
    settle();
    ASSERT_NE(visibleChild<EmptyState>(screen.get(), QStringLiteral("noActiveBow")), nullptr);
}

// Picks `label` in the dialog's picker `field` the way the user does: a tap on the
// field, then on the row of the list that opens.
void choose(QWidget *dialog, const QString &field, const QString &label)
{
    auto *picker = dialog->findChild<OptionPickerFieldBase *>(field);
    // A failed ASSERT leaves only this function, not the test that called it, so the handler goes
    // on with its next step.
    ASSERT_NE(picker, nullptr);
    tap(picker);
    QWidget *list = nullptr;
    // The picker's list is itself a modal window on top of the dialog. The wait goes on until the
    // active modal window is a different, visible one, and the lambda keeps it in list for the
    // lines below.
    ASSERT_TRUE(waitUntil([&] {
        list = QApplication::activeModalWidget();
        return list && list != dialog && list->isVisible();
    }));
    QAbstractButton *row = buttonText(list, label);
    ASSERT_NE(row, nullptr) << label.toStdString();
    row->click();
    // Waits until the list has closed and the dialog is active again. Without this, a second
    // choose() could take the old list for the new one.
    waitUntil([&] { return QApplication::activeModalWidget() == dialog; });
}

// Opens the gear dialog twice. Changes in the pickers are only a draft: Cancel leaves the stored
// profile alone, and Save writes it and starts one sync.
TEST_F(HearthHome, GearDialogCancelAndSaveNone)
{
    world.addArcher();
    const BowProfile bow = world.addBow(QStringLiteral("Indoor bow"));
    world.addBow(QStringLiteral("Field bow"));
    const ArrowProfile arrow = world.addArrow(QStringLiteral("Practice arrows"));
    world.selectGear(bow.id, arrow.id);
    show();
    // A copy of the whole profile, so that the later comparison covers every compared field and
    // not just the two gear ids.
    const ArcherProfile before = *world.archers().active();

    // Both pickers changed, then Cancel: nothing saved, no sync.
    OnModal cancel([](QWidget *modal) {
        // Both pickers are changed first, since cancelling an untouched dialog would prove
        // nothing.
        choose(modal, QStringLiteral("Bow"), QStringLiteral("Field bow"));
        choose(modal, QStringLiteral("Arrow"), QStringLiteral("None"));
        modal->findChild<QPushButton *>(QStringLiteral("gearCancel"))->click();
    });
    visibleChild<QPushButton>(screen.get(), QStringLiteral("changeGear"))->click();
    ASSERT_TRUE(waitUntil([&] { return cancel.done; }));
    settle();
    EXPECT_EQ(*world.archers().active(), before);
    EXPECT_EQ(syncs.runs, 0);

    // The bow to "None", then Save: the active bow is cleared, a sync starts.
    OnModal none([this](QWidget *modal) {
        // Only the bow is changed here, so the check on the arrow below shows that saving one
        // choice keeps the other.
        choose(modal, QStringLiteral("Bow"), QStringLiteral("None"));
        saveHomeShot(modal, QStringLiteral("hearth_gear_dialog_light"));
        theme.apply(true);
        QApplication::processEvents();
        saveHomeShot(modal, QStringLiteral("hearth_gear_dialog_dark"));
        theme.apply(false);
        modal->findChild<QPushButton *>(QStringLiteral("gearSave"))->click();
    });
    visibleChild<QPushButton>(screen.get(), QStringLiteral("changeGear"))->click();
    ASSERT_TRUE(waitUntil([&] { return none.done; }));
    settle();
    EXPECT_FALSE(world.archers().active()->activeBowId);
    EXPECT_EQ(world.archers().active()->activeArrowId, arrow.id);
    // The counter was still 0 after Cancel, so this single run belongs to Save.
    EXPECT_EQ(syncs.runs, 1);
    ASSERT_NE(visibleChild<EmptyState>(screen.get(), QStringLiteral("noActiveBow")), nullptr);
}

// Plays six rounds in which the partner comes first with 10 points and the archer second with 8.
// Each row must show the archer's own 8, and only five rows may appear.
TEST_F(HearthHome, RecentRoundsShowOwnTotalsNewestFive)
{
    const ArcherProfile me = world.addArcher();
    for (int i = 0; i < 6; ++i) {
        NewRound round;
        round.name = QStringLiteral("Round %1").arg(i);
        round.scoringSystem = QStringLiteral("ibo");
        round.targetCount = 1;
        // Shooters are given as a name and an optional profile id. Only Robin is tied to the
        // archer, and that id is how the row finds the right total.
        round.shooters = {{QStringLiteral("Partner"), std::nullopt}, {QStringLiteral("Robin"), me.id}};
        const ShootRound created = world.stores.rounds->createRound(round);
        // The entries come back in the order of the shooters, so index 0 is the partner and index
        // 1 the archer.
        world.stores.rounds->setScore(created.archers.at(0).id, 0, 10);
        world.stores.rounds->setScore(created.archers.at(1).id, 0, 8);
        world.stores.rounds->finishRound(created.id);
        // Moves the clock by a minute so that no two rounds start at the same time and their order
        // is clear. All six stay on the same day, which gives the 1-day streak checked below.
        world.clock.advanceMs(60000);
    }
    show();
    const auto rows = screen->findChildren<profiles::CardRow *>(QStringLiteral("recentRound"));
    ASSERT_EQ(rows.size(), 5);
    for (auto *row : rows) {
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("roundScore"))->text(), QStringLiteral("8"));
        EXPECT_EQ(row->subtitleLabel()->text(), QStringLiteral("Mar 1 · IBO · 1 targets"));
    }
    EXPECT_EQ(barButton(QStringLiteral("streakButton"))->toolTip(), QStringLiteral("1-day streak -- Achievements"));
}

// The month shown and the selected day belong to the screen, not to the calendar widget, so they
// outlive a rebuild. Radius 0 keeps both events listed without any lookup of places.
TEST_F(HearthHome, CalendarStateSurvivesRebuildsAndTheSelectedDayToggles)
{
    world.addArcher(QStringLiteral("Robin"), QStringLiteral("Compound"), QStringLiteral("43215"), 0);
    world.putEvents({HomeWorld::event(QStringLiteral("Spring 3D"), QDate(2026, 3, 5)),
                     HomeWorld::event(QStringLiteral("Later"), QDate(2026, 4, 20))});
    show();
    EXPECT_EQ(labelText(QStringLiteral("radiusLine")), QStringLiteral("All events, everywhere"));
    auto *calendar = screen->findChild<MonthCalendar *>();
    EXPECT_EQ(calendar->title(), QStringLiteral("March 2026"));
    calendar->findChild<QToolButton *>(QStringLiteral("nextMonth"))->click();
    settle();
    EXPECT_EQ(screen->monthShown(), QDate(2026, 4, 1));
    // Reloading the store forces a rebuild while April is shown; a page that started again from
    // today would fall back to March.
    world.events->load();
    settle();
    EXPECT_EQ(screen->findChild<MonthCalendar *>()->title(), QStringLiteral("April 2026"));
    // The calendar is searched for again after each step, because a rebuild can replace it and
    // leave the earlier pointer dangling.
    screen->findChild<MonthCalendar *>()->findChild<QToolButton *>(QStringLiteral("previousMonth"))->click();
    settle();

    MonthGrid *grid = screen->findChild<MonthGrid *>();
    // The first tap on March 5 selects it and narrows the list to that day's event; the second tap
    // on the same cell, further down, clears the selection.
    tap(grid, grid->cellRect(QDate(2026, 3, 5)).center().toPoint());
    settle();
    EXPECT_EQ(screen->selectedDay(), QDate(2026, 3, 5));
    EXPECT_EQ(screen->findChildren<profiles::CardRow *>(QStringLiteral("eventRow")).size(), 1);
    grid = screen->findChild<MonthGrid *>();
    tap(grid, grid->cellRect(QDate(2026, 3, 5)).center().toPoint());
    settle();
    EXPECT_FALSE(screen->selectedDay());

    // The keyboard: Page Down, then Enter picks the focused day.
    grid = screen->findChild<MonthGrid *>();
    grid->setFocus();
    pressKey(grid, Qt::Key_PageDown);
    settle();
    EXPECT_EQ(screen->monthShown(), QDate(2026, 4, 1));
    grid = screen->findChild<MonthGrid *>();
    // The focused day is set directly instead of by arrow keys. Focus alone does not select: the
    // day is chosen only when Enter is pressed.
    grid->setFocusDay(QDate(2026, 4, 20));
    pressKey(grid, Qt::Key_Return);
    settle();
    EXPECT_EQ(screen->selectedDay(), QDate(2026, 4, 20));
    EXPECT_EQ(screen->findChildren<profiles::CardRow *>(QStringLiteral("eventRow")).size(), 1);
}

// The event's place is cached but the archer's location is not, so the page has events and still
// cannot filter them. It shows the finding text until the answer arrives, then the list with its
// distance.
TEST_F(HearthHome, FindingWhileTheHomeIsLookedUp)
{
    world.addArcher();
    world.putEvents({HomeWorld::event(QStringLiteral("Spring 3D"), QDate(2026, 3, 5))});
    world.cachePlace(QStringLiteral("Columbus, OH"), columbus);
    show();
    ASSERT_NE(buttonText(screen.get(), QStringLiteral("Refresh")), nullptr);
    EXPECT_TRUE(screen->place().resolving());
    QStringList texts;
    for (QLabel *label : screen->findChildren<QLabel *>())
        if (label->isVisible())
            texts << label->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Finding events near you…")));
    // The place has to be known before answerAll(), which sends the answers to the waiting
    // lookups.
    world.places.known.insert(QStringLiteral("43215"), columbus);
    world.places.answerAll();
    settle();
    EXPECT_FALSE(screen->place().resolving());
    EXPECT_EQ(labelText(QStringLiteral("radiusLine")), QStringLiteral("Within 250 mi of 43215"));
    // The event and home share the same coordinates, hence 0 mi.
    EXPECT_EQ(subtitles(QStringLiteral("eventRow")), QStringList{QStringLiteral("ASA · Columbus, OH · 0 mi")});
}

// The error of a failed refresh takes the place of the listing. The archer has an empty location,
// so the radius line asks for one and does not report a lookup.
TEST_F(HearthHome, ErrorTextReplacesTheListing)
{
    world.addArcher(QStringLiteral("Robin"), QStringLiteral("Compound"), QString(), 250);
    world.feed.outcomes = {};
    // Dropping the table before the refresh makes the store itself fail; the feed reports no error
    // of its own.
    world.db->db().execute(QStringLiteral("DROP TABLE events"));
    world.events->refresh();
    show();
    EXPECT_EQ(labelText(QStringLiteral("eventsError")), QString::fromLatin1(EventRepository::refreshErrorText));
    EXPECT_EQ(labelText(QStringLiteral("radiusLine")),
              QStringLiteral("Set a location on your profile to filter events by distance."));
}

// With an empty store the page starts one refresh by itself after it is shown. Once a refresh has
// finished, a new page does not start another, even though nothing was found.
TEST_F(HearthHome, FirstRefreshAfterTheFirstFrameOnlyWhenNothingIsLoaded)
{
    world.addArcher();
    // Keeps the refresh open, so that the busy state of the button can be checked before finish()
    // ends it.
    world.feed.hold = true;
    show();
    EXPECT_EQ(world.feed.calls, 1);
    const auto *refresh = screen->findChild<QPushButton *>(QStringLiteral("refreshEvents"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->accessibleName(), QStringLiteral("Working"));
    world.feed.outcomes = {{QStringLiteral("asa"), QStringLiteral("ASA"), {}, QStringLiteral("timeout")},
                           {QStringLiteral("ibo"), QStringLiteral("IBO"), {}, QStringLiteral("404")}};
    world.feed.finish();
    settle();
    auto *note = visibleChild<SectionNote>(screen.get(), QStringLiteral("eventsNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->findChild<QLabel *>()->text(), QStringLiteral("No events found -- ASA, IBO could not be read."));
    // The first page is destroyed before the second is built, so only the new page could raise the
    // count of calls.
    screen.reset();
    show();
    EXPECT_EQ(world.feed.calls, 1) << "a refresh has finished: no second one by itself";
}

// Covers the user's own column: reminders, maintenance rows and marked events, then "Done" with
// its undo. Overdue reminders come first, and the event already running stands before the one in
// ten days.
TEST_F(HearthHome, YourEventsRemindersMarksAndDoneWithUndo)
{
    world.addArcher(QStringLiteral("Robin"), QStringLiteral("Compound"), QStringLiteral("43215"), 0);
    const MaintenanceReminder wax = world.addReminder(QStringLiteral("Wax string"), 30, world.today().addDays(10));
    world.addReminder(QStringLiteral("Check cams"), 60, world.today().addDays(-3));
    world.putEvents({HomeWorld::event(QStringLiteral("Ten days"), world.today().addDays(10)),
                     HomeWorld::event(QStringLiteral("Now on"), world.today().addDays(-1), world.today().addDays(1))});
    // Both events are marked, so it does not matter here which of them the store lists first.
    world.events->mark(world.events->events().at(0), 7);
    world.events->mark(world.events->events().at(1), 7);
    show();
    const QStringList due = subtitles(QStringLiteral("reminderCard"));
    EXPECT_EQ(due, (QStringList{QStringLiteral("Overdue · was due Thu, Feb 26"), QStringLiteral("Due Wed, Mar 11")}));
    EXPECT_EQ(subtitles(QStringLiteral("maintenanceRow")),
              (QStringList{QStringLiteral("Maintenance · every 60 days"), QStringLiteral("Maintenance · every 30 days")}));
    const auto cards = screen->findChildren<MarkedEventCard *>();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->subtitle(), QStringLiteral("Happening now · Columbus, OH"));
    // The event is ten days away and its reminder is set to 7 days, so it is not due yet.
    EXPECT_FALSE(cards[1]->reminderDue());
    shots(QStringLiteral("hearth_home_your_events"));

    // "Done", then "Undo": the next date and last-done time come back.
    for (auto *row : screen->findChildren<profiles::CardRow *>(QStringLiteral("reminderCard")))
        if (row->titleLabel()->text() == QStringLiteral("Wax string"))
            row->findChild<QPushButton *>(QStringLiteral("reminderDone"))->click();
    settle();
    QLabel *bar = screen->findChild<QLabel *>(QStringLiteral("messageBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Marked \"Wax string\" done. Next one is due in 30 days."));
    // Looks the reminder up by id in the store on each call, so it shows the state after "Done"
    // and again after "Undo". If the id is gone, a default reminder is returned and the date
    // checks fail.
    const auto stored = [&] {
        for (const MaintenanceReminder &r : world.reminders->reminders())
            if (r.id == wax.id)
                return r;
        return MaintenanceReminder{};
    };
    // The next date counts from the day it was done, not from the old due date: March 1 plus 30
    // days is March 31, not April 10.
    EXPECT_EQ(stored().nextDate.date(), world.today().addDays(30));
    bar->findChild<QPushButton *>(QStringLiteral("messageBarAction"))->click();
    settle();
    // Undo must bring back the exact old values. Setting the date 30 days back would give March 1
    // instead of March 11.
    EXPECT_EQ(stored().nextDate, wax.nextDate);
    EXPECT_EQ(stored().lastDone, wax.lastDone);
}

// One click on the star marks the event with a reminder 7 days before, the next removes the mark.
// The tooltip names what the next click will do.
TEST_F(HearthHome, StarMarksAndUnmarks)
{
    world.addArcher(QStringLiteral("Robin"), QStringLiteral("Compound"), QStringLiteral("43215"), 0);
    world.putEvents({HomeWorld::event(QStringLiteral("Spring 3D"), QDate(2026, 3, 5))});
    show();
    auto *star = visibleChild<QToolButton>(screen.get(), QStringLiteral("eventStar"));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->toolTip(), QStringLiteral("I'm going"));
    star->click();
    settle();
    ASSERT_TRUE(world.events->isMarked(world.events->events().first()));
    EXPECT_EQ(world.events->markFor(world.events->events().first())->reminderDays, 7);
    // Fetched again because marking changes the store and the page is rebuilt, which may replace
    // the button.
    star = visibleChild<QToolButton>(screen.get(), QStringLiteral("eventStar"));
    EXPECT_EQ(star->toolTip(), QStringLiteral("Unmark"));
    star->click();
    settle();
    EXPECT_FALSE(world.events->isMarked(world.events->events().first()));
}


// Checks both sides of the limit: 899 pixels give one column, 900 give two.
TEST_F(HearthHome, OneColumnBelowNineHundred)
{
    world.addArcher();
    show(899, 800);
    // The shown list (a replaced page may still wait for its deletion).
    const auto list = [this] { return visibleChild<AdaptiveSections>(screen.get(), QStringLiteral("homeList")); };
    ASSERT_NE(list(), nullptr);
    EXPECT_FALSE(list()->isTwoColumns());
    screen->resize(900, 800);
    // The width is part of the condition, so the check waits for the list that has taken the new
    // size. The extra output prints that width on failure, or -1 when no list is visible.
    EXPECT_TRUE(waitUntil([&] { return list() && list()->width() == 900 && list()->isTwoColumns(); }))
        << (list() ? list()->width() : -1);
}

// First switches to another profile from the sheet, then opens the form for a new one and cancels
// it. The cancelled form must leave Robin as the active archer.
TEST_F(HearthHome, ProfileSheetSwitchesAndNewProfileOpensTheForm)
{
    world.addArcher(QStringLiteral("Robin"));
    const ArcherProfile sam = world.addArcher(QStringLiteral("Sam"));
    show();
    {
        // The inner block ends this watcher before the next part opens the sheet again, so the two
        // handlers cannot both react to it.
        OnModal pick([this](QWidget *sheet) {
            QApplication::processEvents();
            saveHomeShot(sheet, QStringLiteral("hearth_profile_sheet_light"));
            theme.apply(true);
            QApplication::processEvents();
            saveHomeShot(sheet, QStringLiteral("hearth_profile_sheet_dark"));
            theme.apply(false);
            QApplication::processEvents();
            buttonText(sheet, QStringLiteral("Robin"))->click();
        });
        barButton(QStringLiteral("profileButton"))->click();
        ASSERT_TRUE(waitUntil([&] { return pick.done; }));
        settle();
    }
    EXPECT_EQ(world.archers().active()->name, QStringLiteral("Robin"));
    bool formOpened = false;
    {
        // The form's watcher starts before "New profile" is clicked: the form may
        // open inside that click.
        std::unique_ptr<OnModal> form;
        // The form's watcher is created in this handler but kept in the outer pointer, because it
        // must live on after the handler returns, until the form has been handled.
        OnModal pick([&form, &formOpened](QWidget *sheet) {
            form = std::make_unique<OnModal>([&formOpened](QWidget *dialog) {
                formOpened = dialog->findChild<QWidget *>() != nullptr;
                static_cast<QDialog *>(dialog)->reject();
            });
            buttonText(sheet, QStringLiteral("New profile"))->click();
        });
        barButton(QStringLiteral("profileButton"))->click();
        // Until the sheet has been handled, form is still empty, so it is tested before its done
        // flag is read.
        ASSERT_TRUE(waitUntil([&] { return pick.done && form && form->done; }));
        settle();
    }
    EXPECT_TRUE(formOpened);
    EXPECT_EQ(world.archers().active()->name, QStringLiteral("Robin"));
    Q_UNUSED(sam);
}

} // namespace

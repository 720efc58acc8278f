// The keys and windows stay where the user put them: Home's Done, Undo and star keep
// the focus on the control pressed (or the one that took its place) and the page in
// its place; the bow's finish picker is labelled, opens its list inside the window
// and takes no wheel; a segmented control takes Tab on its selected segment; a
// course's target ✕ comes before Cancel and Save; a sheet's outside layer goes over
// the window once the sheet has the keys and shows the window, not see-through
// pixels; and a question opens inside the program's window.

#include "app/app_shell.h"
#include "data/event_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/scoring/ui/course_editor/course_editor_screen.h"
#include "features/scoring/ui/live_share/live_share_sheet.h"
#include "features/sight_tape/tape_layout.h"
#include "features/tools/ui/printing/label_printer_sheet.h"
#include "widgets/adaptive_sections.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/segment_keys.h"
#include "widgets/keyboard/tab_order.h"
#include "widgets/page_builders.h"

#include "ui/desk/desk_key_support.h"
#include "ui/first_contact/running_program.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace {

// Lets the queued work of a change run (rebuilds, the focus ring, scroll corrections).
void settle()
{
    // Handling one queued item can queue another, such as a rebuild that then asks for a scroll
    // correction, so several passes are made. Nothing waits between them: a change that needs time
    // to pass has to be awaited with waitUntil first.
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

// A left click the way the window system delivers one: the focus goes by the
// control's policy, then the press and release.
void userClick(QWidget *target)
{
    // ASSERT in a helper returns from the helper alone: the failure is recorded and the calling
    // test carries on with its next line.
    ASSERT_NE(target, nullptr);
    // An event handed over with sendEvent does not count as coming from the window system, so Qt
    // does not move the focus for it and it is done here. The policy is a set of bits: StrongFocus
    // includes ClickFocus and takes the focus, while TabFocus alone does not and leaves it where
    // it was.
    if ((target->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
        target->setFocus(Qt::MouseFocusReason);
    const QPointF at = QRectF(target->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(target, &press);
    // The buttons argument is the state after the event, so a release of the one held button
    // carries NoButton where the press carried LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

// The control pressed by the mouse, or reached by the keys and pressed with Space.
void press(QWidget *control, bool byKeys)
{
    if (!byKeys)
        return userClick(control);
    // The focus is put straight on the control, without walking there by Tab, so a caller checks
    // what happens after the press and not the way to it. It has to come before Space, which acts
    // on the button that has the keys.
    control->setFocus(Qt::TabFocusReason);
    typeKey(control, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::processEvents();
}

// Turns the wheel one notch towards the user: angles count in eighths of a degree, so -120 is 15
// degrees back. The focus is left alone, so the caller decides whether the target has the keys
// when the wheel reaches it.
void wheelDown(QWidget *target)
{
    const QPointF at = QRectF(target->rect()).center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    QApplication::processEvents();
}

// QApplication::focusWidget() follows the active window, so a window must be active before a test
// can ask where the keys are. The result of the wait is not checked here: a window that fails to
// become active shows up later as a wrong focus.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    waitUntil([&] { return window.isActiveWindow(); });
}

// Builds the path of a screenshot from a bare name and the theme: "finish_home_starred" with dark
// true ends in "/finish_home_starred_dark.png". Both themes of one picture thus lie side by side.
QString shotName(const QString &name, bool dark)
{
    return testArtifactDir() + QLatin1Char('/') + name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"));
}

// ---- Home ---------------------------------------------------------------------------

ArcheryEvent someEvent(const QString &title, const QDate &start)
{
    ArcheryEvent event;
    event.source = QStringLiteral("asa");
    event.series = QStringLiteral("ASA");
    event.title = title;
    event.startDate = QDateTime(start, QTime(0, 0));
    event.location = QStringLiteral("Columbus, OH");
    return event;
}

// Robin with two reminders due this week (each next due a month after it is done, so
// "Your events" lets it go) and a dozen events over the coming weeks.
RunningProgram::Setup homeSetup()
{
    // The events are written as rows straight into the database, so afterStart has to tell the
    // event repository to load them. The reminders go through their repository's save instead and
    // need no such step.
    RunningProgram::Setup setup;
    setup.seed = [](AppDatabase &database) {
        seedGuestArcher(database);
        const QDate today = QDate::currentDate();
        // The starts run from 20 days ahead (i = 0) to 53 (i = 11) in steps of three, so "Club
        // shoot 3", which the tests look for, is 26 days ahead. All lie well after the two
        // reminders, and twelve rows help make the page long enough to scroll.
        for (int i = 0; i < 12; ++i)
            database.db().insert(QStringLiteral("events"),
                                 someEvent(QStringLiteral("Club shoot %1").arg(i + 1), today.addDays(20 + 3 * i))
                                     .toRow(QDateTime::currentDateTime()));
    };
    setup.afterStart = [](ServiceRegistry &registry) {
        registry.get<EventRepository>().load();
        auto &reminders = registry.get<ReminderRepository>();
        const QDate today = QDate::currentDate();
        const std::pair<const char *, int> due[] = {{"Wax string", 2}, {"Check cams", 4}};
        for (const auto &[title, days] : due) {
            MaintenanceReminder reminder;
            reminder.title = QString::fromUtf8(title);
            reminder.intervalDays = 30;
            reminder.nextDate = QDateTime(today.addDays(days), QTime(0, 0));
            reminders.save(reminder);
        }
    };
    return setup;
}

// Finds a row by object name and title among those visible now, or returns null, which the tests
// also use as the sign that a card has gone. Hidden rows are passed over, since a row can still be
// a child of the page while it is not shown. Look a row up again after a change rather than keep
// the pointer: a rebuild may have put a new widget in its place.
profiles::CardRow *shownRow(QWidget *root, const QString &name, const QString &title)
{
    for (auto *row : root->findChildren<profiles::CardRow *>(name))
        if (row->isVisible() && row->titleLabel()->text() == title)
            return row;
    return nullptr;
}

// Describes the focused control for failure messages, for example "QPushButton reminderDone in
// reminderCard Wax string". The card matters because the cards' buttons share one object name, so
// without it a focus on the wrong card would read like the right one.
std::string focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return "nothing";
    // The walk up starts at the parent, so a focused row is not reported as lying in itself. The
    // nearest row around the control wins.
    std::string name = std::string(focus->metaObject()->className()) + ' ' + focus->objectName().toStdString();
    for (const QWidget *w = focus->parentWidget(); w; w = w->parentWidget())
        if (const auto *row = qobject_cast<const profiles::CardRow *>(w))
            return name + " in " + row->objectName().toStdString() + " " + row->titleLabel()->text().toStdString();
    return name;
}

// Starts a fresh program with the Home data for each test and leaves it scrolled nowhere in
// particular. The parameter says how controls are pressed: false by the mouse, true by the keys.
class FinishHomeKeys : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        program = std::make_unique<RunningProgram>(homeSetup());
        MainWindow &window = program->window();
        window.resize(860, 700); // one column: "Your events" above the listing
        showActive(window);
        // The list alone is not enough to start: the rows come from repositories and may appear
        // later. The condition also stores the list it finds in the fixture. If the wait fails,
        // the ASSERT in SetUp keeps the test body from running with null rows.
        ASSERT_TRUE(waitUntil([&] {
            list = shown<AdaptiveSections>(&window);
            return list && shownRow(&window, QStringLiteral("reminderCard"), QStringLiteral("Wax string"))
                   && shownRow(&window, QStringLiteral("eventRow"), QStringLiteral("Club shoot 3"));
        }));
        settle();
    }

    // Scrolls the page so that `row` shows `above` pixels under the view's top.
    int scrollTo(QWidget *row, int above)
    {
        // The row's place is measured in the scrolled content, not in the view, so the result does
        // not depend on where the page stood. A row at 500 with 60 above gives a bar value of 440.
        // The bar limits the value to its range, so the value read back can differ from the one
        // asked for.
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(row->mapTo(list->widget(), QPoint(0, 0)).y() - above);
        settle();
        return bar->value();
    }

    // Members are destroyed from last to first, so the program goes before the theme it was shown
    // in. The list belongs to the program's window and is only borrowed here.
    ScopedAppTheme theme{false};
    std::unique_ptr<RunningProgram> program;
    AdaptiveSections *list = nullptr;
};

// Presses Done and then Undo, comparing the scroll value with the same starting number both times,
// so a jump that a later step made good again would still be caught after Done.
TEST_P(FinishHomeKeys, DoneAndUndoKeepTheKeysOnTheirControlAndThePageInPlace)
{
    const bool byKeys = GetParam();
    MainWindow &window = program->window();
    profiles::CardRow *wax = shownRow(&window, QStringLiteral("reminderCard"), QStringLiteral("Wax string"));
    const int scroll = scrollTo(wax, 60);
    // At the top of the page a jump to zero could not be told from staying put, so a scroll value
    // of 0 would make the later comparisons worthless.
    ASSERT_GT(scroll, 0) << "the page must scroll for this check";

    // Done: the card goes (next due in a month); the next card's Done takes its place.
    press(wax->findChild<QPushButton *>(QStringLiteral("reminderDone")), byKeys);
    // The card's going is awaited before settling, since Done may take effect later than the
    // press. From here on the old pointer to the card must not be used; it is looked up afresh
    // after Undo.
    ASSERT_TRUE(waitUntil([&] { return !shownRow(&window, QStringLiteral("reminderCard"), QStringLiteral("Wax string")); }));
    settle();
    profiles::CardRow *cams = shownRow(&window, QStringLiteral("reminderCard"), QStringLiteral("Check cams"));
    ASSERT_NE(cams, nullptr);
    QWidget *focus = QApplication::focusWidget();
    // Two things are asked: the focus lies inside the other card, and it is on that card's Done
    // rather than on another of its controls.
    EXPECT_TRUE(focus && cams->isAncestorOf(focus) && focus->objectName() == QLatin1String("reminderDone"))
        << focusName();
    EXPECT_EQ(list->verticalScrollBar()->value(), scroll) << "Done scrolled the page";

    // Undo: the card comes back with the keys on its Done.
    auto *bar = window.findChild<QLabel *>(QStringLiteral("messageBar"));
    ASSERT_NE(bar, nullptr);
    // The action button is looked for inside the message bar, not in the whole window, so that a
    // button elsewhere cannot be pressed instead.
    press(bar->findChild<QPushButton *>(QStringLiteral("messageBarAction")), byKeys);
    ASSERT_TRUE(waitUntil([&] { return shownRow(&window, QStringLiteral("reminderCard"), QStringLiteral("Wax string")); }));
    settle();
    wax = shownRow(&window, QStringLiteral("reminderCard"), QStringLiteral("Wax string"));
    focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && wax->isAncestorOf(focus) && focus->objectName() == QLatin1String("reminderDone"))
        << focusName();
    EXPECT_EQ(list->verticalScrollBar()->value(), scroll) << "Undo scrolled the page";
    window.grab().save(shotName(QStringLiteral("finish_home_undone"), false));
}

// Compares the star's height in the window before and after the press. The scroll value is not
// compared: if something grows above the row, the value has to change for the row to stay where it
// is.
TEST_P(FinishHomeKeys, AStarKeepsItsRowUnderThePointer)
{
    const bool byKeys = GetParam();
    MainWindow &window = program->window();
    const QString title = QStringLiteral("Club shoot 3");
    profiles::CardRow *row = shownRow(&window, QStringLiteral("eventRow"), title);
    // With 200 pixels of page left above the row, a shift up or down keeps the row in view and the
    // difference can be measured.
    scrollTo(row, 200);
    // Looks the star up each time it is asked for, as marking the event may rebuild the rows. It
    // gives null while there is no such row, which the wait below allows for.
    const auto starOf = [&] {
        profiles::CardRow *now = shownRow(&window, QStringLiteral("eventRow"), title);
        return now ? now->findChild<QToolButton *>(QStringLiteral("eventStar")) : nullptr;
    };
    const int before = starOf()->mapTo(&window, QPoint(0, 0)).y();

    press(starOf(), byKeys);
    // The tooltip turning to "Unmark" is the sign that the mark has been taken; measuring before
    // that could compare the old page with itself.
    ASSERT_TRUE(waitUntil([&] { return starOf() && starOf()->toolTip() == QLatin1String("Unmark"); }));
    settle();
    EXPECT_EQ(starOf()->mapTo(&window, QPoint(0, 0)).y(), before) << "the row moved under the pointer";
    // With the mouse, whether the star has the focus depends on its own focus policy, so the focus
    // is checked for the keys only.
    if (byKeys) {
        EXPECT_EQ(QApplication::focusWidget(), starOf()) << focusName();
    }
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        settle();
        window.grab().save(shotName(QStringLiteral("finish_home_starred"), dark));
    }
}

// The generator turns the parameter into a readable suffix, so a failure is listed as ".../Mouse"
// or ".../Keys" rather than by an index.
INSTANTIATE_TEST_SUITE_P(Finish, FinishHomeKeys, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Keys" : "Mouse"; });

// ---- The bow's finish picker ----------------------------------------------------------

TEST(FinishFinishPicker, IsLabelledOpensInsideTheWindowAndTakesNoWheel)
{
    ScopedAppTheme theme(false);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    window.resize(1000, 700);
    showActive(window);
    ProfileRepository &profiles = program.registry().get<ProfileRepository>();
    BowProfile bow;
    bow.name = QStringLiteral("Hunting");
    bow.make = QStringLiteral("Mathews");
    bow.model = QStringLiteral("Lift 33");
    bow = profiles.saveBow(bow);

    // The results live outside the timer's function because they are filled in while showBowForm
    // has the sheet open and are checked after it returns. Their starting values count as
    // failures, so a function that leaves early fails the test instead of passing it by default.
    QWidget *finish = nullptr;
    bool labelShown = false, listInside = false, wheelUnfocused = false, wheelAfterList = false;
    int rows = 0;
    std::optional<QString> chosen;
    // Queued before showBowForm is called, since that call runs the sheet in its own event loop
    // and returns when the sheet closes. Once the sheet is found, both ways out reject it; a plain
    // return, as a failed ASSERT would make, would leave the call below waiting.
    QTimer::singleShot(0, [&] {
        QDialog *sheet = nullptr;
        waitUntil([&] { return (sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget())) != nullptr; });
        if (!sheet)
            return;
        auto *form = sheet->findChild<BowForm *>();
        for (QWidget *w : form->findChildren<QWidget *>())
            if (w->accessibleName() == QLatin1String("Riser finish"))
                finish = w;
        if (!finish) {
            sheet->reject();
            return;
        }
        for (QLabel *label : finish->findChildren<QLabel *>())
            labelShown = labelShown || (label->isVisible() && label->text() == QLatin1String("Riser finish"));
        const std::optional<QString> before = form->finish();
        // Takes the keys off the picker so that the first turn of the wheel meets it unfocused.
        // The second turn, after the list has closed, covers the focused case.
        sheet->setFocus();
        wheelDown(finish);
        wheelUnfocused = form->finish() == before;

        userClick(finish);
        QWidget *choices = nullptr;
        waitUntil([&] {
            // The list may be a popup or a modal dialog, so both are asked for, the popup first.
            // With no list open the active modal widget is the sheet itself, which is why the
            // conditions rule it out.
            choices = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                        : QApplication::activeModalWidget();
            return choices && choices != sheet && choices->isVisible();
        });
        if (choices && choices != sheet) {
            // The whole frame of the list has to lie inside the window's frame; overlapping is not
            // enough.
            listInside = window.frameGeometry().contains(choices->frameGeometry());
            QList<QPushButton *> options;
            for (QPushButton *option : choices->findChildren<QPushButton *>(QStringLiteral("optionRow")))
                if (option->isVisible())
                    options << option;
            rows = int(options.size());
            for (const bool dark : {false, true}) {
                theme.apply(dark);
                QApplication::processEvents();
                choices->grab().save(shotName(QStringLiteral("finish_bow_finish_list"), dark));
            }
            theme.apply(false);
            // The second row is taken because the first is the "Default" entry. With fewer than
            // two rows nothing is chosen and the row count below fails.
            if (options.size() > 1)
                userClick(options[1]);
            // The sheet being the active modal widget again shows that the list has closed.
            // Turning the wheel earlier would test the list, not the field.
            waitUntil([&] { return QApplication::activeModalWidget() == sheet; });
            settle();
        }
        // The choice is read before the wheel turns, so it is both the value checked for being set
        // and the one the wheel must leave alone.
        chosen = form->finish();
        wheelDown(finish); // the list closed, the field has the keys
        wheelAfterList = form->finish() == chosen;
        sheet->reject();
    });
    // Blocks until the function queued above has rejected the sheet; the checks after it read what
    // that function left behind.
    showBowForm(&window, program.registry(), bow);

    ASSERT_NE(finish, nullptr) << "no field labelled \"Riser finish\"";
    EXPECT_TRUE(labelShown);
    EXPECT_TRUE(wheelUnfocused);
    EXPECT_TRUE(listInside) << "the list opened outside the window";
    EXPECT_GT(rows, 2); // "Default" and the maker's finishes
    EXPECT_TRUE(chosen.has_value());
    EXPECT_TRUE(wheelAfterList) << "the wheel changed the finish after its list closed";
}

// ---- Segmented controls -----------------------------------------------------------------

// A field, a row of three segments (the second selected) and a button, with the
// program's Tab handling.
struct SegmentPage
{
    // The window is held by value and its layouts take over the field, the segments and the
    // button, so none is deleted by hand. The two key handlers come after it and so are destroyed
    // first; the tests make no call to them, as it is enough that they exist.
    QWidget window;
    QLineEdit *field = new QLineEdit;
    QList<QPushButton *> segments;
    QPushButton *after = new QPushButton(QStringLiteral("Next"));
    TabOrder tabs;
    SegmentKeys segmentKeys;

    explicit SegmentPage(bool grouped)
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(field);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        // A button group is exclusive by default: checking one segment clears the others. Without
        // one, each segment keeps its own state and several can be checked together. The tests run
        // on both kinds.
        auto *group = grouped ? new QButtonGroup(&window) : nullptr;
        for (const QString &text : {QStringLiteral("Yards"), QStringLiteral("Meters"), QStringLiteral("Feet")}) {
            auto *segment = new QPushButton(text);
            segment->setCheckable(true);
            segment->setProperty("variant", QStringLiteral("segment"));
            if (group)
                group->addButton(segment);
            row->addWidget(segment);
            segments << segment;
        }
        segments[1]->setChecked(true);
        column->addLayout(row);
        column->addWidget(after);
        showActive(window);
    }
};

class FinishSegmentKeys : public ::testing::TestWithParam<bool>
{
};

// Walks field, Meters, Next and back: two Tabs and two Backtabs, with the selected segment as the
// one stop in the middle both ways.
TEST_P(FinishSegmentKeys, TabLandsOnTheSelectedSegmentFromEitherSide)
{
    SegmentPage page(GetParam());
    // A segment clicked earlier that is not the selected one (as a button group remembers).
    page.segments[0]->setFocus(Qt::MouseFocusReason);
    page.field->setFocus(Qt::TabFocusReason);

    typeKey(&page.window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.segments[1]) << focusName();
    typeKey(&page.window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.after) << "one stop for the whole control";
    // Shift+Tab reaches a program as the key Backtab with Shift held, not as Tab, so that is what
    // is sent.
    typeKey(&page.window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), page.segments[1]) << focusName();
    typeKey(&page.window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), page.field) << focusName();

    // A newly selected segment is the stop from then on; the others still take a click.
    page.segments[2]->setChecked(true);
    // Needed for the ungrouped row, where checking Feet leaves Meters checked. The order matters
    // for the grouped one: an exclusive group refuses to clear its checked button, but by now the
    // check has moved to Feet and this line changes nothing.
    page.segments[1]->setChecked(false);
    page.field->setFocus(Qt::TabFocusReason);
    typeKey(&page.window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.segments[2]) << focusName();
    // Asks for the click bit alone: a segment may lose its place in the Tab order, but must not
    // lose the focus by mouse.
    for (QPushButton *segment : page.segments)
        EXPECT_TRUE(segment->focusPolicy() & Qt::ClickFocus);
}

INSTANTIATE_TEST_SUITE_P(Finish, FinishSegmentKeys, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Grouped" : "Row"; });

// The arrows walk a row of segments one by one, in a button group or not: the one stop
// Tab gives the row leaves the others in their place for the arrows.
class SoundSegmentArrows : public ::testing::TestWithParam<bool>
{
};

// Starts on segment 1, goes right to 2, then left twice through 1 to 0, so both ends of the row
// are reached from the middle.
TEST_P(SoundSegmentArrows, RightAndLeftReachEverySegmentAfterTab)
{
    SegmentPage page(GetParam());
    page.field->setFocus(Qt::TabFocusReason);
    typeKey(&page.window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.segments[1]) << focusName();
    typeKey(&page.window, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), page.segments[2]) << focusName();
    typeKey(&page.window, Qt::Key_Left);
    typeKey(&page.window, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), page.segments[0]) << focusName();
    // Space is sent to the window, so the segment that has the keys must be the one that takes it;
    // the check would fail if the arrows had moved only a highlight.
    typeKey(&page.window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(page.segments[0]->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundSegmentArrows, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Grouped" : "Row"; });

// ---- The course editor ------------------------------------------------------------------

TEST(FinishCourseKeys, TheScoringSystemAndTheTargetsRemoveButtonsInTabOrder)
{
    ScopedAppTheme theme(false);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    window.resize(1000, 800);
    showActive(window);
    AppShell *shell = program.shell();
    ASSERT_NE(shell, nullptr);
    shell->select(AppShell::Score);
    shell->currentStack()->push(PageBuilders::of(program.registry()).makeCourseEditor(std::nullopt));
    auto *editor = shown<CourseEditorScreen>(&window);
    ASSERT_NE(editor, nullptr);
    // The system is set by hand so that the selected segment is known and its "systemId" can be
    // compared below.
    editor->setSystem(QStringLiteral("ibo"));
    // Two targets are the fewest that show both moves: the first can only go down and the second
    // only up, which gives each row one arrow and one ✕.
    for (const QString &label : {QStringLiteral("1"), QStringLiteral("2")}) {
        CourseTarget target;
        target.label = label;
        target.animal = QStringLiteral("Deer");
        target.yards = 30;
        editor->applyTarget(std::nullopt, target);
    }
    settle();

    // Tab from the club field reaches the scoring system on its selected segment.
    editor->clubField()->setFocus(Qt::TabFocusReason);
    QWidget *segment = nullptr;
    // How many stops lie between the club field and the system is left open; eight presses are the
    // limit, so a missing segment ends in a failure and not an endless loop.
    for (int i = 0; i < 8 && !segment; ++i) {
        typeKey(&window, Qt::Key_Tab);
        if (SegmentKeys::isSegment(QApplication::focusWidget()))
            segment = QApplication::focusWidget();
    }
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->property("systemId").toString(), QStringLiteral("ibo"));

    // From the list of targets: each row's moves (those that can move it) and ✕,
    // then Cancel and Save.
    editor->findChild<QListWidget *>(QStringLiteral("targets"))->setFocus(Qt::TabFocusReason);
    QStringList reached;
    // Seven presses cover the four row buttons and three more stops, among which Save must turn
    // up. A stop that is not a button is noted by its focus name, so the joined list in a failure
    // shows the whole path.
    for (int i = 0; i < 7; ++i) {
        typeKey(&window, Qt::Key_Tab);
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        reached << (button ? button->text() : QString::fromStdString(focusName()));
    }
    ASSERT_GE(reached.size(), 6);
    EXPECT_EQ(reached.mid(0, 4), (QStringList{QStringLiteral("↓"), QStringLiteral("✕"), QStringLiteral("↑"),
                                              QStringLiteral("✕")}))
        << reached.join(u'|').toStdString();
    EXPECT_TRUE(reached.mid(4).contains(QStringLiteral("Save"))) << reached.join(u'|').toStdString();
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        settle();
        window.grab().save(shotName(QStringLiteral("finish_course_tab"), dark));
    }
}

// ---- Arrows on plain buttons ----------------------------------------------------------------

// Qt takes an arrow on a plain button as Tab: it may move along the page, never off
// it to the section rail.
TEST(LastPlainButtonArrows, MoveAlongThePageButNeverOffIt)
{
    DesktopKeys keys;
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *rail = new QPushButton(QStringLiteral("Home"));
    row->addWidget(rail);
    // The page sits in a stack beside the rail, as a section does in the program. After the last
    // button the window's focus chain wraps round to "Home", the place an arrow must not reach.
    auto *pages = new QStackedWidget;
    row->addWidget(pages, 1);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *field = new QLineEdit;
    auto *add = new QPushButton(QStringLiteral("Add"));
    auto *refresh = new QToolButton;
    refresh->setText(QStringLiteral("Check for updates"));
    for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(add), static_cast<QWidget *>(refresh)})
        column->addWidget(w);
    pages->addWidget(page);
    showActive(window);

    // One arrow press: the focus starts on `from` and must end on `to`. The same widget in both
    // means the key must not move the focus.
    struct Case
    {
        const char *what;
        QWidget *from;
        int key;
        QWidget *to;
    };
    const Case cases[] = {
        {"Right on the page's last button", refresh, Qt::Key_Right, refresh},
        {"Down on the page's last button", refresh, Qt::Key_Down, refresh},
        {"Right on a button with one after it", add, Qt::Key_Right, refresh},
        {"Left on a button with a field before it", add, Qt::Key_Left, field},
        {"Up on the last button", refresh, Qt::Key_Up, add},
    };
    for (const Case &c : cases) {
        // Each case sets its own start, so one that fails does not upset the next.
        c.from->setFocus(Qt::TabFocusReason);
        typeKey(&window, c.key);
        EXPECT_EQ(QApplication::focusWidget(), c.to) << c.what << ": the keys are on " << focusName();
    }
}

// ---- Sheets and dialogs over the window ---------------------------------------------------

// Counts the restackings of a window.
class RaiseCount : public QObject
{
public:
    // Counting begins here, so restackings made before the counter exists are left out. The filter
    // only looks on: it returns false and the event still reaches the window.
    explicit RaiseCount(QWidget *watched) { watched->installEventFilter(this); }
    int raises = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raises;
        return false;
    }
};

TEST(FinishSheetLayer, TheLabelSheetsOutsideLayerGoesOverTheWindowAndShowsIt)
{
    ScopedAppTheme theme(false);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    window.resize(1000, 700);
    showActive(window);
    settle();
    const TapeLayout tape({{20, 0}, {40, 1.2}, {60, 2.6}}, QStringLiteral("yd"), TapeStyle{}, 20, {});

    // Held by a QPointer because closing may delete the sheet; the last wait accepts either a
    // deleted sheet or a hidden one.
    QPointer<AdaptiveSheet> sheet = showLabelPrinterSheet(&window, tape, QStringLiteral("Sight tape"));
    ASSERT_TRUE(sheet);
    QWidget *outside = sheet->outsideLayer();
    ASSERT_NE(outside, nullptr);
    RaiseCount count(outside);
    // Once the sheet has the keys, a window manager has placed the layer: it goes on top.
    sheet->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return count.raises > 0; })) << "the layer was never put over the window";
    EXPECT_TRUE(outside->isVisible());

    // It shows the window under it, opaque: no black wall where no compositor runs.
    const QImage layer = outside->grab().toImage();
    const QImage under = window.grab().toImage();
    // In a window of 1000 by 700 this is (100, 688), near the lower left corner and away from the
    // middle. The point must be in the layer's mask, or its pixel would say nothing about what the
    // layer shows.
    const QPoint at(window.width() / 10, window.height() - 12);
    ASSERT_TRUE(outside->mask().contains(at));
    // Opacity and colour are checked apart: a see-through pixel could carry the right colour
    // values, and an opaque one could be plain black.
    EXPECT_EQ(layer.pixelColor(at).alpha(), 255);
    EXPECT_TRUE(near(layer.pixelColor(at), under.pixelColor(at), 2))
        << layer.pixelColor(at).name().toStdString() << " over " << under.pixelColor(at).name().toStdString();

    // A press on it closes the sheet.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), outside->mapToGlobal(QPointF(at)), Qt::LeftButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(outside, &down);
    EXPECT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    settle();
}

// The program's window, also one that reaches past the screen's edge (on a second
// screen, say), where a dialog kept on the screen would leave the window.
class FinishDialogPlacement : public ::testing::TestWithParam<QRect>
{
};

TEST_P(FinishDialogPlacement, TheStopSharingQuestionOpensInsideTheWindow)
{
    const QRect placed = GetParam();
    ScopedAppTheme theme(false);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    window.setGeometry(placed);
    showActive(window);
    ShootRepository &rounds = program.registry().get<ShootRepository>();
    NewRound made;
    made.shooters << NewShooter{QStringLiteral("Robin")};
    made.format = QStringLiteral("wa18");
    made.name = QStringLiteral("Tuesday league");
    const ShootRound round = rounds.createRound(made);

    LiveShareSheet *share = showLiveShareSheet(&window, round, rounds, LiveShareServices::fromRegistry(program.registry()),
                                               QStringLiteral("https://quivora.test"));
    ASSERT_NE(share, nullptr);
    // The share view sits inside a top-level window; that window is what is shown and closed, and
    // what must be told apart from the question. The pointer turns null if it is deleted.
    QPointer<QWidget> sheet = share->window();
    ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
    share->confirmStopSharing();
    QPointer<QDialog> question;
    // The sheet may be the active modal widget itself until the question opens, so finding a
    // dialog is not enough: it has to be a different one.
    ASSERT_TRUE(waitUntil([&] {
        question = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return question && question != sheet && question->isVisible();
    }));
    EXPECT_EQ(question->windowTitle(), QStringLiteral("Stop sharing?"));
    // The question's frame, title bar included, is held against the window's inner area without
    // its own frame, the stricter of the possible comparisons.
    EXPECT_TRUE(window.geometry().contains(question->frameGeometry()))
        << "window " << window.geometry().x() << "," << window.geometry().y() << " " << window.width() << "x"
        << window.height() << "; question " << question->frameGeometry().x() << "," << question->frameGeometry().y()
        << " " << question->frameGeometry().width() << "x" << question->frameGeometry().height();
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        QApplication::processEvents();
        question->grab().save(shotName(QStringLiteral("finish_stop_sharing_%1").arg(placed.width()), dark));
    }
    // Closed from the top down: the question lies over the sheet and is rejected first. The sheet
    // may be gone by then, hence the check.
    question->reject();
    if (sheet && sheet->isVisible())
        static_cast<QDialog *>(sheet.data())->reject();
    settle();
}

// The windows reach to (540, 640), (1060, 740) and (980, 800): a narrow one, a wide one, and a
// narrow one set further right and down, which is the first to pass the edge of a low screen.
INSTANTIATE_TEST_SUITE_P(Finish, FinishDialogPlacement,
                         ::testing::Values(QRect(60, 40, 480, 600), QRect(60, 40, 1000, 700), QRect(500, 200, 480, 600)),
                         [](const ::testing::TestParamInfo<QRect> &info) {
                             // Gives names such as "At60_40_480x600". Test names may hold only
                             // letters, digits and underscores, so a rectangle with a negative x
                             // or y would need another spelling for the minus sign.
                             return "At" + std::to_string(info.param.x()) + "_" + std::to_string(info.param.y()) + "_"
                                    + std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace

// Pages that a store change brings up to date, in the running program at 1200 x 800:
// a sheet or dialog opened by keys from such a page and saved by Enter gives the keys
// back to the control that opened it, the page stays scrolled where it was and one
// write reaches the store; a change from elsewhere (what a sync's pull writes) leaves
// the keys and the scroll where they were.
#include "app/app_shell.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/bow/bow_detail_screen.h"
#include "features/profiles/ui/bow/measurement_guide_screen.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/forms/gear_form.h"
#include "features/profiles/ui/profile_widgets.h"
#include "widgets/number_field.h"

#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace firm_page_keys {

using DeskChecks::keysName;

// Robin's guest data with a bow carrying accessories, at 1200 x 800.
class FirmPageFixture : public ::testing::Test
{
protected:
    // Starts the program on the seeded data, waits for its shell to show, and then stores the bow
    // and its accessories through the program's own repositories. The shell comes first because a
    // fatal failure here skips the test body, so a program that doesn't come up is reported as
    // that and not as a missing row later.
    void SetUp() override
    {
        RunningProgram::Setup setup;
        setup.seed = [](AppDatabase &database) { seedGuestArcher(database); };
        program = std::make_unique<RunningProgram>(setup);
        window().resize(1200, 800);
        activate();
        ASSERT_TRUE(waitUntil([&] { return program->shell() && program->shell()->isVisible(); }));

        // The gear is filed under the active archer, so the seed has to leave one active before
        // this line.
        ArcherRepository &archers = registry().get<ArcherRepository>();
        const ArcherProfile robin = *archers.active();
        BowProfile bow;
        bow.name = QStringLiteral("Hunter");
        bow.drawLengthIn = 28;
        // The stored copy replaces the local one because the id is read from it: first into bowId,
        // then into the accessories.
        bow = registry().get<ProfileRepository>().saveBow(bow);
        bowId = *bow.id;
        // Release is the accessory the tests look for. Its brand is stored as "Brand Release", the
        // text the AccessoryRow case appends to.
        for (const char *category : {"Sight", "Rest", "Release", "Quiver"}) {
            GearItem item;
            item.archerId = *robin.id;
            item.bowId = bow.id;
            item.category = QString::fromLatin1(category);
            item.brand = QStringLiteral("Brand ") + item.category;
            archers.saveGear(item);
        }
        // Lets the work set off by these saves finish, so that no late notice from them falls into
        // a test's count.
        ASSERT_TRUE(program->settle());
    }
    // The program ends here, before the destructor goes through _watches. Disconnecting a
    // connection whose sender has gone just returns false.
    void TearDown() override { program.reset(); }

    MainWindow &window() { return program->window(); }
    ServiceRegistry &registry() { return program->registry(); }
    // The first call asks the window system, the second sets Qt's own record of the active window
    // at once. QApplication::focusWidget() depends on that record, so a test that lost the
    // activation to a dialog calls this again.
    void activate()
    {
        window().activateWindow();
        QApplication::setActiveWindow(&window());
    }

    // Profile › Gear › the bow, opened by keys.
    BowDetailScreen *openBowPage()
    {
        // The section's place in the enum gives its shortcut: the section at 0 would be Ctrl+1 and
        // the one at 3 Ctrl+4. The typed text follows the same sum.
        const int section = AppShell::Profile;
        typeKey(&window(), Qt::Key_1 + section, Qt::ControlModifier, QString::number(section + 1));
        EXPECT_TRUE(program->settle());
        QWidget *row = nullptr;
        waitUntil([&] {
            // The row is found by its object name, such as "bow-1" for id 1. Hidden widgets of
            // that name are passed over, and the search repeats until one shows or the wait runs
            // out.
            for (QWidget *w : window().findChildren<QWidget *>(QStringLiteral("bow-%1").arg(bowId)))
                if (w->isVisible())
                    row = w;
            return row != nullptr;
        });
        // ASSERT macros can't be used in a function that returns a value. A missing row is
        // therefore recorded with EXPECT and handed on as nullptr, which the tests check before
        // going further.
        EXPECT_NE(row, nullptr) << "the gear list shows no bow";
        if (!row)
            return nullptr;
        pressByKeys(row);
        auto *page = shown<BowDetailScreen>(&window());
        // Settled before returning, so callers measure the scroll range of a finished page.
        EXPECT_TRUE(program->settle());
        return page;
    }

    // Puts the keys on `control` as Tab does, scrolled into view as far down as the
    // page goes with it still showing (a wheel turned, then Tab).
    void keysOnScrolledDown(QScrollArea *area, QWidget *control)
    {
        ASSERT_NE(control, nullptr);
        QScrollBar *bar = area->verticalScrollBar();
        // On a page that can't scroll, the position would be 0 before and after, and comparing the
        // two would prove nothing.
        ASSERT_GT(bar->maximum(), 0) << "the page does not scroll";
        const int top = control->mapTo(area->widget(), QPoint(0, 0)).y();
        // Aims to leave the control 40 pixels below the top of the view. With a maximum of 500, a
        // control at 300 gives 260, one at 600 gives 500, and one at 20 gives 1. The floor of 1
        // keeps the page off its top, so that a jump back to 0 shows up.
        bar->setValue(std::min(bar->maximum(), std::max(1, top - 40)));
        QApplication::setActiveWindow(&window());
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control) << keysName();
        // Checked after the events have run, as the page may react to the focus change. Callers
        // read the position to compare with after this helper returns, not before.
        ASSERT_GT(bar->value(), 0);
    }

    // Counts the store's change notices from now on.
    template<class Store>
    std::shared_ptr<int> countWrites(Store &store)
    {
        // The count is shared between the caller and the connected lambda, so it stays valid for
        // whichever lets go last. It counts notices and not records: one save announced twice
        // gives 2.
        auto count = std::make_shared<int>(0);
        // There is no receiver object whose end would cut this connection, so it is kept in the
        // list for the destructor to cut.
        _watches << QObject::connect(&store, &Store::changed, [count] { ++*count; });
        return count;
    }

    // The focus is checked before Return goes out. Otherwise the key could press some other
    // control and the failure would turn up much later.
    void pressByKeys(QWidget *control)
    {
        QApplication::setActiveWindow(control->window());
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control) << keysName();
        typeKey(&window(), Qt::Key_Return);
    }

    ~FirmPageFixture() override
    {
        for (const QMetaObject::Connection &watch : std::as_const(_watches))
            QObject::disconnect(watch);
    }

    // False is the light theme. As a member of the fixture it holds from before SetUp until after
    // TearDown.
    ScopedAppTheme theme{false};
    std::unique_ptr<RunningProgram> program;
    // 0 until SetUp has stored the bow. From then on it names the bow's row in the gear list and
    // reads the bow back from the store.
    qint64 bowId = 0;
    QList<QMetaObject::Connection> _watches;
};

// How far the page's body is scrolled now.
int scrolledNow(QWidget *body)
{
    // A body that isn't a scroll area gives -1. The tests compare with a position above 0, so that
    // ends as a failed check and not a crash.
    auto *area = qobject_cast<QScrollArea *>(body);
    return area ? area->verticalScrollBar()->value() : -1;
}

// The button with tooltip or text `name` under `root` that shows, `nth` of them.
QAbstractButton *buttonNamed(QWidget *root, const QString &name, int nth = 0)
{
    // The countdown stands last in the condition, so it runs just for visible buttons whose name
    // fits. With nth 1, the first match lowers it to 0 and the second is returned.
    for (auto *button : root->findChildren<QAbstractButton *>())
        if (button->isVisible() && (button->toolTip() == name || button->text() == name) && nth-- == 0)
            return button;
    return nullptr;
}

// The accessory row of `category` on the bow page.
profiles::CardRow *accessoryRow(QWidget *page, const QString &category)
{
    // The title has to equal the category as a whole. The brand plays no part, so the row is still
    // found after an edit has changed its brand.
    for (auto *row : page->findChildren<profiles::CardRow *>())
        if (row->isVisible() && row->titleLabel()->text() == category)
            return row;
    return nullptr;
}

// The controls are given as functions and not as pointers because they exist only once the page is
// open, and a save may replace them. The test calls opener before the sheet and after once the
// save has settled.
struct BowSheetCase
{
    // Also becomes the end of the test's name, so it has to be unique among the cases and made of
    // letters, digits or underscores.
    const char *name;
    // The control that opens the sheet.
    std::function<QWidget *(BowDetailScreen *)> opener;
    // Types into the open form, by keys from where the form put them.
    std::function<void(MainWindow &)> type;
    // The control the keys are to be on after the sheet: the opener or, where the save
    // changed what it shows, the control built in its place.
    std::function<QWidget *(BowDetailScreen *)> after;
};

// Tab moves on to the next field.
void tabTo(MainWindow &window, const QLineEdit *field)
{
    // Presses nothing if the field already has the keys. The limit of 40 ends the walk when the
    // field can't be reached by Tab, and the check below then reports where the keys are.
    for (int i = 0; i < 40 && QApplication::focusWidget() != field; ++i)
        typeKey(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field) << keysName();
}

// One case adds an accessory, the other edits an existing one. Both find the control again by
// something the save leaves alone: the button's text, or the row's category.
const BowSheetCase bowSheetCases[] = {
    {"AccessoriesAdd",
     [](BowDetailScreen *page) -> QWidget * { return buttonNamed(page->body(), QStringLiteral("+  Add")); },
     [](MainWindow &window) {
         auto *form = QApplication::activeModalWidget()->findChild<GearForm *>();
         ASSERT_NE(form, nullptr);
         tabTo(window, form->brandEdit());
         typeText(&window, QStringLiteral("Axcel"));
         typeKey(&window, Qt::Key_Tab);
         typeText(&window, QStringLiteral("Achieve"));
         typeKey(&window, Qt::Key_Return);
     },
     [](BowDetailScreen *page) -> QWidget * { return buttonNamed(page->body(), QStringLiteral("+  Add")); }},
    {"AccessoryRow",
     [](BowDetailScreen *page) -> QWidget * { return accessoryRow(page, QStringLiteral("Release")); },
     [](MainWindow &window) {
         auto *form = QApplication::activeModalWidget()->findChild<GearForm *>();
         ASSERT_NE(form, nullptr);
         tabTo(window, form->brandEdit());
         // Reaching a line edit by Tab selects its text, so typing straight away would replace it.
         // End drops the selection and puts the cursor last, which turns "Brand Release" into
         // "Brand Release Pro".
         typeKey(&window, Qt::Key_End);
         typeText(&window, QStringLiteral(" Pro"));
         typeKey(&window, Qt::Key_Return);
     },
     [](BowDetailScreen *page) -> QWidget * { return accessoryRow(page, QStringLiteral("Release")); }},
};

class FirmBowPageSheets : public FirmPageFixture, public ::testing::WithParamInterface<BowSheetCase>
{
};

TEST_P(FirmBowPageSheets, TheKeysComeBackToTheOpenerAndThePageKeepsItsScroll)
{
    const BowSheetCase &sheetCase = GetParam();
    BowDetailScreen *page = openBowPage();
    ASSERT_NE(page, nullptr);
    auto *area = qobject_cast<QScrollArea *>(page->body());
    ASSERT_NE(area, nullptr);
    QWidget *opener = sheetCase.opener(page);
    // A failed ASSERT inside the helper leaves just the helper. The wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(keysOnScrolledDown(area, opener));
    const int scrolled = area->verticalScrollBar()->value();
    // Turns null if the page destroys the button, which lets the check at the end tell a surviving
    // button from a new one with the same text.
    const QPointer<QWidget> kept(opener);
    // Counting starts with the page already open, so the saves of SetUp are not in it and the
    // sheet's one save has to give exactly 1.
    const std::shared_ptr<int> writes = countWrites(registry().get<ArcherRepository>());

    inSheet<GearForm>([&] { typeKey(&window(), Qt::Key_Return); }, [&](GearForm *) { sheetCase.type(window()); });
    ASSERT_TRUE(program->settle());

    // Looked up after the save has settled, because the row that opened the sheet may have been
    // replaced by then.
    QWidget *expected = sheetCase.after(page);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), expected) << sheetCase.name << ": the keys are on " << keysName();
    EXPECT_EQ(scrolledNow(page->body()), scrolled) << sheetCase.name;
    EXPECT_EQ(*writes, 1) << sheetCase.name;
    // The new accessory changes nothing on the Add button, so the same object has to be there
    // still. The edited row is free to be rebuilt. The name is made a std::string because == on
    // two char pointers would compare addresses.
    if (std::string(sheetCase.name) == "AccessoriesAdd") {
        EXPECT_EQ(kept.data(), expected) << "the page made its Add anew";
    }
    EXPECT_TRUE(page->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Firm, FirmBowPageSheets, ::testing::ValuesIn(bowSheetCases),
                         [](const auto &info) { return std::string(info.param.name); });

using FirmBowPageKeys = FirmPageFixture;

TEST_F(FirmBowPageKeys, TheBowFormFromTheBarLeavesThePageScrolledWithTheKeysOnEdit)
{
    BowDetailScreen *page = openBowPage();
    ASSERT_NE(page, nullptr);
    auto *area = qobject_cast<QScrollArea *>(page->body());
    ASSERT_NE(area, nullptr);
    // Searched for on the whole page and not in its scrolled body. For that reason
    // keysOnScrolledDown isn't used here: it works out a control's place inside the scrolled
    // widget.
    QWidget *edit = page->findChild<QToolButton *>(QStringLiteral("editBow"));
    ASSERT_NE(edit, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const int scrolled = area->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // The bow form saves through the profile store, so that store is watched here and not the
    // archers' one.
    const std::shared_ptr<int> writes = countWrites(registry().get<ProfileRepository>());
    QApplication::setActiveWindow(&window());
    edit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit) << keysName();
    inSheet<BowForm>([&] { typeKey(&window(), Qt::Key_Return); }, [&](BowForm *) {
        // No Tab is needed first, as the form opens with the keys on the bow's name. End keeps the
        // old text, so " 2" makes it "Hunter 2".
        typeKey(&window(), Qt::Key_End);
        typeText(&window(), QStringLiteral(" 2"));
        typeKey(&window(), Qt::Key_Return);
    });
    ASSERT_TRUE(program->settle());
    EXPECT_EQ(registry().get<ProfileRepository>().bowById(bowId)->name, QStringLiteral("Hunter 2"));
    // Compared with the pointer taken before the save, so the button itself has to have survived
    // it.
    EXPECT_EQ(QApplication::focusWidget(), edit) << keysName();
    EXPECT_EQ(scrolledNow(page->body()), scrolled);
    EXPECT_EQ(*writes, 1);
}

// The write goes straight to the stores with no sheet or dialog open, so any move of the keys
// comes from the page bringing itself up to date.
struct ChangeElsewhere
{
    const char *name;
    std::function<void(ServiceRegistry &, qint64 bowId)> write;
};

// What a sync's pull writes into the stores while the keys sit deep in the page.
const ChangeElsewhere changesElsewhere[] = {
    {"TheBowsColours",
     [](ServiceRegistry &registry, qint64 bowId) {
         ProfileRepository &profiles = registry.get<ProfileRepository>();
         // Starts from the stored bow and changes one field, so the save carries the other values
         // unchanged.
         BowProfile bow = *profiles.bowById(bowId);
         bow.cableColor = 0xFF1B1B1D;
         profiles.saveBow(bow);
     }},
    {"AnotherAccessory",
     [](ServiceRegistry &registry, qint64 bowId) {
         ArcherRepository &archers = registry.get<ArcherRepository>();
         // Given no id, so it is stored as a further accessory and adds a row to the list that
         // holds the keys.
         GearItem item;
         item.archerId = *archers.active()->id;
         item.bowId = bowId;
         item.category = QStringLiteral("Stabilizer");
         archers.saveGear(item);
     }},
    {"TheAccessoryUnderTheKeys",
     [](ServiceRegistry &registry, qint64) {
         ArcherRepository &archers = registry.get<ArcherRepository>();
         // The loop runs over its own list and edits a copy of the item, so saving inside it
         // doesn't disturb the walk. The copy keeps its id and therefore updates the existing
         // accessory.
         const QList<GearItem> gear = archers.gear();
         for (GearItem item : gear)
             if (item.category == QLatin1String("Release")) {
                 item.notes = QStringLiteral("New loop");
                 archers.saveGear(item);
             }
     }},
};

class FirmBowPageStoreChange : public FirmPageFixture, public ::testing::WithParamInterface<ChangeElsewhere>
{
};

TEST_P(FirmBowPageStoreChange, TheKeysAndTheScrollStayWhereTheyWere)
{
    BowDetailScreen *page = openBowPage();
    ASSERT_NE(page, nullptr);
    auto *area = qobject_cast<QScrollArea *>(page->body());
    ASSERT_NE(area, nullptr);
    profiles::CardRow *row = accessoryRow(page, QStringLiteral("Release"));
    ASSERT_NE(row, nullptr);
    // Searched for inside the row, since another row's button may carry the same name.
    QWidget *details = buttonNamed(row, QStringLiteral("Details"));
    ASSERT_NO_FATAL_FAILURE(keysOnScrolledDown(area, details));
    const int scrolled = area->verticalScrollBar()->value();

    GetParam().write(registry(), bowId);
    ASSERT_TRUE(program->settle());

    // The write may have had the row built anew, so the earlier pointer is not used again. The
    // keys have to be on the Details button of whichever row shows now.
    profiles::CardRow *rowNow = accessoryRow(page, QStringLiteral("Release"));
    ASSERT_NE(rowNow, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), buttonNamed(rowNow, QStringLiteral("Details"))) << keysName();
    EXPECT_EQ(scrolledNow(page->body()), scrolled);
}

INSTANTIATE_TEST_SUITE_P(Firm, FirmBowPageStoreChange, ::testing::ValuesIn(changesElsewhere),
                         [](const auto &info) { return std::string(info.param.name); });

using FirmGuideKeys = FirmPageFixture;

// The measurement guide is built anew as a whole on a change: a value entered from
// its row keeps the page scrolled and the keys on that row.
TEST_F(FirmGuideKeys, AValueEnteredFromARowKeepsTheKeysOnItAndTheScroll)
{
    BowDetailScreen *page = openBowPage();
    ASSERT_NE(page, nullptr);
    QWidget *measure = buttonNamed(page->body(), QStringLiteral("Measure on the bow"));
    ASSERT_NE(measure, nullptr);
    pressByKeys(measure);
    auto *guide = shown<MeasurementGuideScreen>(&window());
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(program->settle());
    auto *area = qobject_cast<QScrollArea *>(guide->body());
    ASSERT_NE(area, nullptr);
    // Searches again on each call, because the guide's rows are replaced whenever it is rebuilt
    // and a stored pointer would go stale.
    const auto drawLengthRow = [&]() -> QWidget * {
        for (QWidget *w : guide->findChildren<QWidget *>(profiles::dimShortName(profiles::Dim::drawLength)))
            if (w->isVisible())
                return w;
        return nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(keysOnScrolledDown(area, drawLengthRow()));
    const int scrolled = area->verticalScrollBar()->value();
    // The first Enter picks the row (the page is built again), the second asks for its value.
    typeKey(&window(), Qt::Key_Return);
    ASSERT_TRUE(program->settle());
    ASSERT_EQ(guide->selected(), profiles::Dim::drawLength);
    // Checked between the two Enters: the second reaches the value's dialog only if the rebuilt
    // row has taken the keys back.
    EXPECT_EQ(QApplication::focusWidget(), drawLengthRow()) << keysName();
    EXPECT_EQ(scrolledNow(guide->body()), scrolled);
    // Counting starts once the row is picked, so just the save of the value is counted.
    const std::shared_ptr<int> writes = countWrites(registry().get<ProfileRepository>());
    // The value's dialog runs its own event loop: it is answered from there, by keys.
    bool answered = false;
    QTimer watch;
    // An interval of 0 fires on every turn of whichever event loop is running, the dialog's own
    // included.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *field = dialog ? dialog->findChild<NumberField *>() : nullptr;
        QLineEdit *edit = field ? field->findChild<QLineEdit *>() : nullptr;
        // The dialog may not be up yet, or not be showing. Returning with the timer still running
        // means another try on the next turn.
        if (!edit || !dialog->isVisible())
            return;
        // Stopped before any typing, as the keys may run events and the timer would then enter
        // this function a second time.
        watch.stop();
        QApplication::setActiveWindow(dialog);
        edit->setFocus(Qt::TabFocusReason);
        // Makes the typed value replace the old one and not join on to it.
        edit->selectAll();
        typeText(dialog, QStringLiteral("29.5"));
        // Tab on to Save, and Enter there.
        for (int i = 0; i < 6; ++i) {
            auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
            if (button && button->text() == QLatin1String("Save"))
                break;
            typeKey(dialog, Qt::Key_Tab);
        }
        typeKey(dialog, Qt::Key_Return);
        // Set before the check below, so the outer wait can end even when the dialog failed to
        // close.
        answered = true;
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the value's dialog stayed open";
            // Closes the dialog by force after recording the failure. Left open, its event loop
            // would hold up the test.
            dialog->reject();
        }
    });
    // Has to run before the Enter below, which may not return until the dialog has closed.
    watch.start();
    typeKey(&window(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return answered && QApplication::activeModalWidget() == nullptr; }));
    // The dialog was the active window, so the main window is made active again before the keys
    // are checked.
    activate();
    ASSERT_TRUE(program->settle());
    // SetUp stored 28, so 29.5 can only have come through the dialog.
    EXPECT_DOUBLE_EQ(registry().get<ProfileRepository>().bowById(bowId)->drawLengthIn, 29.5);
    EXPECT_EQ(*writes, 1);
    EXPECT_EQ(QApplication::focusWidget(), drawLengthRow()) << keysName();
    EXPECT_EQ(scrolledNow(guide->body()), scrolled);
}

} // namespace firm_page_keys

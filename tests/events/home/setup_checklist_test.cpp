// The setup status, the checklist and the getting-started card.

#include "events/home/home_test_support.h"
#include "features/onboarding/setup_status.h"
#include "features/onboarding/ui/getting_started_card.h"
#include "features/onboarding/ui/setup_checklist.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/required_text_field.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The fixed id lets these profiles be used without a database; SetupStatus::from() works on plain
// values.
ArcherProfile archerWith(const QString &style, const QString &location)
{
    ArcherProfile archer;
    archer.id = 1;
    archer.name = QStringLiteral("Robin");
    archer.style = style;
    archer.location = location;
    return archer;
}

BowProfile bow(qint64 id)
{
    BowProfile b;
    b.id = id;
    b.name = QStringLiteral("Bow %1").arg(id);
    return b;
}

// The vanes are set by default, so a plain arrow(1) gives no vane hint; pass std::nullopt to leave
// the key out.
ArrowProfile arrow(qint64 id, std::optional<QString> vanes = QStringLiteral("helical"))
{
    ArrowProfile a;
    a.id = id;
    a.name = QStringLiteral("Arrow %1").arg(id);
    if (vanes)
        a.components.insert(QStringLiteral("vaneStyle"), *vanes);
    return a;
}

TEST(HearthSetupStatus, StepsDoneAndNext)
{
    const SetupStatus none = SetupStatus::from({}, {}, std::nullopt);
    EXPECT_EQ(none.items().size(), 4);
    // The items have a fixed order that the tests below index into: profile, bow, arrow, then
    // choosing the gear.
    EXPECT_FALSE(none.items()[0].done);
    EXPECT_FALSE(none.items()[3].done);
    EXPECT_EQ(none.next()->action, SetupAction::profile);
    EXPECT_EQ(toString(SetupAction::addArrow), QStringLiteral("SetupAction.addArrow"));

    // A style of blanks counts as missing, while blanks around a filled location do no harm.
    EXPECT_FALSE(SetupStatus::from({}, {}, archerWith(QStringLiteral("  "), QStringLiteral("43215"))).items()[0].done);
    EXPECT_TRUE(SetupStatus::from({}, {}, archerWith(QStringLiteral("Compound"), QStringLiteral(" 43215 "))).items()[0].done);

    ArcherProfile ready = archerWith(QStringLiteral("Compound"), QStringLiteral("43215"));
    // The arrows come first in from(), then the bows. Profile, bow and arrow are done but nothing
    // is selected, so 3 of 4 steps give 0.75.
    const SetupStatus picking = SetupStatus::from({arrow(5)}, {bow(3)}, ready);
    EXPECT_EQ(picking.next()->action, SetupAction::selectGear);
    EXPECT_EQ(picking.doneCount(), 3);
    EXPECT_DOUBLE_EQ(picking.fraction(), 0.75);

    ready.activeBowId = 3;
    ready.activeArrowId = 5;
    const SetupStatus complete = SetupStatus::from({arrow(5)}, {bow(3)}, ready);
    EXPECT_TRUE(complete.complete());
    EXPECT_EQ(complete.doneCount(), 4);
    EXPECT_DOUBLE_EQ(complete.fraction(), 1.0);

    // A deleted active bow: picking is the next step again.
    ready.activeBowId = 99;
    // No bow has id 99, so an id on the profile is not enough: it must belong to a bow in the
    // list.
    EXPECT_EQ(SetupStatus::from({arrow(5)}, {bow(3)}, ready).next()->action, SetupAction::selectGear);
}

TEST(HearthSetupStatus, VaneHintFollowsTheReferenceArrow)
{
    ArcherProfile archer = archerWith(QStringLiteral("Compound"), QStringLiteral("43215"));
    // Item 2 is the arrow step. The lambda holds `archer` by reference, so changing activeArrowId
    // below affects the later calls.
    const auto hint = [&](const QList<ArrowProfile> &arrows) { return SetupStatus::from(arrows, {}, archer).items()[2].hint; };
    EXPECT_FALSE(hint({}));
    EXPECT_TRUE(hint({arrow(1, std::nullopt)}));
    EXPECT_TRUE(hint({arrow(1, QStringLiteral("spiral"))})) << "only straight, offset and helical count";
    EXPECT_FALSE(hint({arrow(1)}));
    // The active arrow decides: arrow 1 has its vanes set, but arrow 2 is active and has none, so
    // the hint appears. With arrow 1 active it goes away, although arrow 2 is still incomplete.
    archer.activeArrowId = 2;
    EXPECT_TRUE(hint({arrow(1), arrow(2, std::nullopt)}));
    archer.activeArrowId = 1;
    EXPECT_FALSE(hint({arrow(1), arrow(2, std::nullopt)}));
}

TEST(HearthSetupStatus, ActionLabels)
{
    EXPECT_EQ(SetupChecklist::actionLabel(SetupAction::profile, 0, 0), QStringLiteral("Finish my profile"));
    EXPECT_EQ(SetupChecklist::actionLabel(SetupAction::addBow, 0, 0), QStringLiteral("Add my bow"));
    EXPECT_EQ(SetupChecklist::actionLabel(SetupAction::addArrow, 1, 0), QStringLiteral("Add my arrows"));
    // The two counts matter for this action: with one bow and one arrow there is nothing to pick
    // between, while a second bow turns the label into Choose.
    EXPECT_EQ(SetupChecklist::actionLabel(SetupAction::selectGear, 1, 1), QStringLiteral("Use these"));
    EXPECT_EQ(SetupChecklist::actionLabel(SetupAction::selectGear, 2, 1), QStringLiteral("Choose"));
}

// Puts a checklist or card into a real window over a HomeWorld, starting in the light theme, so
// that the tests can press its buttons and read what is shown.
class HearthChecklist : public ::testing::Test
{
protected:
    HearthChecklist() : theme(false)
    {
        host.resize(640, 720);
        layout = new QVBoxLayout(&host);
    }

    // The layout makes the widget a child of `host`, which then owns it; tests must not delete it.
    // A second call places its widget below the first.
    template<class W>
    W *show(W *widget)
    {
        layout->addWidget(widget);
        layout->addStretch(1);
        host.show();
        QApplication::processEvents();
        return widget;
    }
    QPushButton *actionButton() { return visibleChild<QPushButton>(&host, QStringLiteral("setupAction")); }
    // An empty string means that no title is visible, which keeps a failed comparison from
    // dereferencing null.
    QString titleText()
    {
        QLabel *title = visibleChild<QLabel>(&host, QStringLiteral("gettingStartedTitle"));
        return title ? title->text() : QString();
    }
    // One pass can queue more work, such as a rebuild after a repository change, so several passes
    // are made before the test looks at the widgets.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // `host` comes after `world` so that it is destroyed first: its widgets use the registry and
    // must not outlive it.
    ScopedAppTheme theme;
    HomeWorld world;
    QWidget host;
    QVBoxLayout *layout;
};

TEST_F(HearthChecklist, NoArcherShowsNothing)
{
    auto *checklist = show(new SetupChecklist(world.registry, std::nullopt));
    EXPECT_FALSE(checklist->isVisible());
    auto *card = show(new GettingStartedCard(world.registry, std::nullopt));
    EXPECT_FALSE(card->isVisible());
}

// The arrow is added without vanes, so the card shows the vane hint beside the main action.
// Profile, bow and arrow are done, which gives 3 of 4.
TEST_F(HearthChecklist, UseTheseSelectsTheOnlyBowAndArrow)
{
    world.addArcher();
    const BowProfile b = world.addBow(QStringLiteral("Indoor bow"));
    const ArrowProfile a = world.addArrow(QStringLiteral("Practice arrows"));
    int chosen = 0;
    show(new GettingStartedCard(world.registry, SetupChecklist::ChooseGear([&chosen] { ++chosen; })));
    EXPECT_EQ(titleText(), QStringLiteral("Get set up (3 of 4)"));
    ASSERT_NE(actionButton(), nullptr);
    EXPECT_EQ(actionButton()->text(), QStringLiteral("Use these"));
    ASSERT_NE(visibleChild<QPushButton>(&host, QStringLiteral("setVaneDetails")), nullptr);
    saveHomeShot(&host, QStringLiteral("hearth_checklist_hint_light"));
    theme.apply(true);
    settle();
    saveHomeShot(&host, QStringLiteral("hearth_checklist_hint_dark"));
    // Back to light before the click, so the rest runs in the theme the fixture started with.
    theme.apply(false);

    actionButton()->click();
    settle();
    EXPECT_EQ(world.archers().active()->activeBowId, b.id);
    EXPECT_EQ(world.archers().active()->activeArrowId, a.id);
    // With a single bow and arrow the button saves the selection itself; the callback for choosing
    // gear must not run.
    EXPECT_EQ(chosen, 0);
    QLabel *bar = host.findChild<QLabel *>(QStringLiteral("messageBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Now using Indoor bow and Practice arrows. Change them any time under "
                                          "Profile > Gear."));
    // Complete, with no tuning-path provider: nothing at all.
    EXPECT_FALSE(host.findChild<GettingStartedCard *>()->isVisible());
}

// Two bows leave a real choice, so the button calls the given callback and selects nothing on its
// own. The arrow has its vanes set, so no hint button may appear.
TEST_F(HearthChecklist, ChooseRunsTheGearAction)
{
    world.addArcher();
    world.addBow(QStringLiteral("One"));
    world.addBow(QStringLiteral("Two"));
    world.addArrow(QStringLiteral("Arrows"), QStringLiteral("helical"));
    int chosen = 0;
    show(new GettingStartedCard(world.registry, SetupChecklist::ChooseGear([&chosen] { ++chosen; })));
    ASSERT_NE(actionButton(), nullptr);
    EXPECT_EQ(actionButton()->text(), QStringLiteral("Choose"));
    EXPECT_EQ(visibleChild<QPushButton>(&host, QStringLiteral("setVaneDetails")), nullptr);
    actionButton()->click();
    settle();
    EXPECT_EQ(chosen, 1);
}

TEST_F(HearthChecklist, SetVaneDetailsOpensTheActiveArrow)
{
    world.addArcher();
    world.addArrow(QStringLiteral("First"));
    const ArrowProfile second = world.addArrow(QStringLiteral("Second"));
    // The second arrow is made active so that opening the first one in the list would be noticed.
    world.selectGear(std::nullopt, second.id);
    show(new SetupChecklist(world.registry, std::nullopt));
    QString opened;
    // Set up before the click, because the sheet may run its own event loop and hold the click
    // until it closes. Rejecting the sheet ends that loop, and the name is read before that.
    OnModal onSheet([&opened](QWidget *sheet) {
        if (auto *form = sheet->findChild<ArrowForm *>())
            opened = qobject_cast<QLineEdit *>(form->nameField()->editor())->text();
        static_cast<QDialog *>(sheet)->reject();
    });
    visibleChild<QPushButton>(&host, QStringLiteral("setVaneDetails"))->click();
    ASSERT_TRUE(waitUntil([&] { return onSheet.done; }));
    settle();
    EXPECT_EQ(opened, QStringLiteral("Second"));
}

TEST_F(HearthChecklist, HideAndBringBack)
{
    world.addArcher();
    auto *card = show(new GettingStartedCard(world.registry, std::nullopt));
    ASSERT_TRUE(card->isVisible());
    visibleChild<QPushButton>(&host, QStringLiteral("hideGettingStarted"))->click();
    settle();
    EXPECT_FALSE(card->isVisible());
    // The choice is kept in the settings table, not in the card, so it also holds for cards
    // created later.
    EXPECT_EQ(world.db->getSetting(QStringLiteral("getting_started_hidden")), QStringLiteral("1"));
    QLabel *bar = host.findChild<QLabel *>(QStringLiteral("messageBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Hidden. You can bring the setup checklist back under Profile > About."));

    // A second card (as on a rebuilt page) reads the setting: hidden too.
    auto *again = new GettingStartedCard(world.registry, std::nullopt);
    // A layout shows a newly added child through a queued call, so the events must run before its
    // visibility says anything.
    layout->insertWidget(0, again);
    settle();
    EXPECT_FALSE(again->isVisible());

    // The counter is static and shared by the tests in this process, so the value is compared with
    // the one before and not with a fixed number.
    const int before = GettingStartedCard::restored().value();
    GettingStartedCard::bringBack(*world.db);
    settle();
    // The changed counter tells existing cards to read the setting again: both come back without
    // being created anew.
    EXPECT_EQ(GettingStartedCard::restored().value(), before + 1);
    EXPECT_EQ(world.db->getSetting(QStringLiteral("getting_started_hidden")), QStringLiteral("0"));
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(again->isVisible());
}

TEST_F(HearthChecklist, FailedHideKeepsTheCardWithoutAMessage)
{
    world.addArcher();
    auto *card = show(new GettingStartedCard(world.registry, std::nullopt));
    // Without the table the setting can't be written. The card must then stay, and the message
    // that it was hidden must not appear.
    world.db->db().execute(QStringLiteral("DROP TABLE settings"));
    visibleChild<QPushButton>(&host, QStringLiteral("hideGettingStarted"))->click();
    settle();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(host.findChild<QLabel *>(QStringLiteral("messageBar")), nullptr);
}

// With all four steps done, the card shows what the tuningPathCard builder returns, and it hides
// once the builder returns null.
TEST_F(HearthChecklist, CompleteSetupShowsTheTuningPathCardUntilItIsDone)
{
    world.addArcher();
    const BowProfile b = world.addBow(QStringLiteral("Indoor bow"));
    const ArrowProfile a = world.addArrow(QStringLiteral("Arrows"), QStringLiteral("offset"));
    world.selectGear(b.id, a.id);
    bool pathComplete = false;
    QPointer<QWidget> pushed;
    // Set before the card is created, since the card asks for it while building. It holds
    // `pathComplete` by reference, so the test can change the answer later.
    world.pages->tuningPathCard = [&](const BowProfile &forBow, std::function<void(QWidget *)> open) -> QWidget * {
        if (pathComplete)
            return nullptr;
        auto *button = new QPushButton(QStringLiteral("Tune ") + forBow.name);
        button->setObjectName(QStringLiteral("tuningPath"));
        QObject::connect(button, &QPushButton::clicked, button, [open, &pushed] {
            // The QPointer becomes null when the page is deleted, which is how the test sees that
            // `open` disposed of a page it had nowhere to show.
            pushed = new QWidget;
            open(pushed);
        });
        return button;
    };
    auto *card = show(new GettingStartedCard(world.registry, std::nullopt));
    QPushButton *path = visibleChild<QPushButton>(&host, QStringLiteral("tuningPath"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->text(), QStringLiteral("Tune Indoor bow"));
    path->click();
    EXPECT_TRUE(pushed.isNull()) << "no navigator here: the page is dropped";

    pathComplete = true;
    // Changing the flag notifies nobody. Reloading the tuning store makes the card build itself
    // again and ask the builder once more.
    world.stores.tuning->load();
    settle();
    EXPECT_FALSE(card->isVisible());
}

// Counts the sheets that open while it lives and dismisses each one on the turn after
// it shows, the way a user's Escape would.
class SheetDismisser : public QObject
{
public:
    // Installed on the application, the filter sees the events of every object in the main thread,
    // so sheets are found whatever their parent is.
    SheetDismisser() { qApp->installEventFilter(this); }
    ~SheetDismisser() override { qApp->removeEventFilter(this); }
    int opened = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *sheet = qobject_cast<AdaptiveSheet *>(watched)) {
                ++opened;
                // Rejecting is queued, because the sheet is still in the middle of being shown
                // here. If the sheet is deleted first, Qt drops the call.
                QMetaObject::invokeMethod(sheet, &QDialog::reject, Qt::QueuedConnection);
            }
        // The event is only watched; returning true would keep the sheet from receiving it.
        return false;
    }
};

// Adds a check shared by the steps that open a sheet: repeated presses must not stack sheets, yet
// the button must work again afterwards.
class WholeSetupChecklist : public HearthChecklist
{
protected:
    // Presses the step's button twice in one turn (a double click, a click and a key):
    // one sheet opens. Pressed again once that sheet has closed, it opens again.
    void expectOneSheetPerPress(const QString &buttonName)
    {
        show(new SetupChecklist(world.registry, std::nullopt));
        QPushButton *button = visibleChild<QPushButton>(&host, buttonName);
        ASSERT_NE(button, nullptr);
        SheetDismisser sheets;
        button->click();
        // The test runs no events between the two clicks, so a guard that is only set once the
        // sheet appears would come too late.
        button->click();
        // Waits until a sheet has opened and no modal window is left; settle() then gives a
        // wrongly queued second sheet time to show up in the count.
        ASSERT_TRUE(waitUntil([&] { return sheets.opened > 0 && !QApplication::activeModalWidget(); }));
        settle();
        EXPECT_EQ(sheets.opened, 1);

        // Looked up again, because the checklist may have rebuilt its buttons after the sheet
        // closed and the old pointer could be dangling.
        button = visibleChild<QPushButton>(&host, buttonName);
        ASSERT_NE(button, nullptr);
        button->click();
        // Accepts two or more so that an extra sheet ends the wait as well and is then reported by
        // the exact comparison below.
        ASSERT_TRUE(waitUntil([&] { return sheets.opened >= 2 && !QApplication::activeModalWidget(); }));
        settle();
        EXPECT_EQ(sheets.opened, 2);
    }
};

TEST_F(WholeSetupChecklist, FinishMyProfileOpensOneSheet)
{
    // The empty location leaves the profile step open, which makes it the next step and gives its
    // action to the button.
    world.addArcher(QStringLiteral("Robin"), QString());
    // A failed ASSERT in the helper only leaves the helper; this macro makes the test stop too.
    ASSERT_NO_FATAL_FAILURE(expectOneSheetPerPress(QStringLiteral("setupAction")));
}

TEST_F(WholeSetupChecklist, SetVaneDetailsOpensOneSheet)
{
    world.addArcher();
    // An arrow without vanes is what makes the setVaneDetails button appear.
    world.addArrow(QStringLiteral("No vanes"));
    ASSERT_NO_FATAL_FAILURE(expectOneSheetPerPress(QStringLiteral("setVaneDetails")));
}

} // namespace

// Parts a new user met half built: the bow page's accessory rows, and "Open Gear"
// on the tools' gear cards in the running program.

#include "app/app_shell.h"
#include "features/profiles/ui/bow/bow_detail_screen.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/kit/equipment_icons.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/navigation_stack.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QToolButton>

namespace {

// Finds a button by its exact tooltip, which works for buttons that show nothing but an icon.
// Hidden ones are skipped, the first match wins, and null means none shows.
QToolButton *toolButton(QWidget *root, const QString &tip)
{
    for (QToolButton *b : root->findChildren<QToolButton *>())
        if (b->toolTip() == tip && b->isVisible())
            return b;
    return nullptr;
}

// Closes the details sheet the next action opens; counts it.
void closeNextSheet(int &opened)
{
    // The timer fires only once events are processed, so this is called before the click that
    // opens the sheet. The counter is captured by reference and must outlive the timer.
    QTimer::singleShot(0, [&opened] {
        QWidget *modal = nullptr;
        waitUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
        // Another kind of modal is neither counted nor closed, so the caller's wait for the count
        // fails.
        if (modal && modal->findChild<GearDetailsView *>()) {
            ++opened;
            modal->close();
        }
    });
}

} // namespace

TEST(FirstContactBowPage, AccessoryRowsLeadWithTheirCategoryIconAndOpenTheirDetails)
{
    ProfileServices services;
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.style = QStringLiteral("Recurve (Olympic)");
    // The saved copy carries the id that the sight below refers to; the same holds for the bow.
    archer = services.archers().save(archer);
    BowProfile bow;
    bow.name = QStringLiteral("Hunter");
    bow = services.profiles().saveBow(bow);
    GearItem sight;
    sight.archerId = *archer.id;
    sight.bowId = bow.id;
    sight.category = QStringLiteral("Sight");
    sight.brand = QStringLiteral("Axcel");
    sight.weightOz = 6;
    services.archers().saveGear(sight);

    BowDetailScreen page(services.registry, *bow.id);
    page.resize(520, 1400);
    page.show();
    QApplication::processEvents();
    auto *leading = page.body()->findChild<TappableLeadingIcon *>();
    ASSERT_NE(leading, nullptr);
    EXPECT_EQ(leading->width(), 40);
    auto *icon = leading->findChild<GearCategoryIcon *>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 24);

    QToolButton *remove = toolButton(page.body(), QStringLiteral("Delete"));
    ASSERT_NE(remove, nullptr);
    // Either no text at all or a style that hides it counts as icon only.
    EXPECT_TRUE(remove->text().isEmpty() || remove->toolButtonStyle() == Qt::ToolButtonIconOnly);
    EXPECT_FALSE(remove->icon().isNull());

    int opened = 0;
    // The details open over the window without waiting; the closer finds them there.
    closeNextSheet(opened);
    clickCentre(toolButton(page.body(), QStringLiteral("Details")));
    // The count rises just before the sheet closes, so the wait also asks that no modal is left.
    // Otherwise the second closer could meet the first sheet and count it again.
    EXPECT_TRUE(waitUntil([&] { return opened == 1 && !QApplication::activeModalWidget(); }));
    closeNextSheet(opened);
    // The leading icon must open the same details as the button; the counter runs on, so this
    // sheet makes it 2.
    clickCentre(leading);
    EXPECT_TRUE(waitUntil([&] { return opened == 2 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(services.archers().gear().size(), 1) << "details delete nothing";
}

TEST(FirstContactGear, OpenGearOnTheSightTapesCardOpensTheGearList)
{
    RunningProgram::Setup setup;
    // The guest archer comes without gear, which is what makes the card show.
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    AppShell *shell = program.shell();
    ASSERT_NE(shell, nullptr);
    shell->select(AppShell::Tools);
    QApplication::processEvents();
    OpenGearButton *open = nullptr;
    for (OpenGearButton *b : shell->currentStack()->findChildren<OpenGearButton *>())
        if (b->isVisible())
            open = b;
    ASSERT_NE(open, nullptr) << "no bow or arrow yet: the sight tape shows its gear card";
    QWidget *before = nullptr;
    // Remembers which tape screen shows before the click, for the comparison after it.
    for (SightTapeScreen *s : shell->currentStack()->findChildren<SightTapeScreen *>())
        if (s->isVisible())
            before = s;
    open->click();
    QApplication::processEvents();
    bool tapeStillShown = false;
    // The screens are searched afresh and the old pointer is only compared, never followed,
    // because the click may have deleted that screen. A screen that still exists but is hidden
    // counts as replaced.
    for (SightTapeScreen *s : shell->currentStack()->findChildren<SightTapeScreen *>())
        tapeStillShown |= s == before && s->isVisible();
    EXPECT_FALSE(tapeStillShown) << "the gear list took the tape's place";
}

// The arrow form in its sheet waits while the arrow builder is up: the sheet steps
// aside, and its caller does not go on until the form closes. So nothing may take the
// user away from the builder to a place where the form waits out of sight, with nothing
// on screen that brings it back or closes it (and a loop under everything that no
// Escape reaches).

#include "app/app_shell.h"
#include "data/models/shoot_round.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/home/ui/active_gear_dialog.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/navigation_stack.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace finish_builder_detour {

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

template<class T>
T *named(const QWidget *root, const QString &text)
{
    for (T *button : root->findChildren<T *>())
        if (button->isVisible() && (button->text() == text || button->accessibleName() == text))
            return button;
    return nullptr;
}

// Whatever the steps left open is closed, so that the form's wait ends in any case.
struct CloseAll
{
    AppShell *shell;
    QPointer<AdaptiveSheet> sheet;
    ~CloseAll()
    {
        if (NavigationStack *root = NavigationStack::outermostOf(shell))
            root->popToRoot();
        for (int i = 0; i < AppShell::sectionCount; ++i)
            shell->stack(i)->popToRoot();
        settle();
        if (sheet)
            sheet->reject();
    }
};

// The program with Robin and his gear, on Home.
class FinishArrowBuilderDetour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seedWalkGear(program.registry());
        shell = program.shell();
        ASSERT_NE(shell, nullptr);
        shell->select(AppShell::Home, true);
        ASSERT_TRUE(program.settle());
    }

    RunningProgram program{RunningProgram::Setup{.seed = seedGuestArcher}};
    AppShell *shell = nullptr;
};

// Opened from a page of a section, the builder covers the sections as the sheet did:
// Ctrl+3 does not leave it, and its Back brings the form back, which then closes.
TEST_F(FinishArrowBuilderDetour, ASectionSwitchCannotLeaveTheFormWaitingOutOfSight)
{
    const QList<ArrowProfile> arrows = program.registry().get<ProfileRepository>().arrows();
    ASSERT_FALSE(arrows.isEmpty());
    QWidget *home = shell->currentStack()->top();

    bool stepsRan = false;
    // The steps run inside the form's wait, as a user's input would.
    QTimer::singleShot(0, shell, [&] {
        stepsRan = true;
        CloseAll closing{shell, qobject_cast<AdaptiveSheet *>(QApplication::activeModalWidget())};
        ASSERT_TRUE(closing.sheet && closing.sheet->isVisible());
        QApplication::setActiveWindow(closing.sheet);
        settle();
        QPushButton *open = named<QPushButton>(closing.sheet, QStringLiteral("Open in arrow builder"));
        ASSERT_NE(open, nullptr);
        open->click();
        settle();
        ArrowBuildScreen *builder = shown<ArrowBuildScreen>(&program.window());
        ASSERT_NE(builder, nullptr);
        ASSERT_FALSE(closing.sheet->isVisible());

        pressKey(builder, Qt::Key_3, Qt::ControlModifier);
        settle();
        EXPECT_TRUE(builder->isVisible()) << "Ctrl+3 took the window to another section: the form waits out of sight";
        EXPECT_EQ(shell->currentStack(), shell->stack(AppShell::Home));

        QToolButton *back = named<QToolButton>(builder, QStringLiteral("Back"));
        ASSERT_NE(back, nullptr);
        back->click();
        settle();
        ASSERT_TRUE(closing.sheet);
        EXPECT_TRUE(closing.sheet->isVisible());
        QPushButton *cancel = named<QPushButton>(closing.sheet, QStringLiteral("Cancel"));
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    // Returns once the form has closed.
    showArrowForm(home, program.registry(), arrows.first());
    settle();
    EXPECT_TRUE(stepsRan);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A form opened over a dialog (the active gear's "Add a new arrow...") offers no
// builder: its page would open in the window behind that dialog, out of reach.
TEST_F(FinishArrowBuilderDetour, AFormOverADialogOffersNoBuilderBehindIt)
{
    const std::optional<ArcherProfile> archer = program.registry().get<ArcherRepository>().active();
    ASSERT_TRUE(archer);
    QWidget *home = shell->currentStack()->top();
    const QPointer<QDialog> gear = pickActiveGear(home, program.registry(), *archer);
    ASSERT_TRUE(gear && gear->isVisible());

    bool stepsRan = false;
    QTimer::singleShot(0, shell, [&] {
        stepsRan = true;
        CloseAll closing{shell, qobject_cast<AdaptiveSheet *>(QApplication::activeModalWidget())};
        ASSERT_TRUE(closing.sheet && closing.sheet->isVisible());
        settle();
        EXPECT_EQ(named<QPushButton>(closing.sheet, QStringLiteral("Open in arrow builder")), nullptr);
        auto *form = closing.sheet->findChild<ArrowForm *>();
        ASSERT_NE(form, nullptr);
        form->_openBuilder();
        settle();
        for (const ArrowBuildScreen *builder : program.window().findChildren<ArrowBuildScreen *>())
            EXPECT_FALSE(builder->isVisible()) << "the builder opened behind the dialog";
        EXPECT_TRUE(closing.sheet->isVisible());
    });
    showArrowForm(gear, program.registry(), std::nullopt);
    settle();
    EXPECT_TRUE(stepsRan);
    ASSERT_TRUE(gear);
    gear->reject();
    settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace finish_builder_detour

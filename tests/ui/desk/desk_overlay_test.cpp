// Keys while an achievement covers the running program: Escape closes the overlay
// first and leaves the page behind it where it was.
#include "app/app_shell.h"
#include "celebration/celebration_service.h"
#include "celebration/ui/celebration_overlay.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include "ui/desk/desk_key_support.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

// Sends two Escapes to the running program and checks what each one closes, once per theme. The
// Score tab gets a second page on its stack, then the celebration service is asked for an
// achievement directly, without a round being scored. The first Escape must end the overlay and
// leave the stack alone; the second must pop the page.
CelebrationOverlay *shownOverlay(QWidget *window)
{
    // An overlay that has finished but is still visible does not count as shown.
    for (CelebrationOverlay *overlay : window->findChildren<CelebrationOverlay *>())
        if (overlay->isVisible() && !overlay->finished())
            return overlay;
    return nullptr;
}

class DeskOverlay : public ::testing::TestWithParam<bool>
{
};

TEST_P(DeskOverlay, EscapeClosesTheAchievementBeforeThePageBehind)
{
    const bool dark = GetParam();
    ScopedAppTheme theme(dark);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    AppShell *shell = program.shell();
    ASSERT_NE(shell, nullptr);
    shell->select(AppShell::Score);
    NavigationStack *stack = shell->currentStack();
    stack->push(PageBuilders::of(program.registry()).makeStandings());
    // The pushed page on top of the root makes a depth of 2, which gives an Escape something to
    // pop.
    ASSERT_TRUE(waitUntil([&] { return stack->depth() == 2; }));
    QWidget *page = stack->top();
    page->setFocus();

    program.registry().get<CelebrationService>().celebrate(
        {QStringLiteral("First round"), QStringLiteral("Finish your first scored round."),
         QStringLiteral("Achievement unlocked!"), QStringLiteral("emoji_events_outlined")});
    // The key has to wait for the overlay, or the first Escape would reach the page instead.
    ASSERT_TRUE(waitUntil([&] { return shownOverlay(&window) != nullptr; }));
    window.grab().save(testArtifactDir() + QStringLiteral("/desk_overlay_first_round_%1.png")
                                               .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));

    typeKey(&window, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(shownOverlay(&window), nullptr) << "Escape closes the overlay";
    EXPECT_EQ(stack->depth(), 2);
    // Depth alone would also pass if another page had taken this one's place, so the pointer is
    // compared too.
    EXPECT_EQ(stack->top(), page) << "the page behind stays";

    // The next Escape goes back, as it does without an overlay.
    typeKey(&window, Qt::Key_Escape);
    QApplication::processEvents();
    // Waits for the depth to drop, as the pop need not be over when the key returns.
    EXPECT_TRUE(waitUntil([&] { return stack->depth() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(DeskThemes, DeskOverlay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace

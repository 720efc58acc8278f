// A choice list settles in one layout pass at every window size: its titles are as
// high as their width asks and nothing else, so the list's scroll bar, decided from
// them, never takes back what it decided. The Target list of Printable targets,
// which fell into a resize loop one wrapped line below the sheet's cap, opens at
// every window height from the smallest up.

#include "app/app_shell.h"
#include "app/main_window.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tools/ui/hub/tools_screen.h"
#include "ui/first_contact/choice_list_checks.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/form_controls.h"
#include "widgets/navigation_stack.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QScrollArea>

namespace {

// A title's height at a width is the same whatever width it was laid out at before.
TEST(SoundCappedText, HeightForAWidthDependsOnThatWidthAlone)
{
    const QString title = QStringLiteral(
        "WA 1440 (90 m) Gents recurve -- 122 cm ten-zone face, outer ring to inner ten, printed at true scale");
    CappedText text(title);
    text.setMaxLines(2);
    const QList<int> widths = {514, 528, 300, 900, 420, 120};
    QMap<int, int> fresh;
    QSize least;
    for (const int width : widths) {
        CappedText alone(title);
        alone.setMaxLines(2);
        alone.resize(width, 200);
        alone.show();
        fresh[width] = alone.heightForWidth(width);
        least = alone.minimumSizeHint();
    }
    text.show();
    for (const int laidOutAt : widths) {
        text.resize(laidOutAt, 200);
        ASSERT_EQ(text.width(), laidOutAt);
        for (const int asked : widths)
            EXPECT_EQ(text.heightForWidth(asked), fresh[asked])
                << "laid out " << laidOutAt << " wide, asked about " << asked;
        // What it shows is never more than its two lines.
        EXPECT_LE(text.text().count(QLatin1Char('\n')), 1) << laidOutAt;
        EXPECT_EQ(text.minimumSizeHint(), least) << laidOutAt;
    }
}

class SoundOptionList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = std::make_unique<RunningProgram>(RunningProgram::Setup{.seed = seedGuestArcher});
        program->window().resize(1280, 800);
        ASSERT_TRUE(program->settle());
        AppShell *shell = program->shell();
        shell->select(AppShell::Tools, true);
        ToolsList *tools = shown<ToolsList>(&program->window());
        ASSERT_NE(tools, nullptr);
        ASSERT_NE(tools->tile(QStringLiteral("Printable targets")), nullptr);
        tools->tile(QStringLiteral("Printable targets"))->tap();
        ASSERT_TRUE(program->settle());
        page = shell->currentStack()->top();
    }

    void TearDown() override { program.reset(); }

    std::unique_ptr<RunningProgram> program;
    QPointer<QWidget> page;
};

TEST_F(SoundOptionList, TheTargetListOpensAndRestsAtEveryWindowSize)
{
    ScopedAppTheme theme(false);
    MainWindow &window = program->window();
    int opened = 0;
    for (const int width : {1200, 1400, 1600}) {
        for (int height = MainWindow::minimumWindowSize.height(); height <= 1000; height += 10) {
            const QSize size(width, height);
            window.resize(size);
            ASSERT_TRUE(waitUntil([&] { return window.size() == size; }));
            ASSERT_TRUE(program->settle());
            ASSERT_TRUE(page);
            OptionPickerFieldBase *target = pickerNamed(page, QStringLiteral("Target"));
            ASSERT_NE(target, nullptr);
            const ScrollBarFlips flips;
            QPointer<QDialog> sheet = openChoiceSheet(target);
            ASSERT_TRUE(sheet) << width << "x" << height;
            ASSERT_TRUE(program->settle()) << width << "x" << height;
            ++opened;
            // The list's scroll bar changed its mind once at most (it may show while the
            // sheet opens small and go once the sheet has its height), and stays as it is.
            EXPECT_LE(flips.count(), 2) << width << "x" << height;
            const QStringList problems = unsettledChoiceLists(sheet);
            EXPECT_TRUE(problems.isEmpty()) << width << "x" << height << ":\n  "
                                            << problems.join(QStringLiteral("\n  ")).toStdString();
            if (size == QSize(1600, 1000) || size == QSize(1400, 950))
                sheet->grab().save(testArtifactDir()
                                   + QStringLiteral("/sound_option_list_target_%1x%2_light.png").arg(width).arg(height));
            sheet->reject();
            ASSERT_TRUE(waitForSheetGone(sheet));
        }
    }
    EXPECT_EQ(opened, 3 * ((1000 - MainWindow::minimumWindowSize.height()) / 10 + 1));

    // The list as it shows at the two sizes that looped, in dark too.
    ScopedAppTheme dark(true);
    for (const QSize size : {QSize(1600, 1000), QSize(1400, 950)}) {
        window.resize(size);
        ASSERT_TRUE(program->settle());
        QPointer<QDialog> sheet = openChoiceSheet(pickerNamed(page, QStringLiteral("Target")));
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(program->settle());
        sheet->grab().save(testArtifactDir()
                           + QStringLiteral("/sound_option_list_target_%1x%2_dark.png").arg(size.width()).arg(size.height()));
        sheet->reject();
        ASSERT_TRUE(waitForSheetGone(sheet));
    }
}

} // namespace

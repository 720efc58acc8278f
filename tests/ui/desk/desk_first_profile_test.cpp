// The first page a new user fills in, at the desktop sizes and in both themes: every
// text fits, "More about you" opened included.
#include "app/main_window.h"
#include "data/app_database.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "widgets/expandable_section.h"

#include "ui/desk/desk_checks.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QScrollArea>

namespace {

// Runs one parameterised test over four pairings of theme and window size. Each run starts the
// program on a seeded database, waits for a visible ArcherForm and collects the lines from
// pageProblems twice: as the page opens, and after the ExpandableSection has been opened and
// scrolled through. The list is asserted only at the end, so one failure reports both states, and
// the pictures are already written by then.
struct DeskLookAt
{
    bool dark;
    QSize window;
};

class DeskFirstProfile : public ::testing::TestWithParam<DeskLookAt>
{
};

TEST_P(DeskFirstProfile, EveryTextFitsWithMoreAboutYouOpen)
{
    const DeskLookAt look = GetParam();
    ScopedAppTheme theme(look.dark);
    RunningProgram::Setup setup;
    setup.seed = [](AppDatabase &database) { database.setSetting(QStringLiteral("guest_mode"), QStringLiteral("1")); };
    RunningProgram program(setup);
    program.window().resize(look.window);
    QApplication::processEvents();
    ArcherForm *form = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The loop does not stop at a match, so with several visible forms the last one found is
        // kept; with none, `form` stays null and the wait goes on.
        for (ArcherForm *f : program.window().findChildren<ArcherForm *>())
            if (f->isVisible())
                form = f;
        return form != nullptr;
    }));
    // A dark 900 by 700 run writes desk_first_profile_900x700_dark.png and
    // desk_first_profile_900x700_more_dark.png, so no run overwrites another's pictures.
    const QString name = QStringLiteral("desk_first_profile_%1x%2").arg(look.window.width()).arg(look.window.height());
    const QString themeName = look.dark ? QStringLiteral("dark") : QStringLiteral("light");
    QStringList problems = DeskChecks::pageProblems(&program.window());
    program.window().grab().save(testArtifactDir() + QStringLiteral("/%1_%2.png").arg(name, themeName));

    auto *more = form->findChild<ExpandableSection *>();
    ASSERT_NE(more, nullptr);
    more->setExpanded(true);
    QApplication::processEvents();
    // Seen part by part, as the user scrolls down the page.
    QScrollArea *scroller = nullptr;
    // Climbs from the section through its parents to the nearest scroll area, and ends with null
    // if there is none.
    for (QWidget *w = more; w && !scroller; w = w->parentWidget())
        scroller = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(scroller, nullptr);
    for (QWidget *child : more->body()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        scroller->ensureWidgetVisible(child);
        QApplication::processEvents();
    }
    problems += DeskChecks::pageProblems(&program.window());
    program.window().grab().save(testArtifactDir() + QStringLiteral("/%1_more_%2.png").arg(name, themeName));
    // A control shown in both passes can give the same line twice.
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(DeskLooks, DeskFirstProfile,
                         ::testing::Values(DeskLookAt{false, QSize(1280, 800)}, DeskLookAt{true, QSize(1280, 800)},
                                           DeskLookAt{false, QSize(900, 700)}, DeskLookAt{true, QSize(900, 700)}),
                         [](const ::testing::TestParamInfo<DeskLookAt> &info) {
                             // A new size needs its own branch here: any width but 900 is named
                             // 1280x800, and GoogleTest needs unique names.
                             return std::string(info.param.dark ? "Dark" : "Light")
                                    + (info.param.window.width() == 900 ? "900x700" : "1280x800");
                         });

} // namespace

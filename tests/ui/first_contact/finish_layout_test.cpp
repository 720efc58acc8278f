// The places that were cut or covered, at the smallest window and at 1200 and 1280
// px wide, in light and dark: choice lists show their rows whole, the floating
// "+ New round" covers no control, the sight tape preview keeps a useful size, a
// message leaves list rows free, and a very long name leaves every page inside the
// window. Screenshots of each go to test-artifacts.

#include "app/app_shell.h"
#include "app/main_window.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tools/ui/hub/tools_screen.h"
#include "ui/desk/desk_checks.h"
#include "ui/first_contact/layout_checks.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/expandable_section.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/option_picker.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace finish_layout {

// Starts a whole program on seeded data, brings up a page and reads where its widgets really lie,
// instead of comparing pictures. Each test fixes the theme, starts the program once and then goes
// through the window sizes: resize, open the page, settle, check, save a picture. The helpers
// return what they find as lines of text, so an empty list passes and a failure names the widgets
// at fault. One program serves all sizes of a test, so what one size opens has to be closed or
// left again before the next. Geometry counts only after settle(), which has to follow whatever
// changes the widgets.
struct WindowSize
{
    const char *name;
    QSize size;
};

// The first entry is the program's own minimum, so it follows a change of that constant. The sight
// tape test recognises the smallest window by comparing with the same constant, not by the name.
const WindowSize windowSizes[] = {{"smallest", MainWindow::minimumWindowSize},
                                  {"1200x800", QSize(1200, 800)},
                                  {"1280x800", QSize(1280, 800)}};

// Handling one event can post others (a resize asks for a layout, a layout moves children), so one
// round is not enough. Deferred deletions are sent by name because processEvents() alone may leave
// them pending, and a page on its way out would still be found by findChildren().
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The window at `size`, laid out.
void resizeTo(MainWindow &window, QSize size)
{
    // The wait for the new size comes before settle(), so that the event rounds lay the pages out
    // for that size and not for the one before.
    window.resize(size);
    waitUntil([&] { return window.size() == size; });
    settle();
}

// For the place "score_top" at 1200x800 in dark, the base name is
// "finish_layout_score_top_1200x800_dark". All three parts go into one arg() call, so a percent
// sign in one part is not taken for the place of the next.
QString shotName(const QString &what, const WindowSize &size, bool dark, QWidget *window)
{
    return testArtifactDir() + QLatin1Char('/')
           + screenshotName(QStringLiteral("finish_layout_%1_%2_%3")
                                .arg(what, QString::fromLatin1(size.name), dark ? QStringLiteral("dark")
                                                                                 : QStringLiteral("light")),
                            window);
}

// The shown part of `widget` in `window` coordinates.
QRect shownRect(const QWidget *widget, const QWidget *window)
{
    // visibleRegion() is in the widget's own coordinates and already clipped by its parents, so a
    // row scrolled half out of its list counts with its shown half only. `window` has to be an
    // ancestor of the widget, or the widget itself, for mapTo().
    return widget->visibleRegion().boundingRect().translated(widget->mapTo(window, QPoint(0, 0)));
}

// Every shown text of `sheet` that reaches past the sheet's right edge (or past the
// viewport of the list it sits in), besides the text checks of the page walks.
QStringList sheetFaults(QDialog *sheet)
{
    QStringList faults = DeskChecks::clippedTexts(sheet) + DeskChecks::sheetScrollBars(sheet);
    for (QLabel *label : sheet->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QRect at(label->mapTo(sheet, QPoint(0, 0)), label->size());
        // right() is the last column inside the label, so some rounding is let through: in a sheet
        // 400 px wide the last column is 399, a label ending at 401 passes and one ending at 402
        // is reported.
        if (at.right() > sheet->width() + 1)
            faults << DeskChecks::describe(label) + QStringLiteral(" reaches %1 px, the sheet is %2 wide")
                                                       .arg(at.right())
                                                       .arg(sheet->width());
        // A label can lie within the sheet and still be cut by a narrower list around it. The
        // climb stops at the nearest scroll area, whose viewport does the cutting; scroll areas
        // further out are not looked at.
        for (QWidget *up = label->parentWidget(); up && up != sheet; up = up->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
                const QRect inView(label->mapTo(area->viewport(), QPoint(0, 0)), label->size());
                if (inView.right() > area->viewport()->width() + 1)
                    faults << DeskChecks::describe(label) + QStringLiteral(" runs past its list's edge");
                break;
            }
    }
    return faults;
}

// Opens every shown option picker of `page` in turn and checks its choice list.
int checkEveryPicker(QWidget *page, const QString &what, const WindowSize &size, bool dark, QWidget *window)
{
    // The count goes back to the caller, which asks for a minimum. Without it, a page whose
    // pickers are hidden, disabled or open no sheet would pass with nothing checked.
    int opened = 0;
    for (OptionPickerFieldBase *field : page->findChildren<OptionPickerFieldBase *>()) {
        if (!field->isVisible() || !field->isEnabled())
            continue;
        // Held by a QPointer because the sheet may be deleted once it is rejected, while
        // waitForSheetGone() still needs to ask about it.
        QPointer<QDialog> sheet = openChoiceSheet(field);
        if (!sheet)
            continue;
        settle();
        ++opened;
        const QStringList faults = sheetFaults(sheet);
        EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << " " << size.name << (dark ? " dark" : " light")
                                      << ", the list of " << field->displayedText().toStdString() << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
        sheet->grab().save(shotName(QStringLiteral("%1_picker%2").arg(what).arg(opened), size, dark, window));
        // The sheet has to be gone before the next field is tried, or two sheets would be up at
        // once and the one still closing could block the page under it.
        sheet->reject();
        waitForSheetGone(sheet);
    }
    return opened;
}

class FinishLayout : public ::testing::TestWithParam<bool>
{
};

// The Experience list of the archer form and the round list of Printable targets.
TEST_P(FinishLayout, ChoiceListsShowTheirRowsWhole)
{
    const bool dark = GetParam();
    // Made before the program, so that the program starts in this theme and is destroyed before
    // the theme object is.
    ScopedAppTheme theme(dark);
    RunningProgram program(RunningProgram::Setup{.seed = seedGuestArcher});
    AppShell *shell = program.shell();
    for (const WindowSize &size : windowSizes) {
        resizeTo(program.window(), size.size);
        shell->select(AppShell::Profile, true);
        // The form as its sheet shows it: in a scrolling page.
        auto *form = new ArcherForm(program.registry(), ArcherFormOptions{});
        auto *scrolling = new QScrollArea;
        // The form then takes the viewport's width, so its fields are laid out for the window size
        // under test. setWidget() also hands the form to the scroll area, which deletes it.
        scrolling->setWidgetResizable(true);
        scrolling->setWidget(form);
        shell->currentStack()->push(scrolling);
        settle();
        // Pickers in a folded section are not visible, and checkEveryPicker() passes over those.
        // Unfolding comes first so that they are checked and counted too.
        if (form->moreSection())
            form->moreSection()->setExpanded(true);
        settle();
        EXPECT_GE(checkEveryPicker(form, QStringLiteral("archer_form"), size, dark, &program.window()), 2);
        shell->currentStack()->pop();
        settle();

        shell->select(AppShell::Tools, true);
        settle();
        ToolsList *tools = shown<ToolsList>(&program.window());
        ASSERT_NE(tools, nullptr);
        ASSERT_NE(tools->tile(QStringLiteral("Printable targets")), nullptr);
        tools->tile(QStringLiteral("Printable targets"))->tap();
        settle();
        QWidget *page = shell->currentStack()->top();
        int opened = 0;
        // The texts of the segments are kept, not the buttons: a click may rebuild the page, and
        // the loop below looks the button up afresh for each kind.
        QStringList kinds;
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->isCheckable() && b->isVisible() && b->property("variant").toString() == QLatin1String("segment"))
                kinds << b->text();
        for (const QString &kind : kinds) {
            for (QPushButton *b : page->findChildren<QPushButton *>())
                if (b->isCheckable() && b->isVisible() && b->text() == kind)
                    b->click();
            settle();
            opened += checkEveryPicker(page, QStringLiteral("printable_") + QString(kind).toLower().replace(QLatin1Char(' '), QLatin1Char('_')),
                                       size, dark, &program.window());
        }
        // The count runs over all kinds, so a kind without a picker is fine as long as another has
        // one. It also fails when no segment was found, since nothing was opened then.
        EXPECT_GE(opened, 1);
        shell->select(AppShell::Tools, false);
        shell->select(AppShell::Tools, true);
        settle();
    }
}

// A program with three finished rounds in its history and one in progress.
std::unique_ptr<RunningProgram> withHistory()
{
    auto program = std::make_unique<RunningProgram>(RunningProgram::Setup{.seed = seedGuestArcher});
    ShootRepository &rounds = program->registry().get<ShootRepository>();
    for (int i = 0; i < 4; ++i) {
        NewRound round;
        round.shooters << NewShooter{QStringLiteral("Robin")};
        round.format = QStringLiteral("wa18");
        round.name = QStringLiteral("League night %1").arg(i + 1);
        const ShootRound made = rounds.createRound(round);
        // i runs from 0 to 3, so "League night 1" to "League night 3" are finished and "League
        // night 4" stays open.
        if (i < 3)
            rounds.finishRound(made.id);
    }
    settle();
    return program;
}

// The shown controls and list rows of `window` that `cover` lies over.
QStringList coveredBy(QWidget *cover, QWidget *window)
{
    const QRect over = shownRect(cover, window);
    QStringList covered;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // The cover, its own children and its ancestors overlap it by nature and say nothing.
        // Widgets of other windows have no place in this window's coordinates, and those scrolled
        // out of sight cannot be covered.
        if (w == cover || cover->isAncestorOf(w) || w->isAncestorOf(cover) || !w->isVisible() || w->window() != window
            || w->visibleRegion().isEmpty())
            continue;
        // Rows that are tapped without being buttons are known by a TapKeys child. Only direct
        // children count, or every page and list around such a row would pass for a control and be
        // reported as covered.
        const bool control = qobject_cast<QAbstractButton *>(w) || w->findChild<TapKeys *>(QString(), Qt::FindDirectChildrenOnly);
        // Touching is not covering: a row 60 px high from y 640 ends at 699 and does not intersect
        // a cover that starts at 700.
        if (control && shownRect(w, window).intersects(over))
            covered << DeskChecks::describe(w);
    }
    return covered;
}

// The floating "+ New round" covers no control of the Score list, at the top of the
// list and at its end.
TEST_P(FinishLayout, NewRoundCoversNoControl)
{
    const bool dark = GetParam();
    ScopedAppTheme theme(dark);
    std::unique_ptr<RunningProgram> program = withHistory();
    AppShell *shell = program->shell();
    for (const WindowSize &size : windowSizes) {
        resizeTo(program->window(), size.size);
        shell->select(AppShell::Score, true);
        settle();
        auto *newRound = program->window().findChild<QPushButton *>(QStringLiteral("newRound"));
        ASSERT_NE(newRound, nullptr);
        // Searched from the button's parent, so the lists that share the page with the button are
        // the ones scrolled.
        QList<QScrollArea *> areas;
        for (QScrollArea *area : newRound->parentWidget()->findChildren<QScrollArea *>())
            if (area->isVisible())
                areas << area;
        // Both ends matter: a list may start clear of the button and still have no room to scroll
        // its last row out from under it. The maximum is read after the resize, as it depends on
        // the window's height. Where a list fits whole, it is 0 and both turns look at the same
        // picture.
        for (const bool atEnd : {false, true}) {
            for (QScrollArea *area : areas)
                area->verticalScrollBar()->setValue(atEnd ? area->verticalScrollBar()->maximum() : 0);
            settle();
            const QStringList covered = coveredBy(newRound, &program->window());
            EXPECT_TRUE(covered.isEmpty()) << size.name << (dark ? " dark" : " light") << (atEnd ? " at the end" : " at the top")
                                           << ", under \"+ New round\":\n  "
                                           << covered.join(QStringLiteral("\n  ")).toStdString();
            program->window().grab().save(
                shotName(atEnd ? QStringLiteral("score_end") : QStringLiteral("score_top"), size, dark, &program->window()));
        }
    }
}

// A message shown over the Score list (the file an export saved) keeps clear of its
// controls and rows.
TEST_P(FinishLayout, AMessageLeavesListRowsFree)
{
    const bool dark = GetParam();
    ScopedAppTheme theme(dark);
    std::unique_ptr<RunningProgram> program = withHistory();
    AppShell *shell = program->shell();
    for (const WindowSize &size : windowSizes) {
        resizeTo(program->window(), size.size);
        shell->select(AppShell::Score, true);
        settle();
        showMessageBar(shell->currentStack()->top(), QStringLiteral("Saved quivora-rounds.csv"), 600000);
        settle();
        auto *bar = program->window().findChild<QLabel *>(QStringLiteral("messageBar"));
        ASSERT_NE(bar, nullptr);
        const QStringList covered = coveredBy(bar, &program->window());
        EXPECT_TRUE(covered.isEmpty()) << size.name << (dark ? " dark" : " light") << ", under the message:\n  "
                                       << covered.join(QStringLiteral("\n  ")).toStdString();
        program->window().grab().save(shotName(QStringLiteral("message_over_score"), size, dark, &program->window()));
        // The bar goes before the next size, or findChild() could return this old one in place of
        // the new message. settle() carries out the deleteLater().
        bar->hide();
        bar->deleteLater();
        settle();
    }
}

// The sight tape's preview keeps a readable size beside its form.
TEST_P(FinishLayout, TheSightTapePreviewKeepsItsSize)
{
    const bool dark = GetParam();
    ScopedAppTheme theme(dark);
    RunningProgram program(RunningProgram::Setup{.seed = seedGuestArcher});
    seedWalkGear(program.registry());
    AppShell *shell = program.shell();
    for (const WindowSize &size : windowSizes) {
        resizeTo(program.window(), size.size);
        shell->select(AppShell::Tools, false);
        shell->select(AppShell::Tools, true);
        settle();
        ToolsList *tools = shown<ToolsList>(&program.window());
        ASSERT_NE(tools, nullptr);
        tools->tile(QStringLiteral("Sight tape"))->tap();
        settle();
        QWidget *page = shell->currentStack()->top();
        program.window().grab().save(shotName(QStringLiteral("sight_tape"), size, dark, &program.window()));
        const QStringList faults = polish_layout::layoutFaults(page, true);
        EXPECT_TRUE(faults.isEmpty()) << size.name << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        for (QWidget *preview : page->findChildren<QWidget *>()) {
            auto *area = qobject_cast<QScrollArea *>(preview);
            // The preview column is told from other scroll areas by its horizontal scroll bar
            // being switched off. Any other visible area of the page set up that way is held to
            // the same limits.
            if (!area || !area->isVisible() || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                continue;
            // The preview column: at 1200 px and over, room for the tape and a readable note
            // beside the form (the smallest window keeps its width for the form).
            if (size.size != MainWindow::minimumWindowSize) {
                EXPECT_GE(area->viewport()->width(), 150) << size.name;
            }
            // Unlike the width, the height is asked for at the smallest window as well.
            EXPECT_GE(area->viewport()->height(), 120) << size.name;
            for (QWidget *content : area->widget()->findChildren<QWidget *>()) {
                if (content->isVisible()) {
                    EXPECT_GE(content->width(), 76) << size.name << " " << DeskChecks::describe(content).toStdString();
                }
            }
        }
    }
}

// One name of 1,224 letters without a space, for an arrow and a bow.
constexpr int longNameLength = 1224;

// Without a space there is nowhere to wrap between words, so a label that asks for the full width
// of its text would push its page wider than the window. The profiles are saved before the
// sections are walked, so each section is seen with them in store.
TEST_P(FinishLayout, AVeryLongNameLeavesEveryPageInsideTheWindow)
{
    const bool dark = GetParam();
    ScopedAppTheme theme(dark);
    RunningProgram program(RunningProgram::Setup{.seed = seedGuestArcher});
    ProfileRepository &profiles = program.registry().get<ProfileRepository>();
    const QString longName = QString(longNameLength, QLatin1Char('W'));
    ArrowProfile arrow;
    arrow.name = longName;
    profiles.saveArrow(arrow);
    BowProfile bow;
    // One letter longer than the arrow's name, 1,225 in all, and with another first letter, so the
    // two can be told apart in a failure.
    bow.name = QStringLiteral("B") + longName;
    bow.drawWeightLbs = 40;
    profiles.saveBow(bow);
    settle();
    AppShell *shell = program.shell();
    for (const WindowSize &size : windowSizes) {
        resizeTo(program.window(), size.size);
        for (int section = 0; section < AppShell::sectionCount; ++section) {
            shell->select(section, true);
            settle();
            // The loop below adds widgets that end past the window and are not yet named in these
            // faults. It measures the column just after the widget: in a window 1200 px wide a
            // widget that fills it gives 1200, 1201 still passes and 1202 is reported.
            QStringList faults = polish_layout::layoutFaults(&program.window(), true);
            // Past the window's right edge, whatever the parents.
            for (QWidget *w : program.window().findChildren<QWidget *>())
                if (w->isVisible() && w->window() == &program.window() && !w->visibleRegion().isEmpty()
                    && w->mapTo(&program.window(), QPoint(w->width(), 0)).x() > program.window().width() + 1
                    && !faults.filter(DeskChecks::describe(w)).size())
                    faults << DeskChecks::describe(w).left(120) + QStringLiteral(" past the window's edge");
            // A fault may quote the whole long name. The cut waits until here because the loop
            // above searches these texts for a widget's full description.
            for (QString &fault : faults)
                fault = fault.left(200);
            EXPECT_TRUE(faults.isEmpty()) << size.name << (dark ? " dark " : " light ")
                                          << AppShell::sectionLabel(section).toStdString() << ":\n  "
                                          << faults.join(QStringLiteral("\n  ")).toStdString();
            program.window().grab().save(shotName(QStringLiteral("long_name_") + AppShell::sectionLabel(section).toLower(),
                                                  size, dark, &program.window()));
        }
    }
}

// Bool() gives false and true, so each test runs as "light" and as "dark", and the names can be
// used to filter a run to one theme.
INSTANTIATE_TEST_SUITE_P(Finish, FinishLayout, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

} // namespace finish_layout

// The main window at its smallest size and at two common ones, in light and dark:
// every section keeps its widgets inside their parents, its texts whole where
// there is room for them, and scrolls only up and down.

#include "app/app_shell.h"
#include "app/main_window.h"
#include "ui/desk/desk_checks.h"
#include "ui/first_contact/layout_checks.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/form_controls.h"
#include "widgets/navigation_stack.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>

namespace polish_layout {

using DeskChecks::describe;

// Whether `widget` is the scrolled content of a scroll area (it may be larger than its viewport).
bool isScrolledContent(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    const auto *area = parent ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// Whether a label or button shows its text only in part: cut by its edges
// (`clipped`) or shortened with an ellipsis (`elided`).
struct TextFit
{
    bool clipped = false;
    bool elided = false;
};

TextFit textFit(const QWidget *widget)
{
    TextFit fit;
    if (const auto *capped = qobject_cast<const CappedText *>(widget)) {
        fit.elided = capped->text().contains(QChar(0x2026));
        return fit;
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text())
            || label->textFormat() == Qt::RichText)
            return fit;
        const QSize needed = label->fontMetrics().size(0, label->text());
        fit.clipped = label->contentsRect().width() + 1 < needed.width()
                      || label->contentsRect().height() + 1 < needed.height();
        fit.elided = label->text().contains(QChar(0x2026)) && label->accessibleName().size() > label->text().size();
        return fit;
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (button->text().isEmpty())
            return fit;
        const QSize needed = button->minimumSizeHint();
        fit.clipped = button->width() + 1 < needed.width();
    }
    return fit;
}

// What is wrong with the layout under `widget`, one line per fault, added to
// `faults`. Hidden and collapsed (zero-sized) parts are left out: nothing of them shows.
void collectLayoutFaults(QWidget *widget, bool elidingAllowed, QStringList &faults)
{
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow() || child->width() <= 0 || child->height() <= 0)
            continue;
        if (const auto *bar = qobject_cast<QScrollBar *>(child)) {
            if (bar->orientation() == Qt::Horizontal && bar->maximum() > bar->minimum())
                faults << QStringLiteral("horizontal scroll bar in %1").arg(describe(widget));
            continue;
        }
        if (!isScrolledContent(child) && !widget->rect().adjusted(-1, -1, 1, 1).contains(child->geometry()))
            faults << QStringLiteral("%1 at %2,%3 %4x%5 outside %6 (%7x%8)")
                          .arg(describe(child))
                          .arg(child->x())
                          .arg(child->y())
                          .arg(child->width())
                          .arg(child->height())
                          .arg(describe(widget))
                          .arg(widget->width())
                          .arg(widget->height());
        const TextFit fit = textFit(child);
        if (fit.clipped)
            faults << QStringLiteral("%1 cut at %2x%3 px").arg(describe(child)).arg(child->width()).arg(child->height());
        else if (fit.elided && !elidingAllowed)
            faults << QStringLiteral("%1 elided at %2 px").arg(describe(child)).arg(child->width());
        collectLayoutFaults(child, elidingAllowed, faults);
    }
}

QStringList layoutFaults(QWidget *root, bool elidingAllowed)
{
    QStringList faults;
    collectLayoutFaults(root, elidingAllowed, faults);
    return faults;
}

struct WindowSize
{
    const char *name;
    QSize size;
};

class PolishLayoutSizes : public ::testing::TestWithParam<bool>
{
};

TEST_P(PolishLayoutSizes, EverySectionFitsAtTheSmallestAndCommonSizes)
{
    const bool dark = GetParam();
    ScopedAppTheme theme(dark);
    RunningProgram program(RunningProgram::Setup{.seed = seedGuestArcher});
    MainWindow &window = program.window();
    AppShell *shell = program.shell();
    ASSERT_NE(shell, nullptr);

    const WindowSize sizes[] = {{"smallest", MainWindow::minimumWindowSize},
                                {"900x700", QSize(900, 700)},
                                {"1280x800", QSize(1280, 800)}};
    for (const WindowSize &size : sizes) {
        window.resize(size.size);
        ASSERT_TRUE(waitUntil([&] { return window.size() == size.size; })) << size.name;
        for (int section = 0; section < AppShell::sectionCount; ++section) {
            shell->select(section, true);
            ASSERT_TRUE(program.settle()) << "the page does not come to rest";
            const QStringList faults = layoutFaults(&window, size.size.width() < 900);
            EXPECT_TRUE(faults.isEmpty()) << size.name << (dark ? " dark " : " light ")
                                          << AppShell::sectionLabel(section).toStdString() << ":\n  "
                                          << faults.join(QStringLiteral("\n  ")).toStdString();
            if (size.size == MainWindow::minimumWindowSize)
                window.grab().save(testArtifactDir() + QLatin1Char('/')
                                   + screenshotName(QStringLiteral("polish_layout_smallest_%1_%2")
                                                        .arg(AppShell::sectionLabel(section).toLower(),
                                                             dark ? QStringLiteral("dark") : QStringLiteral("light")),
                                                    &window));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, PolishLayoutSizes, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

TEST(PolishLayoutWindow, TheWindowRefusesSizesBelowItsMinimum)
{
    ServiceRegistry registry;
    MainWindow window(registry);
    window.show();
    window.resize(200, 200);
    QApplication::processEvents();
    EXPECT_EQ(window.size(), MainWindow::minimumWindowSize);
}

struct OpeningCase
{
    QSize wanted;
    QRect screen;
};

TEST(PolishLayoutWindow, TheWindowOpensWithinTheScreen)
{
    const OpeningCase cases[] = {
        {{1200, 800}, {0, 0, 1920, 1080}}, // room to spare: the size asked for
        {{1200, 800}, {0, 0, 1280, 800}},  // an 800 px screen: shorter
        {{1200, 800}, {0, 24, 1024, 744}}, // a panel above: narrower and below it
        {{1200, 800}, {1920, 0, 1366, 768}}, // a second screen
    };
    for (const OpeningCase &c : cases) {
        const QRect geometry = MainWindow::openingGeometry(c.wanted, c.screen);
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        EXPECT_TRUE(c.screen.contains(geometry.adjusted(-8, -32, 8, 8)));
        EXPECT_GE(geometry.width(), MainWindow::minimumWindowSize.width());
        EXPECT_GE(geometry.height(), MainWindow::minimumWindowSize.height());
        if (c.screen.width() >= 1300 && c.screen.height() >= 900) {
            EXPECT_EQ(geometry.size(), c.wanted);
        }
    }
    // A screen smaller than the minimum keeps the title bar on it.
    const QRect tiny = MainWindow::openingGeometry({1200, 800}, {0, 0, 400, 400});
    EXPECT_EQ(tiny.size(), MainWindow::minimumWindowSize);
    EXPECT_GE(tiny.top(), 32);
    EXPECT_GE(tiny.left(), 0);
}

} // namespace polish_layout

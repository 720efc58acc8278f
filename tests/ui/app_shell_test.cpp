/*
 * Drives the whole application window with synthetic keys, clicks and resizes, then checks which
 * section is current and how deep the page stacks are. Every test builds its own fixture, which
 * waits for an active window and a focused control before the first key goes out. A stack counts
 * its root page, so depth 1 means nothing is pushed and one push gives 2. Stacks sit at two
 * levels: the root stack, whose pages cover the whole shell, and one stack per section inside the
 * shell. Changes that arrive through the event loop are polled with waitUntil before they are
 * checked.
 */
#include "app/app_shell.h"
#include "app/quivora_app.h"
#include "widgets/edge_scroll.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {

QuivoraAppInputs shellInputs()
{
    QuivoraAppInputs inputs;
    inputs.home.archerExists = [] { return true; };
    inputs.home.guestModeActive = [] { return true; };
    inputs.splashMs = 0;
    return inputs;
}

// The root component with the shell as its home page, shown at a given width.
struct ShellFixture
{
    // The default of 1300 is above the 840 limit, so tests start with the rail unless they resize
    // or pass another width.
    explicit ShellFixture(int width = 1300) : app(shellInputs())
    {
        app.resize(width, 800);
        app.show();
        app.activateWindow();
        // Activation is asynchronous, and QApplication::focusWidget() stays null until a window of
        // the application is active, so this wait must come before the focus check below.
        EXPECT_TRUE(waitUntil([&] { return app.isActiveWindow(); }));
        shell = app.shell();
        EXPECT_TRUE(shell && shell->isVisible());
        // The keys are in the shell, on a control: its pages here hold none, so its section's button.
        EXPECT_TRUE(waitUntil([&] { return shell->isAncestorOf(QApplication::focusWidget()); }));
    }

    // A label takes no keyboard focus by default, so pushing one leaves the keys with the shell.
    // The object name lets a test tell which page is on top.
    QWidget *page(const QString &name)
    {
        auto *page = new QLabel(name);
        page->setObjectName(name);
        return page;
    }

    QuivoraApp app;
    // Borrowed from app and valid only as long as it. The checks in the constructor do not stop a
    // test, so this can still be null afterwards.
    AppShell *shell = nullptr;
};

TEST(AppShell, CtrlDigitSelectsWithoutPoppingAndReselectFromTheRailPops)
{
    ShellFixture f;
    ASSERT_NE(f.shell, nullptr);
    // The push goes to Score while Home is current, so Ctrl+3 arrives at a section that already
    // has depth 2.
    f.shell->stack(AppShell::Score)->push(f.page(QStringLiteral("round")));

    pressKey(f.shell, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(f.shell->currentIndex(), AppShell::Score);
    EXPECT_EQ(f.shell->currentStack()->depth(), 2);
    pressKey(f.shell, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(f.shell->currentIndex(), AppShell::Score);
    EXPECT_EQ(f.shell->currentStack()->depth(), 2);

    // Ctrl with Alt or Meta, and auto-repeat, pick nothing.
    pressKey(f.shell, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    pressKey(f.shell, Qt::Key_1, Qt::ControlModifier | Qt::MetaModifier);
    // Auto-repeat needs a hand-built event: the last argument marks it. It goes straight to
    // handleKey so that the return value, false for a key not taken, can be checked.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, QString(), true);
    EXPECT_FALSE(f.shell->handleKey(repeat));
    EXPECT_EQ(f.shell->currentIndex(), AppShell::Score);

    // Clicking the section that is already current returns it to its root, depth 2 to 1, where the
    // same choice by Ctrl+3 left it alone.
    static_cast<QToolButton *>(f.shell->rail()->destination(AppShell::Score))->click();
    EXPECT_EQ(f.shell->currentStack()->depth(), 1);
}

TEST(AppShell, EscapeInATextFieldKeepsThePage)
{
    ShellFixture f;
    auto *form = new QWidget;
    auto *field = new QLineEdit(form);
    f.shell->currentStack()->push(form);
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));

    pressKey(field, Qt::Key_Escape);
    EXPECT_EQ(f.shell->currentStack()->depth(), 2);
    // Once the field is read-only, Alt+Left goes back even with the focus still in it, and the
    // depth falls from 2 to 1.
    field->setReadOnly(true);
    pressKey(field, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(f.shell->currentStack()->depth(), 1);
}

TEST(AppShell, EscapeWithADialogOpenClosesOnlyTheDialog)
{
    ShellFixture f;
    f.shell->currentStack()->push(f.page(QStringLiteral("detail")));
    QDialog dialog(&f.app);
    // exec() blocks in its own event loop, so the key presses are queued first and run inside that
    // loop.
    QTimer::singleShot(0, &dialog, [&] {
        waitUntil([&] { return dialog.isVisible(); });
        pressKey(&dialog, Qt::Key_Escape);
        // Ctrl+digit still works while the dialog is open.
        pressKey(&dialog, Qt::Key_4, Qt::ControlModifier);
        // Ends exec() if Escape did not. The result 99 then fails the Rejected check instead of
        // leaving the test hanging.
        if (dialog.isVisible())
            dialog.done(99);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The page was pushed on Home, so Home is asked by name: Ctrl+4 has made Tools the current
    // section by now.
    EXPECT_EQ(f.shell->stack(AppShell::Home)->depth(), 2);
    EXPECT_EQ(f.shell->currentIndex(), AppShell::Tools);
}

TEST(AppShell, PageAboveTheShellIsClosedByTheRootStackFirst)
{
    ShellFixture f;
    f.shell->currentStack()->push(f.page(QStringLiteral("section page")));
    auto *full = new QWidget;
    auto *field = new QLineEdit(full);
    f.app.pushPage(full);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(f.shell->handleKey(escape)); // the shell is covered

    // A text field on the page keeps Escape; elsewhere the root stack closes the page.
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    pressKey(field, Qt::Key_Escape);
    EXPECT_EQ(f.app.rootStack()->depth(), 2);
    field->clearFocus();
    // Only the root stack may shrink here, 2 to 1. The section page below keeps its depth of 2
    // until the shell gets a key of its own.
    pressKey(f.app.window(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(f.app.rootStack()->depth(), 1);
    EXPECT_EQ(f.shell->currentStack()->depth(), 2);

    // With the page gone the next Escape is the shell's again.
    ASSERT_TRUE(waitUntil([&] { return f.shell->isVisible(); }));
    pressKey(f.app.window(), Qt::Key_Escape);
    EXPECT_EQ(f.shell->currentStack()->depth(), 1);
}

TEST(AppShell, BackClosesAnOpenDetailPaneBeforeThePage)
{
    ShellFixture f;
    pressKey(f.shell, Qt::Key_3, Qt::ControlModifier);
    auto *master = new QLabel(QStringLiteral("rounds"));
    // The callback builds the placeholder, which is the root of the detail stack and is what
    // remains when a detail page closes.
    auto *md = new MasterDetail(master, [] { return new QLabel(QStringLiteral("pick a round")); });
    f.shell->currentStack()->push(md);
    ASSERT_TRUE(waitUntil([&] { return md->isWide(); }));

    ASSERT_TRUE(openDetail(master, f.page(QStringLiteral("first"))));
    // A second detail replaces the first instead of piling up: the pane holds 2 pages, not 3.
    ASSERT_TRUE(openDetail(master, f.page(QStringLiteral("second"))));
    EXPECT_EQ(md->detailStack()->depth(), 2); // placeholder + the latest page
    EXPECT_EQ(md->detailStack()->top()->objectName(), QStringLiteral("second"));
    EXPECT_TRUE(PaneRoot::isRoot(md->detailStack()->root()));

    // The first Escape takes the pane from 2 to 1 and leaves the section at 2. With nothing left
    // to close in the pane, the second one closes the page itself.
    pressKey(f.shell, Qt::Key_Escape);
    EXPECT_EQ(md->detailStack()->depth(), 1);
    EXPECT_EQ(f.shell->currentStack()->depth(), 2);
    EXPECT_FALSE(popOpenDetail(f.shell->currentStack()));
    pressKey(f.shell, Qt::Key_Escape);
    EXPECT_EQ(f.shell->currentStack()->depth(), 1);
}

TEST(AppShell, NarrowMasterDetailOpensFullPagesAndDropsThePane)
{
    ShellFixture f;
    auto *master = new QLabel(QStringLiteral("gear"));
    auto *md = new MasterDetail(master, [] { return new QLabel; });
    f.shell->currentStack()->push(md);
    ASSERT_TRUE(waitUntil([&] { return md->isWide(); }));
    openDetail(master, f.page(QStringLiteral("bow")));

    // At 900 the shell still has its rail, but the master-detail page is already narrow: the two
    // switch at different widths.
    f.app.resize(900, 800);
    ASSERT_TRUE(waitUntil([&] { return !md->isWide(); }));
    // The detail stack is gone in the narrow layout, so a pointer to it must not be kept across a
    // resize.
    EXPECT_EQ(md->detailStack(), nullptr);
    openDetail(master, f.page(QStringLiteral("arrow")));
    // Section root, master page and "arrow" make 3. The "bow" page from the dropped pane is not
    // carried over, or this would be 4.
    EXPECT_EQ(f.shell->currentStack()->depth(), 3);
}

TEST(AppShell, RailFromExactly840AndBottomBarBelow)
{
    ShellFixture f(1000);
    f.shell->currentStack()->push(f.page(QStringLiteral("kept")));
    // Each width lies on the other side of the limit from the one before, so every step forces a
    // switch; 840 and 839 pin the edge itself.
    const std::vector<std::pair<int, bool>> widths = {{840, true}, {839, false}, {1400, true}, {500, false}};
    for (const auto &[width, wide] : widths) {
        f.app.resize(width, 700);
        ASSERT_TRUE(waitUntil([&] { return f.shell->width() == width; })) << width;
        EXPECT_EQ(f.shell->isWide(), wide) << width;
        EXPECT_EQ(f.shell->rail()->isVisible(), wide) << width;
        EXPECT_EQ(f.shell->bottomBar()->isVisible(), !wide) << width;
        EXPECT_EQ(f.shell->edgeScroll()->isActive(), wide) << width;
    }
    EXPECT_EQ(f.shell->currentStack()->depth(), 2); // stacks survive the switch
}

TEST(AppShell, OfflineBannerGrowsAndGoes)
{
    ShellFixture f;
    OfflineBanner *banner = f.shell->offlineBanner();
    EXPECT_EQ(banner->height(), 0);
    f.shell->setOffline(true);
    // A height above 0 is already true partway through the growth, so the maximum height must have
    // reached the full height as well.
    ASSERT_TRUE(waitUntil([&] { return banner->height() > 0 && banner->maximumHeight() == banner->fullHeight(); }));
    EXPECT_GT(banner->fullHeight(), 10);
    f.shell->grab().save(testArtifactDir() + QStringLiteral("/shell_offline.png"));
    f.shell->setOffline(false);
    ASSERT_TRUE(waitUntil([&] { return banner->height() == 0; }));
}

TEST(AppShell, DestinationsShowAnOutlineIconAndAFilledOneWhenSelected)
{
    ShellFixture f;
    // Counts pixels with alpha above 32, so faint edge smoothing does not pass for a drawn icon.
    auto inked = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 32 ? 1 : 0;
        return count;
    };
    for (int i = 0; i < AppShell::sectionCount; ++i) {
        auto *button = qobject_cast<QToolButton *>(f.shell->rail()->destination(i));
        ASSERT_NE(button, nullptr);
        // One icon carries both pictures: Off is the outline, On is the filled form used for the
        // selected section.
        const QImage outline = button->icon().pixmap(48, QIcon::Normal, QIcon::Off).toImage();
        const QImage filled = button->icon().pixmap(48, QIcon::Normal, QIcon::On).toImage();
        EXPECT_GT(inked(outline), 48) << i;
        EXPECT_GT(inked(filled), 48) << i;
        EXPECT_NE(outline, filled) << i;
    }
    f.app.resize(600, 700);
    waitUntil([&] { return f.shell->bottomBar()->isVisible(); });
    f.shell->select(AppShell::Score);
    f.shell->grab().save(testArtifactDir() + QStringLiteral("/shell_bottom_bar.png"));
}

TEST(AppShell, SystemBackPopsThenGoesHome)
{
    ShellFixture f;
    // Back from Tools takes three steps: the pushed page closes, then Home is selected, and at
    // Home a further back changes no section.
    f.shell->select(AppShell::Tools);
    f.shell->currentStack()->push(f.page(QStringLiteral("timer")));
    f.shell->systemBack();
    EXPECT_EQ(f.shell->currentIndex(), AppShell::Tools);
    EXPECT_EQ(f.shell->currentStack()->depth(), 1);
    f.shell->systemBack();
    EXPECT_EQ(f.shell->currentIndex(), AppShell::Home);
    f.shell->systemBack();
    EXPECT_EQ(f.shell->currentIndex(), AppShell::Home);
}

} // namespace

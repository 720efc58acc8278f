// What kept a closed program running. A window manager's close quits only when no other
// plain window of the program shows, and Qt drops, without a word, the close and the keys
// of a window that an open sheet blocks. So no part of a page may show as a window of its
// own for a moment, and the window under an open sheet never takes the keys back.

#include "widgets/adaptive_sheet.h"
#include "widgets/brand_app_bar.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"
#include "ui/plain_window_watch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace finish_window_close {


// An app bar rebuilt twice in one turn (a new title, then a theme change) takes its old
// row out of the page before the row's queued show arrives: the row never opens as a
// window of its own, which would keep the program running after its window closed.
TEST(FinishWindowClose, AnAppBarRebuiltTwiceInOneTurnShowsNoWindowOfItsOwn)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    BrandAppBar::Options options;
    options.title = QStringLiteral("Bows");
    auto *bar = new BrandAppBar(options, &page);
    column->addWidget(bar);
    page.resize(700, 400);
    page.show();
    QApplication::processEvents();
    PlainWindowWatch watch(&page);
    for (const QString &title : {QStringLiteral("Arrows"), QStringLiteral("Sight marks"), QStringLiteral("Tapes")})
        bar->setTitle(title);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.shown().isEmpty()) << watch.shown().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(bar->title(), QStringLiteral("Tapes"));
    EXPECT_TRUE(bar->isVisible());
}

// A sheet whose answer opens the next sheet at once (a chooser's "New profile" opening
// the form): the keys stay with the new sheet, also when it holds no control yet. The
// window under it never takes them back, or Escape and the window manager's close
// would go to a window the sheet blocks, where Qt drops them.
TEST(FinishWindowClose, TheWindowUnderASheetOpenedFromAClosingOneKeepsNoKeys)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *open = new QPushButton(QStringLiteral("Switch profile"), &window);
    column->addWidget(open);
    window.resize(900, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    open->setFocus();
    QApplication::processEvents();

    QPointer<AdaptiveSheet> next;
    QPointer<AdaptiveSheet> first = openAdaptiveSheet(
        [](AdaptiveSheet &) { return new QLabel(QStringLiteral("Robin")); }, open,
        [&](const std::optional<QVariant> &) {
            next = openAdaptiveSheet([](AdaptiveSheet &) { return new QLabel(QStringLiteral("Loading…")); }, open,
                                     {});
        });
    ASSERT_TRUE(first);
    QApplication::setActiveWindow(first);
    QApplication::processEvents();
    first->closeWith(QVariant(1));
    ASSERT_TRUE(next);
    QApplication::setActiveWindow(next); // as the window manager gives a new window the keys
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(next->isVisible());
    EXPECT_NE(QApplication::activeWindow(), &window) << "the window under the open sheet took the keys";
    // Escape then reaches the open sheet and closes it; the keys go back to the window.
    pressKey(next->focusWidget() ? next->focusWidget() : next.data(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !next || !next->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace finish_window_close

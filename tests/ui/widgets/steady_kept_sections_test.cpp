// A list laid out anew around the children it keeps: a kept child stays where it
// is (its parent and the keys it holds), in one column and in two, while a child
// added and one left out come and go around it.
#include "widgets/adaptive_sections.h"
#include "widgets/form_controls.h"
#include "widgets/kept_widgets.h"

#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs one scenario on both sides of the list's breakpoint: a focused child is kept while the list
// gets a new set of children. Every focus change during the swap is counted, because keys that
// left and came back would look right at the end. Each case builds its own window, so nothing
// carries over from one to the next.
struct LayoutCase
{
    const char *name;
    int width;
    bool twoColumns;
};

TEST(SteadyKeptSections, ANewListOfChildrenLeavesTheKeysOnAKeptChild)
{
    const LayoutCase cases[] = {{"one column", 600, false}, {"two columns", 1200, true}};
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *kept = new QPushButton(QStringLiteral("Kept"));
        auto *left = new QPushButton(QStringLiteral("Left out"));
        auto *first = new QPushButton(QStringLiteral("First"));
        auto *firstHeader = new SectionHeader(QStringLiteral("First"));
        auto *secondHeader = new SectionHeader(QStringLiteral("Second"));
        AdaptiveSectionsOptions options;
        // 600 falls below this and gives one column, 1200 lies above it and gives two; the
        // window's margins are too small to matter.
        options.breakpoint = 900;
        auto *list = new AdaptiveSections({firstHeader, first, secondHeader, kept, left}, options);
        layout->addWidget(list);
        window.resize(c.width, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
        ASSERT_EQ(list->isTwoColumns(), c.twoColumns);
        kept->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), kept);
        // Turns null if the parent is destroyed, so a rebuilt column cannot pass for the old one.
        const QPointer<QWidget> parent = kept->parentWidget();

        int focusChanges = 0;
        // Connected after the keys have settled, so the first focusing is not counted.
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged, [&focusChanges] { ++focusChanges; });
        auto *added = new QPushButton(QStringLiteral("Added"));
        // The kept child moves from index 3 to 4, as one is added ahead of it.
        list->setChildren({firstHeader, first, added, secondHeader, kept});
        retire(left);
        QApplication::processEvents();
        // The lambda refers to a local counter, so it must be cut off before the window closes and
        // moves the focus again.
        QObject::disconnect(watch);

        EXPECT_EQ(QApplication::focusWidget(), kept);
        EXPECT_EQ(focusChanges, 0) << "the keys left the kept child on the way";
        EXPECT_EQ(kept->parentWidget(), parent.data());
        EXPECT_TRUE(added->isVisible());
        EXPECT_EQ(list->isTwoColumns(), c.twoColumns);
    }
}

} // namespace

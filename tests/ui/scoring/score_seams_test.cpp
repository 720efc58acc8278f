/*
 * Checks the points where scoring reaches other features through the service registry: pages and
 * actions, the sync trigger and the message bar. Each registry starts empty, which shows the
 * fallback first: a placeholder page, no notice, or no sync. Some tests then register a real entry
 * and expect the same call to reach it. Callers can therefore use these calls without asking
 * whether the other feature is present.
 */
#include "common/test_support.h"
#include "support/service_registry.h"
#include "support/sync_trigger.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "widgets/placeholder_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

TEST(ScoreSeams, MissingPagesOpenNamedPlaceholdersAndMissingNoticeShowsNothing)
{
    ServiceRegistry registry;
    const PageBuilders &none = PageBuilders::of(registry);
    const struct
    {
        // The pages are built without a parent, so the unique_ptr owns each one and deletes it at
        // the end of the test.
        std::unique_ptr<QWidget> page;
        const char *title;
    } cases[] = {
        {std::unique_ptr<QWidget>(none.makeShootRecap(3)), "Round recap"},
        {std::unique_ptr<QWidget>(none.makeStandings()), "Standings"},
        {std::unique_ptr<QWidget>(none.makeMatchPlay()), "Match play"},
        {std::unique_ptr<QWidget>(none.makeClubDirectory()), "Club directory"},
        {std::unique_ptr<QWidget>(none.makeCourseEditor(std::nullopt)), "Course editor"},
        {std::unique_ptr<QWidget>(none.makePhotoPlot(1, 2, 3)), "Photo plot"},
    };
    for (const auto &c : cases) {
        auto *placeholder = qobject_cast<PlaceholderPage *>(c.page.get());
        ASSERT_NE(placeholder, nullptr) << c.title;
        EXPECT_EQ(placeholder->title(), QString::fromLatin1(c.title));
    }
    // A notice is an optional part of a page, so its absence gives null, where a missing page
    // gives a placeholder.
    EXPECT_EQ(none.makeSharedSyncNotice(ShootRound{}), nullptr);

    // Registering a table changes what PageBuilders::of() returns for this registry. Entries are
    // filled in through the returned reference, after the table has been added, and still take
    // effect.
    auto &table = registry.add(std::make_unique<PageBuilders>());
    qint64 asked = 0;
    table.shootRecapScreen = [&asked](qint64 id) {
        asked = id;
        return new QLabel(QStringLiteral("recap"));
    };
    table.sharedSyncNotice = [](const ShootRound &) { return new QLabel(QStringLiteral("notice")); };
    // The id 42 must reach the registered builder unchanged, and the widget it returns must be
    // passed back in place of a placeholder.
    std::unique_ptr<QWidget> recap(PageBuilders::of(registry).makeShootRecap(42));
    EXPECT_EQ(asked, 42);
    EXPECT_NE(qobject_cast<QLabel *>(recap.get()), nullptr);
    std::unique_ptr<QWidget> notice(PageBuilders::of(registry).makeSharedSyncNotice(ShootRound{}));
    EXPECT_NE(notice, nullptr);
}

TEST(ScoreSeams, MissingActionsOpenAPlaceholderPage)
{
    ServiceRegistry registry;
    auto *root = new QWidget;
    NavigationStack stack(root);
    stack.resize(400, 300);
    PageBuilders::of(registry).runShareResults(root, {}, ResultsFile::json);
    // `root` is the stack's first page, so a depth of 2 means that the action pushed one page,
    // having found the stack from the widget it was given.
    ASSERT_EQ(stack.depth(), 2);
    EXPECT_EQ(qobject_cast<PlaceholderPage *>(stack.top())->title(), QStringLiteral("Export results"));
    PageBuilders::of(registry).runShowLiveShareSheet(root, ShootRound{});
    EXPECT_EQ(qobject_cast<PlaceholderPage *>(stack.top())->title(), QStringLiteral("Share live scoring"));
}

TEST(ScoreSeams, SyncRequestReachesTheRegisteredTriggerOnly)
{
    ServiceRegistry registry;
    requestSyncNow(registry); // nothing registered: nothing happens
    CountingSync sync;
    registry.addExternal<SyncTrigger>(sync);
    requestSyncNow(registry);
    requestSyncNow(registry);
    // Three requests are made but only two runs counted: the one made before the trigger was
    // registered is dropped, not kept for later.
    EXPECT_EQ(sync.runs, 2);
}

TEST(ScoreSeams, MessageBarActionRunsOnceAndANewerMessageReplacesTheBar)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    int undone = 0;
    showMessageBar(&window, QStringLiteral("Deleted \"A\""), 8000,
                   MessageAction{QStringLiteral("Undo"), [&undone] { ++undone; }});
    auto bars = window.findChildren<QLabel *>(QStringLiteral("messageBar"));
    ASSERT_EQ(bars.size(), 1);
    auto *undo = bars[0]->findChild<QPushButton *>(QStringLiteral("messageBarAction"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    // The button's right edge must lie within the bar, or the action would be cut off.
    EXPECT_LE(undo->geometry().right(), bars[0]->width());
    undo->click();
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(bars[0]->isVisible());

    showMessageBar(&window, QStringLiteral("first"), 8000, MessageAction{QStringLiteral("Undo"), [] {}});
    showMessageBar(&window, QStringLiteral("second"));
    int visible = 0;
    // Adds 1 for a visible bar reading "second" and 100 for any other visible bar. The sum is 1
    // only if the newest message stands alone; an older bar still showing would make it 101, and
    // none at all 0.
    for (QLabel *bar : window.findChildren<QLabel *>(QStringLiteral("messageBar")))
        visible += bar->isVisible() && bar->text() == QLatin1String("second") ? 1 : (bar->isVisible() ? 100 : 0);
    EXPECT_EQ(visible, 1);
    // Starting from a button deep inside a bar, the lookup has to arrive at the window that hosts
    // the messages.
    EXPECT_EQ(messageArea(undo), &window);
}

} // namespace

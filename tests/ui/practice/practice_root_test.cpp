/*
 * Starts the whole app without a splash delay and feeds it nudge payloads as if notifications had
 * been tapped. Each known payload must push one page on the root stack and leave no tapped payload
 * behind.
 */
#include "app/quivora_app.h"
#include "celebration/ui/celebration_overlay.h"
#include "notifications/nudge_service.h"
#include "widgets/navigation_stack.h"
#include "widgets/placeholder_page.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>

TEST(PracticeRoot, NudgeTapsOpenTheirPagesAndClearThePayload)
{
    QuivoraAppInputs inputs;
    inputs.splashMs = 0;
    int refreshes = 0;
    inputs.refreshNudges = [&] { ++refreshes; };
    // Supplies a page for one payload only; the tuning and practice taps below show the pages the
    // app has by itself.
    inputs.nudgePages[QStringLiteral("nudge:progress")] = [] {
        return new PlaceholderPage(QStringLiteral("Trophies"), QStringLiteral("Given by its screen."));
    };
    QuivoraApp app(inputs);
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1) << "a snapshot after the first frame";
    app.resume();
    app.pause();
    // A lower bound, as the test leaves open whether resuming, pausing or both ask for a refresh.
    EXPECT_GE(refreshes, 2);

    NudgeService &nudges = NudgeService::instance();
    NavigationStack *stack = app.rootStack();
    const int depth = stack->depth();
    nudges.handleTap(QStringLiteral("nudge:tuning"));
    EXPECT_FALSE(nudges.tapped());
    ASSERT_EQ(stack->depth(), depth + 1);
    EXPECT_EQ(static_cast<PlaceholderPage *>(stack->top())->title(), QStringLiteral("Bow tuning"));
    // The same payload again routes again.
    nudges.handleTap(QStringLiteral("nudge:tuning"));
    EXPECT_EQ(stack->depth(), depth + 2);
    nudges.handleTap(QStringLiteral("nudge:progress"));
    EXPECT_EQ(static_cast<PlaceholderPage *>(stack->top())->title(), QStringLiteral("Trophies"));
    nudges.handleTap(QStringLiteral("nudge:practice"));
    EXPECT_EQ(static_cast<PlaceholderPage *>(stack->top())->title(), QStringLiteral("Practice"));
    nudges.handleTap(QStringLiteral("nudge:unknown"));
    // Two tuning taps, one progress and one practice make four; the unknown payload adds no page
    // but is still cleared.
    EXPECT_EQ(stack->depth(), depth + 4);
    EXPECT_FALSE(nudges.tapped());
}

/*
 * Checks that CoalescedCall merges repeated requests into one deferred run and drops that run when
 * its context or the call object is gone. Nothing runs until a test turns the event loop by hand.
 */
#include "support/coalesced_call.h"

#include <QCoreApplication>

#include <memory>

#include <gtest/gtest.h>

namespace {

void nextTurn()
{
    QCoreApplication::processEvents();
}

TEST(LifetimesCoalescedCall, ABurstRunsOnceOnTheNextTurn)
{
    QObject context;
    int calls = 0;
    CoalescedCall call(&context, [&calls] { ++calls; });
    call.request();
    call.request();
    EXPECT_EQ(calls, 0);
    nextTurn();
    EXPECT_EQ(calls, 1);
    call.request();
    nextTurn();
    EXPECT_EQ(calls, 2);
}

TEST(LifetimesCoalescedCall, APendingCallGoesWithItsContextOrItsOwner)
{
    // One counter serves both halves, so the single check at the end covers either order of
    // destruction.
    int calls = 0;
    {
        auto context = std::make_unique<QObject>();
        CoalescedCall call(context.get(), [&calls] { ++calls; });
        call.request();
        context.reset();
        nextTurn();
    }
    // The owner goes first while its context stays (a call held by connections to a
    // store that is destroyed before the page).
    QObject context;
    auto call = std::make_unique<CoalescedCall>(&context, [&calls] { ++calls; });
    call->request();
    call.reset();
    nextTurn();
    EXPECT_EQ(calls, 0);
}

TEST(LifetimesCoalescedCall, ACallMayEndItsOwner)
{
    QObject context;
    std::unique_ptr<CoalescedCall> call;
    int calls = 0;
    call = std::make_unique<CoalescedCall>(&context, [&] {
        ++calls;
        // Comes last in the lambda because it destroys the object that was given this lambda, so
        // captures should not be used after it.
        call.reset();
    });
    call->request();
    nextTurn();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(call, nullptr);
}

} // namespace

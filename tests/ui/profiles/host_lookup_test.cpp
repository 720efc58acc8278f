#include "common/test_support.h"
#include "features/profiles/profile_links.h"
#include "frame/manual_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs queued work until the host lookups' threads are idle and their answers delivered.
void settleLookups()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < waitLimitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (QThreadPool::globalInstance()->activeThreadCount() == 0 && waited.elapsed() > 200)
            break;
    }
    QCoreApplication::processEvents();
}

} // namespace

// A lookup still running when its owner goes answers no one, neither by its own answer
// nor by its time limit.
TEST(LifetimeHostLookup, AnOwnerThatGoesFirstIsNotCalledBack)
{
    ManualScheduler timers;
    int answers = 0;
    auto lookup = std::make_unique<SystemHostLookup>(timers);
    lookup->lookup(QStringLiteral("localhost"), [&answers](bool) { ++answers; });
    EXPECT_EQ(timers.active(), 1u);
    lookup.reset();
    EXPECT_EQ(timers.active(), 0u);
    settleLookups();
    timers.advance(SystemHostLookup::limitMs);
    EXPECT_EQ(answers, 0);
}

TEST(LifetimeHostLookup, AnswersOnceAndLeavesNoTimeLimitBehind)
{
    ManualScheduler timers;
    int answers = 0;
    SystemHostLookup lookup(timers);
    lookup.lookup(QStringLiteral("localhost"), [&answers](bool) { ++answers; });
    settleLookups();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(timers.active(), 0u);
    timers.advance(SystemHostLookup::limitMs);
    EXPECT_EQ(answers, 1);
}

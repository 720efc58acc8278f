#include "data/event_repository.h"
#include "features/profiles/profile_links.h"
#include "ui/first_contact/running_program.h"

#include <gtest/gtest.h>

// Profile's "Refresh now" and the archer form's refresh after a change of place reach
// the running program's event calendar, and hear when it is done.
TEST(SoundEventsLink, TheRunningProgramsScheduleRefreshReachesTheCalendar)
{
    RunningProgram program{RunningProgram::Setup{.seed = seedGuestArcher}};
    auto *link = program.registry().find<EventsLink>();
    ASSERT_NE(link, nullptr) << "nothing behind the schedules' Refresh now";
    const EventRepository &events = program.registry().get<EventRepository>();
    // Home's own first refresh, when it started one.
    ASSERT_TRUE(waitUntil([&] { return !events.refreshing(); }));

    int heard = 0;
    QObject::connect(link, &EventsLink::changed, link, [&heard] { ++heard; });
    link->refresh();
    EXPECT_TRUE(events.refreshing());
    EXPECT_TRUE(link->refreshing());
    ASSERT_TRUE(waitUntil([&] { return !link->refreshing(); }));
    EXPECT_GE(heard, 2) << "the start and the end of the refresh";
    EXPECT_EQ(link->lastRefresh(), events.lastRefresh());
    EXPECT_EQ(link->refreshError(), events.error());
    EXPECT_TRUE(link->lastRefresh() || link->refreshError());
}

// A run notifies exactly the stores whose rows it changed: a run that changed
// nothing here notifies none (the lists keep what they show), another device's change
// to a reminder notifies the reminder store alone, and the wipe of an account switch
// empties the stores' lists too.

#include "sync_test_support.h"

#include "cloud/sync_repository_link.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A device with four of the program's mirrored stores tied to its sync.
struct StoreDevice
{
    explicit StoreDevice(DevBackend &backend)
        : device(backend), archers(*device.database, device.clock), reminders(*device.database, device.clock),
          profiles(*device.database, archers, device.clock), courses(*device.database, device.clock),
          link(device.sync, {&archers, &profiles, &courses, &reminders})
    {
        for (Repository *store : link.repositories())
            store->load();
    }

    qint64 addReminder(const QString &title)
    {
        MaintenanceReminder reminder;
        reminder.title = title;
        reminder.category = QStringLiteral("practice");
        reminder.intervalDays = 7;
        reminder.nextDate = device.clock.now().addDays(3);
        device.tick();
        reminders.save(reminder);
        for (const MaintenanceReminder &saved : reminders.reminders())
            if (saved.title == title)
                return *saved.id;
        return 0;
    }

    SyncDevice device;
    ArcherRepository archers;
    ReminderRepository reminders;
    ProfileRepository profiles;
    CourseRepository courses;
    SyncRepositoryLink link;
};

// The notifications of each store while it lives.
struct Notices
{
    explicit Notices(StoreDevice &d)
        : archers(&d.archers), reminders(&d.reminders), profiles(&d.profiles), courses(&d.courses)
    {
    }
    ChangeCounter archers, reminders, profiles, courses;
};

class SteadySyncNotices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        one.device.signUp(backend, email);
        one.addReminder(QStringLiteral("Blank bale"));
        one.addReminder(QStringLiteral("Long distance"));
        one.device.settle();
        two.device.signIn(email);
        ASSERT_EQ(two.reminders.reminders().size(), 2);
    }

    const QString email = QStringLiteral("steady@example.test");
    DevBackend backend;
    StoreDevice one{backend};
    StoreDevice two{backend};
};

TEST_F(SteadySyncNotices, ARunThatChangesNothingNotifiesNoStore)
{
    Notices notices(two);
    two.device.run();
    two.device.run();
    EXPECT_EQ(notices.archers.count(), 0);
    EXPECT_EQ(notices.reminders.count(), 0);
    EXPECT_EQ(notices.profiles.count(), 0);
    EXPECT_EQ(notices.courses.count(), 0);
}

TEST_F(SteadySyncNotices, AnotherDevicesChangeNotifiesOnlyItsStoreAndShowsThere)
{
    const MaintenanceReminder bale = one.reminders.reminders().first();
    one.device.tick(1000);
    one.reminders.markDone(bale);
    one.device.settle();

    Notices notices(two);
    two.device.run();
    EXPECT_GE(notices.reminders.count(), 1);
    EXPECT_EQ(notices.archers.count(), 0);
    EXPECT_EQ(notices.profiles.count(), 0);
    EXPECT_EQ(notices.courses.count(), 0);
    // The store shows the change, and asked for no run of its own.
    std::optional<MaintenanceReminder> pulled;
    for (const MaintenanceReminder &reminder : two.reminders.reminders())
        if (reminder.title == bale.title)
            pulled = reminder;
    ASSERT_TRUE(pulled);
    EXPECT_TRUE(pulled->lastDone.has_value());
    EXPECT_EQ(two.device.scheduler.active(), 0u);
}

TEST_F(SteadySyncNotices, AnAccountSwitchEmptiesTheStoresListsToo)
{
    awaitResult(two.device.remote.client->signOut());
    two.device.settle();
    SyncDevice stranger(backend);
    stranger.signUp(backend, QStringLiteral("stranger@example.test"));
    awaitResult(stranger.remote.client->signOut());

    two.device.signIn(QStringLiteral("stranger@example.test"));
    EXPECT_EQ(two.device.count(QStringLiteral("reminders")), 0);
    EXPECT_TRUE(two.reminders.reminders().isEmpty()) << "the store still shows the other account's reminders";
}

} // namespace

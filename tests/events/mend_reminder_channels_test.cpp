// Each kind of reminder is shown on its channel, and each channel carries its name
// and description.

#include "data/app_database.h"
#include "events/events_test_support.h"
#include "features/events/reminder_service.h"
#include "frame/manual_scheduler.h"
#include "platform/notifier.h"

#include <gtest/gtest.h>

// Feeds one event and two maintenance reminders to a single service, then compares the title and
// channel of what was shown, and the channels the notifier was given.
TEST(MendReminderChannels, EachReminderKindShowsOnItsNamedChannel)
{
    const auto db = AppDatabase::openFile(QStringLiteral(":memory:"));
    FakeClock clock(QDateTime(QDate(2027, 5, 1), QTime(8, 0)));
    ManualScheduler timers;
    RecordingNotifier notifier;
    ReminderService service(notifier, clock, timers);
    service.init(db.get());

    ArcheryEvent shoot;
    shoot.source = QStringLiteral("asa");
    shoot.title = QStringLiteral("Classic");
    // Two days after the clock's date and so inside the mark's seven days, which makes the
    // reminder due as soon as the lists are synced.
    shoot.startDate = QDateTime(QDate(2027, 5, 3), QTime(9, 0));
    EventMark mark;
    mark.key = shoot.key();
    mark.reminderDays = 7;
    service.sync({shoot}, {{mark.key, mark}});

    MaintenanceReminder wax;
    wax.id = 4;
    wax.title = QStringLiteral("Wax strings");
    wax.nextDate = clock.now();
    // A copy that keeps the title and the due date. Only the id and the category differ, so the
    // "Practice:" prefix expected below can come from the category alone.
    MaintenanceReminder drill = wax;
    drill.id = 5;
    drill.category = QStringLiteral("practice");
    service.setMaintenance({wax, drill});

    const NotificationChannel events{QStringLiteral("event_reminders"), QStringLiteral("Event reminders"),
                                     QStringLiteral("Upcoming tournaments and shoots you marked")};
    const NotificationChannel practice{QStringLiteral("practice_reminders"),
                                       QStringLiteral("Practice and maintenance reminders"),
                                       QStringLiteral("Practice routines and bow maintenance you set a reminder for")};
    QStringList shownOn;
    for (const RecordingNotifier::Shown &shown : notifier.shown)
        shownOn << shown.title + QStringLiteral(" @ ") + shown.channel;
    // The order counts: the event was synced first, and the two maintenance reminders follow in
    // the order of their list.
    EXPECT_EQ(shownOn, (QStringList{"Classic @ event_reminders", "Maintenance: Wax strings @ practice_reminders",
                                    "Practice: Wax strings @ practice_reminders"}));
    // Three notifications leave two channels, because practice and maintenance share one.
    EXPECT_EQ(notifier.channels, (QHash<QString, NotificationChannel>{{events.id, events}, {practice.id, practice}}));
    EXPECT_EQ(ReminderService::eventChannel(), events);
    EXPECT_EQ(ReminderService::practiceChannel(), practice);
}

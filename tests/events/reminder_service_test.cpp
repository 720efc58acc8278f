/*
 * Steps the reminder service through days of checks and compares what it hands to a recording
 * notifier. The clock and the scheduler are separate fakes, so a test moves the clock first and
 * the timers after it, and the check that fires then sees the new time. Services started within
 * one test share an in-memory database, which carries the settings and the record of reminders
 * already shown from one service to the next.
 */
#include "data/app_database.h"
#include "events/events_test_support.h"
#include "features/events/reminder_service.h"
#include "frame/manual_scheduler.h"
#include "platform/notifier.h"

#include <gtest/gtest.h>

namespace {

using Shown = RecordingNotifier::Shown;

class EventsReminders : public ::testing::Test
{
protected:
    // The event lies seven days after the clock's date and the mark asks for seven days, so a
    // first sync shows a reminder at once. The key is read only after the event's fields are set.
    // A test that moves the start has to take the key again, or the mark no longer belongs to the
    // event.
    EventsReminders()
        : db(AppDatabase::openFile(QStringLiteral(":memory:")))
        , clock(QDateTime(QDate(2027, 5, 1), QTime(8, 0)))
    {
        event.source = QStringLiteral("asa");
        event.title = QStringLiteral("Classic");
        event.location = QStringLiteral("Lancaster, PA");
        event.startDate = QDateTime(QDate(2027, 5, 8), QTime(0, 0));
        mark.key = event.key();
        mark.reminderDays = 7;
    }

    // Each call gives a new service on the same database, as after a restart of the app. The
    // service works with the fixture's notifier, clock and timers, so it must not outlive the
    // fixture.
    std::unique_ptr<ReminderService> started()
    {
        auto service = std::make_unique<ReminderService>(notifier, clock, timers);
        service->init(db.get());
        return service;
    }

    // Builds the expected notification from the event as it stands now, so change the event before
    // calling this. With 0 days left the body starts "Today", with 1 "In 1 day", with 7 "In 7
    // days".
    Shown eventShown(qint64 left, bool withLocation = true) const
    {
        QString body = left == 0 ? QStringLiteral("Today") : QStringLiteral("In %1 day%2").arg(left).arg(left == 1 ? "" : "s");
        if (withLocation)
            body += QStringLiteral(" · Lancaster, PA");
        return {ReminderService::notificationId(event.key(), int(left)), QStringLiteral("Classic"), body,
                QStringLiteral("event_reminders")};
    }

    std::unique_ptr<AppDatabase> db;
    FakeClock clock;
    ManualScheduler timers;
    RecordingNotifier notifier;
    ArcheryEvent event;
    EventMark mark;
};

TEST_F(EventsReminders, NineDaysOfHourlyChecks)
{
    auto service = started();
    EXPECT_EQ(notifier.registered.appName, QStringLiteral("Quivora"));
    EXPECT_EQ(notifier.registered.appUserModelId, QStringLiteral("Orvendal.Quivora"));
    service->sync({event}, {{mark.key, mark}});
    QList<Shown> expected = {eventShown(7)};
    // 216 hourly steps, from 1 May 08:00 to 10 May 08:00, which run past the event's day to show
    // that nothing follows it.
    for (int hour = 1; hour <= 24 * 9; ++hour) {
        clock.advanceMs(3600 * 1000);
        timers.advance(3600 * 1000);
        const qint64 left = clock.now().date().daysTo(QDate(2027, 5, 8));
        // A new count of days is due at the first check after midnight. The midnights of 2 to 8
        // May give 6 down to 0 days left, seven reminders, and with the one shown at sync that
        // makes eight.
        if (clock.now().time().hour() == 0 && left >= 0)
            expected.append(eventShown(left));
    }
    EXPECT_EQ(notifier.shown, expected);
    EXPECT_EQ(notifier.shown.size(), 8);
    EXPECT_EQ(notifier.shown.last().body, QStringLiteral("Today · Lancaster, PA"));

    // A restart on the same day shows nothing new.
    clock.set(QDateTime(QDate(2027, 5, 8), QTime(12, 0)));
    // Only the notifier's list is emptied. The database still holds what was shown, and that alone
    // keeps the new service quiet.
    notifier.shown.clear();
    auto again = started();
    again->sync({event}, {{mark.key, mark}});
    EXPECT_TRUE(notifier.shown.isEmpty());
}

TEST_F(EventsReminders, IdsAndEdgeCases)
{
    // The id keeps the low 30 bits of the key's hash, multiplies them by 4 and adds the number:
    // 0x240C292C becomes 0x9030A4B0, plus 3 is 0x9030A4B3.
    EXPECT_EQ(ReminderService::notificationId(QStringLiteral("a"), 3), quint64(0xE40C292Cu & 0x3FFFFFFFu) * 4 + 3);
    EXPECT_GT(ReminderService::notificationId(QStringLiteral("asa|Classic|2027-5-8"), 0), 0u);

    auto service = started();
    // Marked two days ahead with seven days of reminders: "In 2 days" at once.
    clock.set(QDateTime(QDate(2027, 5, 6), QTime(15, 0)));
    event.location.clear();
    service->sync({event}, {{mark.key, mark}});
    EXPECT_EQ(notifier.shown, (QList<Shown>{eventShown(2, false)}));
    // Unmarked: nothing from the next check on.
    service->sync({event}, {});
    clock.advanceDays(1);
    timers.advance(ReminderService::checkIntervalMs);
    EXPECT_EQ(notifier.shown.size(), 1);

    // An event that began yesterday gets nothing.
    ArcheryEvent begun = event;
    begun.title = QStringLiteral("Begun");
    // Still running, with its end two days ahead, so it is the start and not the end that decides.
    begun.startDate = clock.now().addDays(-1);
    begun.endDate = clock.now().addDays(2);
    EventMark begunMark{begun.key(), 7, std::nullopt, clock.now(), std::nullopt, std::nullopt};
    service->sync({begun}, {{begunMark.key, begunMark}});
    EXPECT_EQ(notifier.shown.size(), 1);
}

TEST_F(EventsReminders, MaintenanceAndPractice)
{
    auto service = started();
    MaintenanceReminder strings;
    strings.id = 12;
    strings.title = QStringLiteral("Wax strings");
    strings.nextDate = QDateTime(QDate(2027, 5, 1), QTime(18, 0));
    MaintenanceReminder drill = strings;
    drill.id = 13;
    drill.title = QStringLiteral("Blank bale");
    drill.category = QStringLiteral("practice");
    drill.nextDate = QDateTime(QDate(2027, 5, 3), QTime(0, 0));
    // At 08:00 the strings are due at 18:00 the same day and already count as due. The drill, due
    // on 3 May, stays silent for now.
    service->setMaintenance({strings, drill});
    // Here the number is 2 for something due today, where an event's id would take 0.
    const quint64 id = ReminderService::notificationId(QStringLiteral("maint:12"), 2);
    EXPECT_EQ(notifier.shown, (QList<Shown>{{id, "Maintenance: Wax strings", "Due today", "practice_reminders"}}));
    clock.advanceDays(1);
    timers.advance(ReminderService::checkIntervalMs);
    clock.advanceDays(1);
    timers.advance(ReminderService::checkIntervalMs);
    // One on 1 May, one on 2 May for the overdue strings, and two on 3 May, when the drill falls
    // due as well. The drill comes second in the list, so it is the last entry.
    EXPECT_EQ(notifier.shown.size(), 4);
    EXPECT_EQ(notifier.shown[1].body, QStringLiteral("Overdue since 5/1"));
    EXPECT_EQ(notifier.shown[3].title, QStringLiteral("Practice: Blank bale"));
    // The record carries the day it was made, which lets an overdue reminder come back once each
    // day.
    EXPECT_TRUE(db->getSetting(QStringLiteral("reminded:maint:12:2027-05-03")).has_value());
}

TEST_F(EventsReminders, OffFailedSetUpAndFailedShows)
{
    // Before init the lists are only kept.
    ReminderService early(notifier, clock, timers);
    early.sync({event}, {{mark.key, mark}});
    EXPECT_TRUE(notifier.shown.isEmpty());
    EXPECT_FALSE(early.timerRunning());

    db->setSetting(QStringLiteral("notifications_enabled"), QStringLiteral("0"));
    auto off = started();
    off->sync({event}, {{mark.key, mark}});
    EXPECT_FALSE(off->timerRunning());
    EXPECT_TRUE(notifier.shown.isEmpty());

    db->setSetting(QStringLiteral("notifications_enabled"), QStringLiteral("1"));
    // The setting is on again by now, so the silence that follows comes from the failed set-up
    // alone.
    notifier.setUpFails = true;
    auto failed = started();
    EXPECT_FALSE(failed->initialised());
    failed->sync({event}, {{mark.key, mark}});
    EXPECT_FALSE(failed->timerRunning());
    EXPECT_TRUE(notifier.shown.isEmpty());

    // A failing show is tried again at the next check.
    notifier.setUpFails = false;
    notifier.showFails = true;
    auto flaky = started();
    flaky->sync({event}, {{mark.key, mark}});
    EXPECT_TRUE(notifier.shown.isEmpty());
    notifier.showFails = false;
    timers.advance(ReminderService::checkIntervalMs);
    // The clock has not moved, so this works only if a failed show leaves no record behind. The
    // services started earlier in this test are still alive on the same scheduler, so a count of
    // one also shows that they stay quiet.
    EXPECT_EQ(notifier.shown.size(), 1);
}

TEST_F(EventsReminders, DaysCountAcrossDaylightSavingChanges)
{
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    tzset();
    {
        auto service = started();
        // The spring change (14 March 2027) lies between: days still count as calendar days.
        clock.set(QDateTime(QDate(2027, 3, 13), QTime(23, 30)));
        // Only 23.5 hours pass between these two moments, as the night loses an hour. Counting
        // elapsed hours would give no full day, while the calendar gives two.
        event.startDate = QDateTime(QDate(2027, 3, 15), QTime(0, 0));
        mark.key = event.key();
        mark.reminderDays = 2;
        service->sync({event}, {{mark.key, mark}});
        EXPECT_EQ(notifier.shown.last().body, QStringLiteral("In 2 days · Lancaster, PA"));
        clock.set(QDateTime(QDate(2027, 3, 14), QTime(0, 30)));
        timers.advance(ReminderService::checkIntervalMs);
        EXPECT_EQ(notifier.shown.last().body, QStringLiteral("In 1 day · Lancaster, PA"));
        // The autumn change (7 November 2027).
        clock.set(QDateTime(QDate(2027, 11, 6), QTime(23, 59)));
        // The opposite case: 25 hours and one minute pass, and the dates are again two days apart.
        event.startDate = QDateTime(QDate(2027, 11, 8), QTime(0, 0));
        mark.key = event.key();
        service->sync({event}, {{mark.key, mark}});
        EXPECT_EQ(notifier.shown.last().body, QStringLiteral("In 2 days · Lancaster, PA"));
    }
    if (oldTz.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

} // namespace

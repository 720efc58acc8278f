/*
 * Runs the program's real start-up on a seeded database and checks that events, reminders, nudges
 * and sync end up joined to the same stores. The first test writes its rows, closes the database,
 * and puts a local backend, a recording notifier and a hand-driven scheduler in place before
 * startServices runs, because start-up has to meet them already there. It then drives the
 * reminders through event loads and clock steps. The second test starts the dump program as its
 * own process and checks what it prints.
 */
#include "app/app_services.h"
#include "app/startup.h"
#include "cloud/club_repository.h"
#include "cloud/sync_repository_link.h"
#include "data/app_database.h"
#include "data/event_repository.h"
#include "data/reminder_repository.h"
#include "events/events_test_support.h"
#include "features/events/event_services.h"
#include "frame/manual_scheduler.h"
#include "notifications/nudge_events.h"
#include "notifications/nudge_service.h"
#include "test_paths.h"
#include "platform/notifier.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(EventsStartup, StoreLoadedRemindersAndSyncJoined)
{
    // AppDatabase::open() takes no path, so this variable is what makes the seeding below and the
    // later start-up meet in the same temporary folder.
    TempDataDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    ArcheryEvent today;
    today.source = QStringLiteral("necs");
    today.title = QStringLiteral("Club Shoot");
    today.series = QStringLiteral("Series");
    // Starts at midnight of the current day, so the reminder further down reads "Today" at
    // whatever hour the test runs.
    today.startDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    today.endDate = today.startDate.addDays(1);
    {
        // Lives only in this block: the database is closed again before AppServices comes up on
        // the same data folder.
        std::unique_ptr<AppDatabase> seed = AppDatabase::open();
        seed->db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("Robin")}, {QStringLiteral("created_at"), 0}});
        seed->db().insert(QStringLiteral("events"), today.toRow(QDateTime::currentDateTime()));
        // The mark refers to its event by key, not by row number; isMarked() below is true only
        // because both rows carry today.key().
        EventMark mark{today.key(), 7, EventDetails{}, QDateTime::currentDateTime(), std::nullopt, std::nullopt};
        seed->db().insert(QStringLiteral("event_marks"), mark.toRow());
    }
    // The hosted directories load from a local stand-in that has nothing.
    LoopbackHttpServer backend;
    qputenv("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
    RecordingNotifier notifier;
    ManualScheduler timers;
    // Set before startServices, and cleared again at the end of the test, because the overrides
    // hold plain pointers to the local notifier and timers.
    EventServices::setOverrides({&notifier, nullptr, &timers});
    {
        // The inner block ends the services while the backend, notifier and timers they use are
        // still alive.
        AppServices services;
        startServices(services);
        EventRepository &events = services.registry.get<EventRepository>();
        // An ASSERT, since first() on an empty list in the next check would be invalid.
        ASSERT_EQ(events.events().size(), 1);
        EXPECT_TRUE(events.isMarked(events.events().first()));
        ASSERT_NE(ReminderService::instance(), nullptr);
        EXPECT_TRUE(ReminderService::instance()->initialised());
        EXPECT_EQ(notifier.registered.appUserModelId, QStringLiteral("Orvendal.Quivora"));
        // The nudges see the store's events and marks, and get the taps.
        EXPECT_TRUE(NudgeService::instance().ready());
        const NudgeEvents &nudgeEvents = services.registry.get<NudgeEvents>();
        const QList<UpcomingEvent> upcoming = nudgeEvents.upcoming(30, QDateTime::currentDateTime());
        ASSERT_EQ(upcoming.size(), 1);
        EXPECT_EQ(upcoming.first().key, today.key());
        EXPECT_TRUE(nudgeEvents.isMarked(today.key()));
        // Calls the registered handler by hand, as a tap on the notification would, to show that
        // taps reach the nudge service.
        notifier.registered.onTap(QStringLiteral("nudge:practice"));
        EXPECT_EQ(NudgeService::instance().tapped(), QStringLiteral("nudge:practice"));
        // The service is one shared instance, so a tap left in it would outlast this test.
        NudgeService::instance().clearTapped();

        // The first check comes with the first hand-over after start-up, and shows a reminder once a day.
        EXPECT_TRUE(notifier.shown.isEmpty());
        events.load();
        ASSERT_EQ(notifier.shown.size(), 1);
        EXPECT_EQ(notifier.shown.first().title, QStringLiteral("Club Shoot"));
        EXPECT_EQ(notifier.shown.first().body, QStringLiteral("Today"));
        // Neither a second load nor a full check interval may repeat the reminder on the same day,
        // so the count stays at one.
        events.load();
        timers.advance(ReminderService::checkIntervalMs);
        EXPECT_EQ(notifier.shown.size(), 1);

        // Marks ride the sync with the other mirrored stores, right after the rounds.
        const std::vector<Repository *> &mirrored = services.registry.get<SyncRepositoryLink>().repositories();
        // Guards the index 3 below. The comparison there is by address, so sync must hold the
        // registry's own event store and not a second one over the same table.
        ASSERT_GE(mirrored.size(), 4u);
        EXPECT_EQ(mirrored[3], &events);
        // Lets the club request finish before the block takes the services down.
        EXPECT_TRUE(waitUntil([&] { return !services.registry.get<ClubRepository>().loading(); }));
    }
    EventServices::setOverrides({});
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("QUIVORA_BACKEND_URL");
}

} // namespace

namespace {

TEST(EventsStartup, DumpToolListsEverySource)
{
    QProcess dump;
    dump.start(QStringLiteral(QUIVORA_EVENTS_DUMP), {QStringLiteral("2027-03-01")});
    ASSERT_TRUE(dump.waitForFinished(waitLimitMs));
    const QString out = QString::fromUtf8(dump.readAllStandardOutput());
    EXPECT_EQ(dump.exitCode(), 0) << out.toStdString() << dump.readAllStandardError().toStdString();
    // The id is searched for with its column bars, as in " | asa | ", so the same letters inside a
    // title don't count.
    for (const EventSource *source : eventSources())
        EXPECT_TRUE(out.contains(QStringLiteral(" | ") + source->id() + QStringLiteral(" | "))) << source->id().toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("2027-01-21 – 2027-01-24 | lancaster | Lancaster Archery Classic")));
    // Trimmed first because the output may end in a line break. The total also catches lost or
    // doubled events that the checks per source would miss.
    EXPECT_TRUE(out.trimmed().endsWith(QLatin1String("43 events")));
}

} // namespace

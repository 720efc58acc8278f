// A mark on one device reaches another of the same archer through the real sync
// against the local stand-in backend: the mark, its details, its removal, and a
// mark set again on the second device.

#include "cloud/sync/sync_test_support.h"
#include "cloud/sync_repository_link.h"
#include "data/event_repository.h"

#include <gtest/gtest.h>

namespace {

// Answers every details read at once.
class InstantDetails : public EventDetailsFetcher
{
public:
    void fetch(const ArcheryEvent &, std::function<void(EventDetails)> done) override { done(details); }
    EventDetails details;
};

EventCollaborators withDetails(EventDetailsFetcher *details)
{
    EventCollaborators collaborators;
    collaborators.details = details;
    return collaborators;
}

// A device with the event store tied to its sync as at start-up.
struct EventsDevice
{
    explicit EventsDevice(DevBackend &backend, EventDetailsFetcher *details = nullptr)
        : device(backend), events(*device.database, withDetails(details), device.clock),
          link(device.sync, {&events})
    {
        events.load();
    }
    // The debounced run a store write asked for, to its end.
    void settle() { device.settle(); }

    SyncDevice device;
    EventRepository events;
    SyncRepositoryLink link;
};

class EventsMarkSync : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(backend.isRunning()); }

    QJsonArray remoteMarks() { return backend.rows(QStringLiteral("event_marks")); }

    DevBackend backend;
};

TEST_F(EventsMarkSync, AMarkAndItsRemovalReachTheOtherDevice)
{
    const QString email = QStringLiteral("marks@example.test");
    InstantDetails details;
    details.details.description = QStringLiteral("Two days of FITA & 3D, Café open");
    details.details.registrationUrl = QStringLiteral("https://example.test/register?id=7");
    EventsDevice a(backend, &details);
    a.device.signUp(backend, email);
    EventsDevice b(backend);
    b.device.signIn(email);

    ArcheryEvent event;
    event.source = QStringLiteral("usarchery");
    event.title = QStringLiteral("Indoor Nationals | Sectional");
    event.startDate = QDateTime(QDate(2027, 3, 6), QTime(0, 0));
    event.endDate = QDateTime(QDate(2027, 3, 7), QTime(0, 0));

    // The mark asks for one debounced run, which pushes it under the user's id and the event key.
    a.events.mark(event, 3);
    EXPECT_EQ(a.device.scheduler.active(), 1u);
    a.settle();
    QJsonArray remote = remoteMarks();
    ASSERT_EQ(remote.size(), 1);
    EXPECT_EQ(remote[0][QStringLiteral("key")].toString(), event.key());
    EXPECT_EQ(remote[0][QStringLiteral("user_id")].toString(), a.device.userId());
    EXPECT_EQ(remote[0][QStringLiteral("reminder_days")].toInt(), 3);
    EXPECT_TRUE(remote[0][QStringLiteral("deleted_at")].isNull());

    // The other device's run pulls it, and its store reloads with the mark and its details.
    EXPECT_FALSE(b.events.isMarked(event));
    b.device.run();
    ASSERT_TRUE(b.events.isMarked(event));
    const EventMark mark = *b.events.markFor(event);
    EXPECT_EQ(mark.reminderDays, 3);
    EXPECT_EQ(mark.details, details.details);
    EXPECT_EQ(mark.markedAt, a.events.markFor(event)->markedAt);

    // The removal travels the same way.
    a.device.tick(60000);
    a.events.unmark(event);
    a.settle();
    remote = remoteMarks();
    ASSERT_EQ(remote.size(), 1);
    EXPECT_FALSE(remote[0][QStringLiteral("deleted_at")].isNull());
    b.device.run();
    EXPECT_FALSE(b.events.isMarked(event));
    EXPECT_TRUE(b.events.marks().isEmpty());

    // Marked again on the second device, later: the first one sees the new mark.
    b.device.tick(120000);
    b.events.mark(event, 10);
    b.settle();
    a.device.run();
    ASSERT_TRUE(a.events.isMarked(event));
    EXPECT_EQ(a.events.markFor(event)->reminderDays, 10);
    remote = remoteMarks();
    ASSERT_EQ(remote.size(), 1);
    EXPECT_TRUE(remote[0][QStringLiteral("deleted_at")].isNull());
}

} // namespace

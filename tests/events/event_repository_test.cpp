/*
 * Drives the event store over an in-memory database with a settable clock and fakes for the feed,
 * details, places and reminders. A refresh takes one outcome per source, stores its events and
 * starts place lookups; marks then ask for details and hand the result to the reminders. The fakes
 * for details and places hold their callbacks until the test answers, so states in between can be
 * checked. One test swaps in the real feed over loopback servers. Another changes the process time
 * zone and puts it back.
 */
#include "common/stand_in_event_feed.h"
#include "data/event_repository.h"
#include "events/events_test_support.h"
#include "features/events/event_services.h"
#include "features/events/sources/json_sources.h"

#include <gtest/gtest.h>

namespace {

// Holds each read open until the test answers it, which makes the loading state and overlapping
// reads visible.
class FakeDetails final : public EventDetailsFetcher
{
public:
    void fetch(const ArcheryEvent &event, std::function<void(EventDetails)> done) override
    {
        asked.append(event.key());
        waiting.append(std::move(done));
    }
    // Answers the oldest read, which must exist. It leaves the queue before its callback runs, so
    // a read started from that callback is queued behind the others.
    void answer(const EventDetails &details) { waiting.takeFirst()(details); }
    // Keys in the order of the reads, kept after the answer, so a test can prove that no further
    // read took place.
    QStringList asked;
    QList<std::function<void(EventDetails)>> waiting;
};

// Queues lookups like the details fake, but answers them in batches so that the limit on
// simultaneous lookups can be counted.
class FakePlaces final : public PlaceLookup
{
public:
    void resolve(const QString &place, std::function<void(std::optional<LatLon>, bool)> done) override
    {
        asked.append(place);
        waiting.append({place, std::move(done)});
    }
    // Answers the lookups asked so far (not those they lead to).
    void answerAll()
    {
        // Empties the queue before any callback runs. A callback may start further lookups; they
        // land in the new queue and wait for the next call instead of changing the list being
        // walked.
        const auto batch = std::exchange(waiting, {});
        for (const auto &[place, done] : batch)
            done(known.value(place), !transient.contains(place));
    }
    // Uses the real distance formula, so the range checks work with true miles.
    double miles(const LatLon &a, const LatLon &b) const override { return Geocoder::miles(a.first, a.second, b.first, b.second); }
    // A place missing here resolves to no coordinates, which counts as a "not found" by the
    // service unless it is also listed as transient.
    QHash<QString, std::optional<LatLon>> known;
    // Places whose lookup reports a failed request: the second callback argument is false for
    // them.
    QStringList transient;
    QStringList asked;
    QList<std::pair<QString, std::function<void(std::optional<LatLon>, bool)>>> waiting;
};

// Records how often the store hands over its events and marks, and what it passed last.
class CountingSink final : public EventReminderSink
{
public:
    void sync(const QList<ArcheryEvent> &events, const QMap<QString, EventMark> &marks) override
    {
        ++calls;
        lastEvents = events;
        lastMarks = marks;
    }
    int calls = 0;
    QList<ArcheryEvent> lastEvents;
    QMap<QString, EventMark> lastMarks;
};

// The key is built from source, title and start day, so two calls that agree in these give the
// same event even if the location differs.
ArcheryEvent event(const QString &source, const QString &title, const QDateTime &start,
                   std::optional<QDateTime> end = std::nullopt, const QString &location = {})
{
    ArcheryEvent e;
    e.source = source;
    e.title = title;
    e.series = QStringLiteral("Series");
    e.startDate = start;
    e.endDate = end;
    e.location = location;
    return e;
}

class EventsStore : public ::testing::Test
{
protected:
    // The clock stands at 9:00 on 10 March 2027, and the dates in the tests are chosen around it.
    // The discovered sources are read through a lambda at the time of the call, so a test can fill
    // the list after the store exists.
    EventsStore()
        : db(AppDatabase::openFile(QStringLiteral(":memory:")))
        , clock(QDateTime(QDate(2027, 3, 10), QTime(9, 0)))
        , repo(*db, {&feed, &details, &places, &sink, [this] { return discovered; }}, clock)
    {
    }

    void refreshWith(QList<EventFeed::Outcome> outcomes)
    {
        feed.outcomes = std::move(outcomes);
        repo.refresh();
    }

    std::unique_ptr<AppDatabase> db;
    FakeClock clock;
    StandInEventFeed feed;
    FakeDetails details;
    FakePlaces places;
    CountingSink sink;
    QList<DiscoveredEventSource> discovered;
    // Declared last because it is built from the members above and works with them; as the last
    // one it is also destroyed first.
    EventRepository repo;
};

TEST_F(EventsStore, RefreshReplacesPerSourceAndKeepsFailures)
{
    refreshWith({{"a", "Source A", {event("a", "Old A", localDay(2027, 4, 1))}, std::nullopt},
                 {"b", "Source B", {event("b", "Old B", localDay(2027, 4, 2))}, std::nullopt}});
    ASSERT_EQ(repo.events().size(), 2);
    ChangeCounter changes(&repo);
    // Moves the clock so that the stored times can come only from the second refresh.
    clock.advanceMs(60000);
    // Three outcomes at once: A answers with an empty list and loses its event, B fails and keeps
    // its own, and C sends one key twice, of which the later wins. That leaves Old B and Dup.
    refreshWith({{"a", "Source A", {}, std::nullopt},
                 {"b", "Source B", {}, QStringLiteral("b.example returned 404")},
                 {"c", "Source C",
                  {event("c", "Dup", localDay(2027, 5, 1), std::nullopt, "first"), event("c", "Dup", localDay(2027, 5, 1), std::nullopt, "later")},
                  std::nullopt}});
    ASSERT_EQ(repo.events().size(), 2);
    EXPECT_EQ(repo.events()[0].title, QStringLiteral("Old B"));
    EXPECT_EQ(repo.events()[1].location, QStringLiteral("later"));
    EXPECT_EQ(repo.sourceErrors(), (SourceFailures{{"Source B", "b.example returned 404"}}));
    // The failure of one source is reported under its name and is not an error of the store.
    EXPECT_FALSE(repo.error());
    EXPECT_EQ(repo.lastRefresh(), clock.now());
    // The setting holds local time with milliseconds and no zone, whereas the event rows hold
    // milliseconds since the epoch.
    EXPECT_EQ(db->getSetting(QStringLiteral("events_last_refresh")), clock.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    EXPECT_FALSE(repo.refreshing());
    EXPECT_GE(changes.count(), 2);
    const SqlRows rows = db->db().rawQuery(QStringLiteral("SELECT fetched_at FROM events WHERE source = 'c'"));
    EXPECT_EQ(rows.front().value(QStringLiteral("fetched_at")).toLongLong(), clock.nowMs());

    // Every source failing changes no row but still records the time.
    refreshWith({{"b", "Source B", {}, QStringLiteral("x")}, {"c", "Source C", {}, QStringLiteral("y")}});
    EXPECT_EQ(repo.events().size(), 2);
    EXPECT_EQ(repo.sourceErrors().size(), 2);

    // A second call while one runs returns at once and changes nothing.
    feed.hold = true;
    repo.refresh();
    repo.refresh();
    // Three refreshes have finished and one is held, which makes four; the fifth call never
    // reached the feed.
    EXPECT_EQ(feed.calls, 4);
    EXPECT_TRUE(repo.refreshing());
    feed.finish();
    EXPECT_FALSE(repo.refreshing());
}

TEST_F(EventsStore, BlankPageKeepsLiveMarkedEventsNotYetEnded)
{
    // The three events differ in one respect each: marked and still ahead, marked but over since 9
    // March, and ahead but not marked.
    const ArcheryEvent coming = event("a", "Coming", localDay(2027, 3, 20));
    const ArcheryEvent ended = event("a", "Ended", localDay(2027, 3, 1), localDay(2027, 3, 9));
    const ArcheryEvent plain = event("a", "Plain", localDay(2027, 3, 21));
    refreshWith({{"a", "A", {coming, ended, plain}, std::nullopt}});
    repo.mark(coming);
    repo.mark(ended);
    // An empty answer without an error normally clears the source. A marked event that is still to
    // come survives it, so a page that is blank for a while does not take it from the archer.
    refreshWith({{"a", "A", {}, std::nullopt}});
    ASSERT_EQ(repo.events().size(), 1);
    EXPECT_EQ(repo.events().first().title, QStringLiteral("Coming"));
    EXPECT_EQ(repo.marked().size(), 1);
}

TEST_F(EventsStore, DateQueries)
{
    const ArcheryEvent midnight = event("a", "Midnight", localDay(2027, 3, 10));
    const ArcheryEvent morning = event("a", "Morning", QDateTime(QDate(2027, 3, 10), QTime(9, 0)));
    const ArcheryEvent multi = event("a", "Multi", localDay(2027, 3, 12), localDay(2027, 3, 14));
    // Given out of order on purpose: the query below has to sort by start.
    refreshWith({{"a", "A", {multi, morning, midnight}, std::nullopt}});
    const QDateTime day = localDay(2027, 3, 10);
    QStringList upcoming;
    for (const ArcheryEvent &e : repo.upcoming(30, day))
        upcoming.append(e.title);
    // Midnight is missing because it starts exactly at the moment asked about and has no later
    // end; Morning starts nine hours after it.
    EXPECT_EQ(upcoming, (QStringList{"Morning", "Multi"}));
    // One day ahead reaches Morning but not Multi on the 12th.
    EXPECT_EQ(repo.upcoming(1, day).size(), 1);
    EXPECT_EQ(repo.onDay(QDate(2027, 3, 10)).size(), 2);
    // Both the first and the last day belong to the event: days 12 to 14 find it, 11 and 15 do
    // not.
    for (int d = 11; d <= 15; ++d)
        EXPECT_EQ(repo.onDay(QDate(2027, 3, d)).size(), (d >= 12 && d <= 14) ? 1 : 0) << d;
    // The key leaves out the time of day and writes month and day without leading zeros. Marks are
    // stored under it, so a change of format would part them from their events.
    EXPECT_EQ(event("asa", "Open", QDateTime(QDate(2025, 3, 7), QTime(18, 30))).key(), QStringLiteral("asa|Open|2025-3-7"));
    EXPECT_FALSE(repo.markedOnDay(QDate(2027, 3, 13)));
    repo.mark(multi);
    // A middle day counts too, not just the start or the end.
    EXPECT_TRUE(repo.markedOnDay(QDate(2027, 3, 13)));
}

TEST_F(EventsStore, MarksKeepDetailsAndHandOverToReminders)
{
    const ArcheryEvent open = event("a", "Open", localDay(2027, 3, 17), std::nullopt, "Erie, PA");
    const ArcheryEvent gone = event("a", "Gone", localDay(2027, 3, 8), localDay(2027, 3, 9));
    const ArcheryEvent today = event("a", "Today", localDay(2027, 3, 1), localDay(2027, 3, 10));
    refreshWith({{"a", "A", {open, gone, today}, std::nullopt}});
    // The refresh may already have called the sink, so the check below counts from here.
    const int before = sink.calls;

    repo.mark(open);
    EXPECT_EQ(sink.calls, before + 1);
    EXPECT_TRUE(sink.lastMarks.contains(open.key()));
    // Marking starts the read of the details by itself.
    ASSERT_EQ(details.asked, QStringList{open.key()});
    EXPECT_TRUE(repo.detailsLoading(open));
    // A second read while the first runs answers empty details at once.
    std::optional<EventDetails> second;
    repo.fetchDetails(open, [&](EventDetails d) { second = d; });
    EXPECT_EQ(second, EventDetails{});
    // The answer is written into the mark, where it stays available without another read.
    details.answer(EventDetails{"About", "1 Main St", "", "", ""});
    EXPECT_EQ(repo.markFor(open)->details->description, QStringLiteral("About"));

    const QDateTime firstMarked = repo.markFor(open)->markedAt;
    clock.advanceMs(5000);
    // Marking again changes the reminder and nothing else: the first time and the details stay,
    // and no new read begins.
    repo.mark(open, 3);
    EXPECT_EQ(repo.markFor(open)->reminderDays, 3);
    EXPECT_EQ(repo.markFor(open)->markedAt, firstMarked);
    EXPECT_EQ(repo.markFor(open)->details->description, QStringLiteral("About"));
    EXPECT_EQ(details.asked.size(), 1);

    repo.mark(gone);
    repo.mark(today, 0);
    QStringList marked;
    for (const ArcheryEvent &e : repo.marked())
        marked.append(e.title);
    // Sorted by start. Gone ended on the 9th and is left out; Today ends on the 10th and still
    // counts at 9:00, because the last day counts in full.
    EXPECT_EQ(marked, (QStringList{"Today", "Open"}));
    // 3 calendar days before 17 March is 14 March: not yet open on the 10th.
    EXPECT_EQ(repo.reminders().size(), 1);
    // Half past midnight on the 14th lies inside the window of Open, which begins with the
    // calendar day and not at the hour of the mark.
    clock.set(QDateTime(QDate(2027, 3, 14), QTime(0, 30)));
    EXPECT_EQ(repo.reminders().size(), 1); // "Today" has ended by now
    EXPECT_EQ(repo.reminders().first().title, QStringLiteral("Open"));

    // Unmark, reload, mark again: the row comes back live with a new markedAt and details are read again.
    repo.unmark(open);
    EXPECT_FALSE(repo.isMarked(open));
    // Reads the marks from the database again, which proves that the removal was stored and not
    // just applied in memory.
    repo.load();
    EXPECT_FALSE(repo.isMarked(open));
    const SqlRows row = db->db().rawQuery(QStringLiteral("SELECT deleted_at, updated_at FROM event_marks WHERE key = ?"), {open.key()});
    // A removed mark keeps its row and is flagged with the time of the change; a sync can pass the
    // removal on that way.
    EXPECT_EQ(row.front().value(QStringLiteral("deleted_at")), row.front().value(QStringLiteral("updated_at")));
    repo.mark(open);
    EXPECT_EQ(repo.markFor(open)->markedAt, clock.now());
    // The fourth entry shows that the details of the first mark were not taken over. A repeated
    // mark without a removal in between added none.
    EXPECT_EQ(details.asked, (QStringList{open.key(), gone.key(), today.key(), open.key()}));
}

TEST_F(EventsStore, PlacesAreLookedUpOnceAndOnlyServiceAnswersStay)
{
    QList<ArcheryEvent> list;
    for (int i = 0; i < 7; ++i)
        list.append(event("a", QStringLiteral("E%1").arg(i), localDay(2027, 4, 1 + i), std::nullopt, QStringLiteral("Town %1, PA").arg(i)));
    // The same town as the first event but with spaces around it. Eight events therefore need
    // seven lookups.
    list.append(event("a", "Again", localDay(2027, 4, 9), std::nullopt, QStringLiteral(" Town 0, PA ")));
    places.known.insert(QStringLiteral("Town 0, PA"), LatLon{40.0, -77.0});
    places.transient.append(QStringLiteral("Town 1, PA"));
    refreshWith({{"a", "A", list, std::nullopt}});
    EXPECT_TRUE(repo.geocoding());
    // At most four lookups run at once; the other three wait for answers.
    ASSERT_EQ(places.waiting.size(), 4);
    ChangeCounter changes(&repo);
    places.answerAll();
    // Four answers lead to one change notice, so views are not redrawn for every place.
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(places.waiting.size(), 3);
    places.answerAll();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(repo.geocoding());
    EXPECT_EQ(places.asked.size(), 7);
    // The place is trimmed here as well, so callers may pass the text as the site wrote it.
    EXPECT_EQ(repo.coordsFor(QStringLiteral("  Town 0, PA")), (LatLon{40.0, -77.0}));
    // A failed request is not stored: the next run asks again; a "not found" is kept.
    EXPECT_EQ(db->db().rawQuery(QStringLiteral("SELECT * FROM geocache")).size(), 6);

    // The outer optional tells whether the callback ran, the inner one whether a place was found.
    std::optional<std::optional<LatLon>> answer;
    repo.resolvePlace(QStringLiteral(" Town 0, PA "), [&](std::optional<LatLon> p) { answer = p; });
    EXPECT_EQ(answer, std::optional<std::optional<LatLon>>(LatLon{40.0, -77.0}));
    // Still seven: the answer came from the stored places.
    EXPECT_EQ(places.asked.size(), 7);
    int shared = 0;
    repo.resolvePlace(QStringLiteral("Home, OH"), [&](std::optional<LatLon>) { ++shared; });
    repo.resolvePlace(QStringLiteral("Home, OH "), [&](std::optional<LatLon>) { ++shared; });
    // Both requests name the same place once trimmed, so they share one lookup, and its answer
    // goes to both callbacks.
    EXPECT_EQ(places.waiting.size(), 1);
    places.answerAll();
    EXPECT_EQ(shared, 2);

    // One degree of longitude west of Town 0 at latitude 40: about 69.1 miles times the cosine of
    // 40 degrees, which is 52.9.
    const LatLon home{40.0, -78.0};
    const ArcheryEvent near = list[0];
    const ArcheryEvent unknown = list[2];
    EXPECT_NEAR(*repo.milesFrom(near, home), 52.9, 0.5);
    // Without a limit or without a home there is nothing to compare, so even an event with an
    // unknown place passes. With both set, as two lines below, it is left out.
    EXPECT_TRUE(repo.inRange(unknown, home, 0));
    EXPECT_TRUE(repo.inRange(unknown, std::nullopt, 50));
    EXPECT_FALSE(repo.inRange(unknown, home, 50));
    EXPECT_TRUE(repo.inRange(near, home, 60));
    EXPECT_FALSE(repo.inRange(near, home, 50));
    repo.mark(unknown);
    // A mark outweighs the distance filter: the same call was false before it.
    EXPECT_TRUE(repo.inRange(unknown, home, 50));
}

TEST_F(EventsStore, RefreshViaRealSources)
{
    EventSitesHarness sites;
    // A site that is down: its name and text are recorded and its rows stay.
    sites.site(QStringLiteral("nfaa")).removeRoute(QStringLiteral("/events/national-tournaments"));
    // Put straight into the table, as if left by an earlier refresh. It is the one NFAA row
    // counted below, since that source fails.
    db->db().insert(QStringLiteral("events"), event("nfaa", "Kept", localDay(2027, 8, 1)).toRow(clock.now()));
    LoopbackHttpServer &catalogSite = sites.site(QStringLiteral("tribe:mi.example.org"));
    catalogSite.route(QStringLiteral("/wp-json/tribe/events/v1/events"),
                      QByteArray(R"({"events":[{"title":"Michigan Open","start_date":"2027-06-05 09:00:00"}]})"));
    sites.install();
    // The first entry is a host that the built-in sources already cover, so it must not be read a
    // second time.
    discovered = {{EventSites::wisconsinHost(), "Duplicate", "WI"}, {"mi.example.org", "", "MI"}};

    SourceEventFeed realFeed;
    // Exchanges the feed and keeps the other fakes, so details and places still cause no requests.
    repo.setCollaborators({&realFeed, &details, &places, &sink, [this] { return discovered; }});
    bool done = false;
    repo.refresh([&] { done = true; });
    // The real feed answers through the event loop, so the result is not there when refresh
    // returns.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(repo.sourceErrors().keys(), QStringList{"NFAA"});
    EXPECT_TRUE(repo.sourceErrors().value("NFAA").endsWith(QLatin1String(" returned 404")));
    QMap<QString, int> perSource;
    for (const ArcheryEvent &e : repo.events())
        ++perSource[e.source];
    EXPECT_EQ(perSource, (QMap<QString, int>{{"worldarchery", 3}, {"usarchery", 3}, {"nfaa", 1}, {"asa", 4}, {"asa_qualifiers", 3},
                                              {"ibo", 5}, {"ibo_challenge", 2}, {"vnc", 2}, {"lancaster", 1}, {"wiarchery", 3},
                                              {"expos", 8}, {"necs", 4}, {"r100", 3}, {"tribe:mi.example.org", 1}}));
    const auto found = std::find_if(repo.events().begin(), repo.events().end(),
                                    [](const ArcheryEvent &e) { return e.title == QLatin1String("Michigan Open"); });
    ASSERT_NE(found, repo.events().end());
    // A copy: the refresh below replaces the list the iterator points into.
    const ArcheryEvent michigan = *found;
    EXPECT_EQ(michigan.series, QStringLiteral("MI shoots"));
    // One request although the host is both built in and discovered.
    EXPECT_EQ(sites.site("tribe:" + EventSites::wisconsinHost()).requests().size(), 1);

    // A second refresh of the same pages changes nothing but the ids; a marked event stays marked.
    const qsizetype count = repo.events().size();
    repo.mark(michigan);
    // The site now lists nothing. The marked event in June is still ahead of the clock, so it
    // stays and the total does not change.
    catalogSite.route(QStringLiteral("/wp-json/tribe/events/v1/events"), QByteArray(R"({"events":[]})"));
    done = false;
    repo.refresh([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(repo.events().size(), count);
    EXPECT_TRUE(repo.isMarked(michigan));
}

TEST_F(EventsStore, CalendarDaysAcrossDaylightSavingChanges)
{
    const QByteArray oldTz = qgetenv("TZ");
    // Sets a zone with daylight saving for the whole process; tzset makes the C library read it.
    // Both have to happen before the dates below are built.
    qputenv("TZ", "America/New_York");
    tzset();
    {
        // Spring (14 March) and autumn (7 November 2027): the windows open at local midnight.
        const ArcheryEvent spring = event("a", "Spring", localDay(2027, 3, 16));
        const ArcheryEvent autumn = event("a", "Autumn", localDay(2027, 11, 9), localDay(2027, 11, 10));
        refreshWith({{"a", "A", {spring, autumn}, std::nullopt}});
        repo.mark(spring, 2);
        repo.mark(autumn, 2);
        // Two calendar days before 16 March is midnight on the 14th. The clocks go forward that
        // day, so 48 hours would lead back to 23:00 on the 13th and the window would already be
        // open here.
        clock.set(QDateTime(QDate(2027, 3, 13), QTime(23, 59)));
        EXPECT_TRUE(repo.reminders().isEmpty());
        clock.set(QDateTime(QDate(2027, 3, 14), QTime(0, 0)));
        EXPECT_EQ(repo.reminders().size(), 1);
        clock.set(QDateTime(QDate(2027, 11, 6), QTime(23, 59)));
        EXPECT_TRUE(repo.reminders().isEmpty());
        // The autumn case is the reverse: the day has 25 hours, so counting back 48 hours from 9
        // November gives 1:00 on the 7th and the window would still be closed at midnight.
        clock.set(QDateTime(QDate(2027, 11, 7), QTime(0, 0)));
        EXPECT_EQ(repo.reminders().size(), 1);
        EXPECT_EQ(repo.onDay(QDate(2027, 11, 10)).size(), 1);
        // The event began that morning, but its last day is still to come, so it is listed.
        EXPECT_EQ(repo.upcoming(5, QDateTime(QDate(2027, 11, 9), QTime(23, 0))).size(), 1);
        EXPECT_EQ(autumn.key(), QStringLiteral("a|Autumn|2027-11-9"));
    }
    // An unset variable reads as empty, so it is removed again rather than set to an empty value.
    // Later tests in the process depend on this.
    if (oldTz.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST(EventsStoreRunList, CatalogSitesJoinTheBuiltInSources)
{
    const auto list = SourceEventFeed::runList({{EventSites::wisconsinHost(), "Dup", ""},
                                                {"club.example.org", "", ""},
                                                {"mi.example.org", "Michigan Clubs", "MI"}});
    // Thirteen built-in sources and two of the three given sites; the host that is already built
    // in is not added again.
    ASSERT_EQ(list.size(), 15);
    QStringList ids;
    for (const auto &source : list)
        ids.append(source->id());
    // Built-in sources come first and the sites follow in the order given, which is why the casts
    // below can use positions 13 and 14.
    EXPECT_EQ(ids, (QStringList{"worldarchery", "usarchery", "nfaa", "asa", "asa_qualifiers", "ibo", "ibo_challenge", "vnc",
                                "lancaster", "wiarchery", "expos", "necs", "r100", "tribe:club.example.org", "tribe:mi.example.org"}));
    const auto *club = dynamic_cast<const TribeEventsSource *>(list[13].get());
    EXPECT_EQ(club->name(), QStringLiteral("club.example.org"));
    EXPECT_EQ(club->series(), QStringLiteral("Club shoots"));
    EXPECT_EQ(dynamic_cast<const TribeEventsSource *>(list[14].get())->series(), QStringLiteral("MI shoots"));
}

} // namespace

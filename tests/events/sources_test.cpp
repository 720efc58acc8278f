/*
 * Runs the event sources against pages and feeds served over loopback HTTP, and compares the
 * events they yield as whole lists, in order. Each test has its own set of sites, so a route
 * changed in one does not reach another. Where a case needs special input, the static readers are
 * called directly with the text, the page address and, for most, the day taken as today. The last
 * test follows one download from the request through the reading thread back to the caller's
 * thread.
 */
#include "events/events_test_support.h"
#include "features/events/sources/fixed_sources.h"
#include "features/events/sources/json_sources.h"
#include "features/events/sources/page_sources.h"
#include "features/events/sources/source_support.h"
#include "features/events/sources/text_sources.h"

#include "features/events/html/html_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// The telling fields of an event, for whole-list comparisons.
struct Seen
{
    QString title;
    QDate start;
    // Empty when the event names no end, which differs from an end on the starting day: among the
    // club dates below, one event has no end and another ends on the day it starts.
    std::optional<QDate> end;
    QString location;
    QString url;
    QString series;
    // Lets whole vectors be compared with one expectation. A field added to the struct joins the
    // comparison by itself.
    bool operator==(const Seen &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failed comparison would print raw bytes.
void PrintTo(const Seen &seen, std::ostream *os)
{
    *os << seen.title.toStdString() << " | " << seen.start.toString(Qt::ISODate).toStdString() << " - "
        << (seen.end ? seen.end->toString(Qt::ISODate).toStdString() : std::string("none")) << " | "
        << seen.location.toStdString() << " | " << seen.url.toStdString() << " | " << seen.series.toStdString();
}

// Reduces events to their telling fields and checks on the way that each carries the id of its
// source. Times of day are dropped here; the test on local midnights covers them.
std::vector<Seen> seen(const QList<ArcheryEvent> &events, const QString &source)
{
    std::vector<Seen> out;
    for (const ArcheryEvent &event : events) {
        EXPECT_EQ(event.source, source);
        out.push_back({event.title, event.startDate.date(),
                       event.endDate ? std::optional<QDate>(event.endDate->date()) : std::nullopt, event.location, event.url,
                       event.series});
    }
    return out;
}

// An expectation rather than an assertion, because GoogleTest's fatal assertions need a function
// that returns void. After an error the events are still returned, so the caller's comparison
// fails too and shows what was read.
std::vector<Seen> fetched(const EventSource &source)
{
    const FetchOutcome outcome = fetchNow(source);
    EXPECT_FALSE(outcome.error) << outcome.error.value_or(QString()).toStdString();
    return seen(outcome.events, source.id());
}

class EventsSources : public ::testing::Test
{
protected:
    // The base address a site has in this test. Links a page gives relative to itself are expected
    // under it, while links with a host of their own are expected unchanged.
    QString origin(const char *key) { return sites.environment.sites.base(QLatin1String(key)).toString(); }
    EventSitesHarness sites;
};

// The three rows differ in what they carry: a level added to the series or none, an end date or
// none, and a link of their own or just the site's address.
TEST_F(EventsSources, UsaArcheryRows)
{
    const QString o = origin("usarchery");
    EXPECT_EQ(fetched(UsaArcherySource()),
              (std::vector<Seen>{
                  {"Arizona Cup & Desert Shoot", QDate(2027, 3, 20), QDate(2027, 3, 23), "AZ", o + "/events/arizona-cup?id=12&y=2027",
                   "USA Archery · National"},
                  {"Gator Cup", QDate(2027, 4, 9), QDate(2027, 4, 11), "FL", o, "USA Archery"},
                  {"Outdoor Nationals", QDate(2027, 8, 3), std::nullopt, "OH", "https://www.usarchery.org/events/outdoor-nationals",
                   "USA Archery · National Championship"},
              }));
}

TEST_F(EventsSources, LargestPageReadsEveryRow)
{
    // Latin-1 turns each byte into one character and has no en dash, so the dash expected in the
    // first title has to come from the reader's decoding of the page.
    const QString html = QString::fromLatin1(eventsFixture("usarchery/find-an-event-full.html"));
    // The day is passed in, so the count of rows does not change with the date on which the test
    // runs.
    const QList<ArcheryEvent> events = UsaArcherySource::parse(html, QUrl(QStringLiteral("https://www.usarchery.org/events/find-an-event")),
                                                               QDate(2027, 3, 1));
    // An assertion, because the lines below index into the list.
    ASSERT_EQ(events.size(), 5933);
    EXPECT_TRUE(events.first().title.endsWith(QStringLiteral("Event #0 \u2013 Caf\u00e9 r\u00e9sum\u00e9")));
    EXPECT_EQ(events.first().url, QStringLiteral("https://www.usarchery.org"));
    EXPECT_EQ(events[1].url, QStringLiteral("https://www.usarchery.org/events/event-1?id=1&from=list"));
}

// Each read works out a day's local midnight once, in the zone of that read: a later
// read in another zone gets that zone's midnights.
TEST_F(EventsSources, DaysAreLocalMidnightsOfEachRead)
{
    const QString html = QString::fromLatin1(eventsFixture("usarchery/find-an-event.html"));
    const QUrl page(QStringLiteral("https://www.usarchery.org/events/find-an-event"));
    const QByteArray oldTz = qgetenv("TZ");
    std::vector<qint64> starts;
    for (const char *zone : {"America/New_York", "Asia/Tokyo"}) {
        qputenv("TZ", zone);
        tzset();
        // The same page and the same day are read in both zones, so any difference in the starts
        // comes from the zone. A midnight kept from the first read would show up in the second.
        const QList<ArcheryEvent> events = UsaArcherySource::parse(html, page, QDate(2027, 3, 1));
        ASSERT_FALSE(events.isEmpty());
        for (const ArcheryEvent &event : events) {
            EXPECT_EQ(event.startDate, QDateTime(event.startDate.date(), QTime(0, 0))) << zone;
            EXPECT_EQ(event.startDate.time(), QTime(0, 0)) << zone;
        }
        // The first event starts on 20 March in both reads, which makes the two instants
        // comparable.
        starts.push_back(events.first().startDate.toMSecsSinceEpoch());
    }
    // A null value means the variable was not set at all. It is then removed again, not left
    // behind as an empty one.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    // The C library keeps the old zone until it is told to read the variable again.
    tzset();
    // 20 March 2027: New York is on daylight time (UTC-4), Tokyo at UTC+9.
    EXPECT_EQ(starts[0] - starts[1], qint64(13) * 3600 * 1000);
}

// Neither block yields a place, so the location stays empty and is not filled with a guess.
TEST_F(EventsSources, NfaaBlocks)
{
    const QString o = origin("nfaa");
    EXPECT_EQ(fetched(NfaaSource()),
              (std::vector<Seen>{
                  {"Indoor Nationals & Vegas Qualifier", QDate(2027, 3, 20), QDate(2027, 3, 21), "",
                   o + "/events/national-tournaments/indoor-nationals", "NFAA National"},
                  {"Outdoor Nationals", QDate(2027, 7, 16), QDate(2027, 7, 18), "",
                   "https://www.nfaausa.com/events/national-tournaments/outdoor-nationals", "NFAA National"},
              }));
}

// An event without a place or a link is still listed, with both fields empty, so a missing detail
// does not cost the whole entry.
TEST_F(EventsSources, AsaMenuAndClubTable)
{
    const QString o = origin("asa");
    EXPECT_EQ(fetched(AsaSource()),
              (std::vector<Seen>{
                  {"Southern Classic", QDate(2027, 2, 25), QDate(2027, 2, 28), "Foley, AL", o + "/events/southern-classic/", "ASA Pro/Am"},
                  {"Hoyt Pro/Am", QDate(2027, 4, 8), QDate(2027, 4, 11), "Cullman, AL", o + "/events/hoyt-pro-am/", "ASA Pro/Am"},
                  {"Classic To Be Placed", QDate(2027, 5, 13), QDate(2027, 5, 16), "", "", "ASA Pro/Am"},
                  // A relative link resolves against the listing page, not glued to the host.
                  {"Iron Man", QDate(2027, 6, 24), QDate(2027, 6, 27), "Texarkana, TX", o + "/events/e.php", "ASA Pro/Am"},
              }));
    // The club events are expected with the address of the listing page as their link. Their
    // location is the club, followed by the state where one is known.
    const QString page = o + "/federation-clubs/qualifier-champ-dates/";
    EXPECT_EQ(fetched(AsaQualifiersSource()),
              (std::vector<Seen>{
                  {"Hoover Archery Club (ASA qualifier)", QDate(2027, 3, 6), QDate(2027, 3, 7), "Hoover Archery Club, AL", page,
                   "ASA club qualifier"},
                  {"Peach State Bowhunters (ASA club championship)", QDate(2027, 4, 17), std::nullopt, "Peach State Bowhunters, GA",
                   page, "ASA club championship"},
                  {"Lone Club (ASA qualifier)", QDate(2027, 5, 1), QDate(2027, 5, 1), "Lone Club", page, "ASA club qualifier"},
              }));
    // Two-digit years fall in the 2000s, so 99 is 2099, and blanks around the date are ignored. A
    // year of three digits is refused, not cut to two.
    EXPECT_EQ(AsaQualifiersSource::clubDate(QStringLiteral(" 12/31/99 ")), QDate(2099, 12, 31));
    EXPECT_EQ(AsaQualifiersSource::clubDate(QStringLiteral("12/31/999")), std::nullopt);
}

TEST_F(EventsSources, IboScheduleAndChampionships)
{
    const QString page = origin("ibo") + "/schedule";
    // Most entries fall back on the schedule's own address, but one is expected without any link.
    // The Triple Crown legs are separate events, told apart by the leg number in their titles.
    EXPECT_EQ(fetched(IboSource()),
              (std::vector<Seen>{
                  {"IBO Indoor Nationals", QDate(2027, 3, 12), QDate(2027, 3, 14), "Cleveland, OH",
                   "https://www.3dscoring.com/results/ibo-indoor", "IBO"},
                  {"Fifth Is Read", QDate(2027, 5, 2), QDate(2027, 5, 3), "Tremont, PA", "", "IBO"},
                  {"2027 IBO TRIPLE CROWN, leg 2", QDate(2027, 6, 4), QDate(2027, 6, 6), "Bloomsburg, PA", page, "IBO"},
                  {"2027 IBO TRIPLE CROWN, leg 3 (Mountain Creek Archers)", QDate(2027, 7, 9), QDate(2027, 7, 11), "", page, "IBO"},
                  {"IBO WORLD CHAMPIONSHIP", QDate(2027, 8, 5), QDate(2027, 8, 8), "Snowshoe Mountain, WV", page, "IBO"},
              }));
    const QString challenge = origin("ibo") + "/2027-ibo-3d-challenge-ibo-bullseye-events";
    EXPECT_EQ(fetched(IboChallengeSource()),
              (std::vector<Seen>{
                  {"IBO National Championship (3D Challenge & Bullseye)", QDate(2027, 7, 22), QDate(2027, 7, 25),
                   "Sunset Valley Archers, Marshall, NC", challenge, "IBO 3D Challenge & Bullseye"},
                  {"IBO World Championship (3D Challenge & Bullseye)", QDate(2027, 9, 9), QDate(2027, 9, 12),
                   "Hawk Hollow, Hillsville, VA", challenge, "IBO 3D Challenge & Bullseye"},
              }));
    // Every reference is decoded in the text lines, not only the no-break space.
    const HtmlDocument document = HtmlDocument::parse(QStringLiteral("<p>Rod &amp; Gun&nbsp;Club &lt;3&gt;<br>Erie,&#160;PA 16501-1234</p>"));
    // The line break splits the paragraph into two lines, and the no-break spaces come out as
    // plain ones, which the place reader's input relies on.
    const QStringList lines = IboSource::lines(document.selectFirst(QStringLiteral("p")));
    EXPECT_EQ(lines, (QStringList{"Rod & Gun Club <3>", "Erie, PA 16501-1234"}));
    // Picks the line that has a town and a state, and drops the postal code: "Erie, PA 16501-1234"
    // gives "Erie, PA".
    EXPECT_EQ(IboSource::place(lines), QStringLiteral("Erie, PA"));
}

TEST_F(EventsSources, VncR100AndLancaster)
{
    const QString vnc = origin("vnc");
    EXPECT_EQ(fetched(VncSource()),
              (std::vector<Seen>{
                  {"VNC Fort Smith", QDate(2027, 4, 23), QDate(2027, 4, 25), "Fort Smith", vnc + "/pages/fort-smith", "Vornel Challenge"},
                  {"VNC Great Bend", QDate(2027, 9, 10), QDate(2027, 9, 12), "Great Bend", vnc, "Vornel Challenge"},
              }));
    // The place is read out of the title. "Dallas/Fort Worth, tx" gives the first town and the
    // state in capitals, "Dallas, TX", while the title keeps its spelling. A title with no town
    // and state serves as the location itself.
    const QString r100 = origin("r100") + "/product-category/events/";
    EXPECT_EQ(fetched(R100Source()),
              (std::vector<Seen>{
                  {"2027 R100 Fort Worth, TX (Hosted by Tarrant Archers)", QDate(2027, 5, 21), QDate(2027, 5, 23), "Fort Worth, TX",
                   "https://www.r100archery.com/event/fort-worth", "R100 National Archery Tour"},
                  {"2027 r100 Dallas/Fort Worth, tx", QDate(2027, 6, 11), QDate(2027, 6, 13), "Dallas, TX", r100,
                   "R100 National Archery Tour"},
                  {"Season Finale", QDate(2027, 10, 8), std::nullopt, "Season Finale", r100, "R100 National Archery Tour"},
              }));
    EXPECT_EQ(fetched(LancasterClassicSource()),
              (std::vector<Seen>{{"2027 Lancaster Archery Classic", QDate(2027, 1, 21), QDate(2027, 1, 24),
                                  "Spooky Nook Sports, Manheim, PA", origin("lancaster") + "/schedule",
                                  "Lancaster Archery Classic"}}));
    // A schedule across New Year ends in the next year; a page without its year heading yields nothing.
    const QUrl page(QStringLiteral("https://example.org/schedule"));
    // The heading gives one year, 2027, for the whole schedule. The end in January comes before
    // the start in December, so it is moved to 2028.
    const QList<ArcheryEvent> across = LancasterClassicSource::parse(
        QStringLiteral("<body>2027 SCHEDULE Thursday, December 30 ... Sunday, January 2</body>"), page);
    ASSERT_EQ(across.size(), 1);
    EXPECT_EQ(across.first().endDate->date(), QDate(2028, 1, 2));
    EXPECT_TRUE(LancasterClassicSource::parse(QStringLiteral("<body>Thursday, January 21</body>"), page).isEmpty());
}

// An event that ended the day before is still listed. The expected lists are not sorted by date,
// so the sources keep an order of their own and the comparison depends on it.
TEST_F(EventsSources, JsonFeeds)
{
    EXPECT_EQ(fetched(WorldArcherySource()),
              (std::vector<Seen>{
                  {"Gator Cup International", QDate(2027, 4, 9), QDate(2027, 4, 11), "Newberry, FL", "",
                   "World Archery · World Ranking Event"},
                  {"Yesterday Ended", QDate(2027, 2, 25), QDate(2027, 2, 28), "Chula Vista, CA", "", "World Archery · National"},
                  {"Texas Shootout", QDate(2027, 6, 1), std::nullopt, "TX", "", "World Archery"},
              }));
    // One cancelled competition from last week ends the paging after this page.
    EXPECT_EQ(sites.site(QStringLiteral("worldarchery")).requests().size(), 1);

    EXPECT_EQ(fetched(TribeEventsSource::wisconsin()),
              (std::vector<Seen>{
                  {"Spring 3D Shoot \u2013 Day 1", QDate(2027, 4, 10), QDate(2027, 4, 10), "Wausau, WI",
                   "https://www.wiarchery.org/event/spring-3d/", "WI 3D shoots"},
                  {"Bob\u2019s Fall Classic", QDate(2027, 9, 18), std::nullopt, "", "https://www.wiarchery.org/event/fall/", "WI 3D shoots"},
                  {"2027", QDate(2027, 5, 1), std::nullopt, "WI", "", "WI 3D shoots"},
              }));
    // The feed is asked from the test's own day onwards, with 50 events a page, so the filtering
    // by date starts on the server.
    const LoopbackHttpServer::Request request = sites.site("tribe:" + EventSites::wisconsinHost()).recorded().last();
    EXPECT_EQ(request.query, QStringLiteral("start_date=2027-03-01&per_page=50"));
}

TEST_F(EventsSources, WorldArcheryPagesOnAndFailsWhole)
{
    LoopbackHttpServer &server = sites.site(QStringLiteral("worldarchery"));
    QJsonArray full;
    // Exactly as many entries as the request's page size of 50. A full page makes the source ask
    // for the next one.
    for (int i = 0; i < 50; ++i)
        full.append(QJsonObject{{"Name", QStringLiteral("Comp %1").arg(i)}, {"DFrom", "2027-05-01"}});
    // Pages are counted from 0, so the two routes below are the first and the second request.
    const QString page = QStringLiteral("/?v=3&content=COMPETITIONS&RBP=50&Country=USA&Page=%1");
    server.route(page.arg(0), QJsonDocument(full).toJson());
    // A plain array is accepted too. Its single entry brings the total to 51, and a page that is
    // not full ends the paging.
    server.route(page.arg(1), QByteArray("[{\"Name\": \"Bare list\", \"DFrom\": \"2027-06-01\"}]"));
    const FetchOutcome outcome = fetchNow(WorldArcherySource());
    EXPECT_EQ(outcome.events.size(), 51);
    EXPECT_EQ(outcome.events.last().title, QStringLiteral("Bare list"));

    // The second page is valid JSON of the wrong shape. The 50 events already read from the first
    // page are dropped with it, so a partial list is never passed off as complete.
    server.route(page.arg(1), QByteArray("{\"items\": {\"not\": \"a list\"}}"));
    const FetchOutcome broken = fetchNow(WorldArcherySource());
    EXPECT_TRUE(broken.error);
    EXPECT_TRUE(broken.events.isEmpty());
}

TEST_F(EventsSources, ExposAndFixedList)
{
    const auto expos = fetched(ExpoSource());
    // The indexes used below need all eight shows in their usual order.
    ASSERT_EQ(expos.size(), 8u);
    EXPECT_EQ(expos[0].start, QDate(2028, 1, 6)); // last year's show lies more than 30 days back
    EXPECT_EQ(expos[1].start, QDate(2027, 2, 6)); // within the last 30 days: it is the earlier
    EXPECT_EQ(expos[1].end, QDate(2027, 2, 14));
    EXPECT_EQ(expos[4].title, QStringLiteral("Illinois Deer & Turkey Expo"));
    EXPECT_EQ(expos[4].start, QDate(2027, 12, 30)); // a range across New Year starts a year earlier
    EXPECT_EQ(expos[4].end, QDate(2028, 1, 2));
    // Fetched once more as plain events, because the reduced form used for comparisons leaves out
    // the kind.
    const FetchOutcome outcome = fetchNow(ExpoSource());
    for (const ArcheryEvent &event : outcome.events)
        EXPECT_EQ(event.kind, event.title == QLatin1String("The Vegas Shoot") ? "tournament" : "expo") << event.title.toStdString();

    // A show page that fails drops that show only.
    sites.site(QStringLiteral("deerexpo")).route(QStringLiteral("/deer-and-turkey-expo/ohio/"), "down", 500);
    EXPECT_EQ(fetchNow(ExpoSource()).events.size(), 7);

    const ExpoSource::Show show = ExpoSource::shows().first();
    const QUrl page(QStringLiteral("https://example.org/"));
    const QDateTime now = eventsTestNow();
    // Reads one line of text as the page of the first show. The result is empty when no usable
    // date is found.
    const auto read = [&](const char *body) { return ExpoSource::parse(show, QString::fromUtf8(body), page, now); };
    // The year stands once, at the end, and counts for both dates.
    EXPECT_EQ(read("<body>Jan 30 - Feb 2, 2028</body>")->endDate->date(), QDate(2028, 2, 2));
    EXPECT_FALSE(read("<body>Oct 22, 2028</body>")); // 600 days ahead
    // Without a year the date is not guessed, and a year long past is refused on the next line.
    EXPECT_FALSE(read("<body>March 12</body>"));
    EXPECT_FALSE(read("<body>March 12, 1999</body>"));
    // The dereference matters: the show itself is still read, only its end is missing.
    EXPECT_FALSE(read("<body>Jan 30 - 2, 2028</body>")->endDate); // an end before its start is dropped

    const QList<ArcheryEvent> necs = NecsSource::events();
    ASSERT_EQ(necs.size(), 4);
    EXPECT_EQ(necs[3].startDate, localDay(2027, 7, 17));
    EXPECT_EQ(necs[3].endDate, localDay(2027, 7, 18));
    // This source has a fixed list, so a fetch must give the same events in the same order as the
    // direct call.
    EXPECT_EQ(fetchNow(NecsSource()).events, necs);
}

TEST_F(EventsSources, EdgeCasesOfThePageReaders)
{
    const QUrl page(QStringLiteral("https://asa.example/events/"));
    const QDate today(2027, 3, 1);
    // A page that no longer matches yields nothing; it is not a failure.
    for (const auto &parse : {&UsaArcherySource::parse, &NfaaSource::parse, &AsaSource::parse, &VncSource::parse, &R100Source::parse,
                              &IboSource::parse, &IboChallengeSource::parse})
        EXPECT_TRUE(parse(QStringLiteral("<p>redesigned</p>"), page, today).isEmpty());
    // Checked outside the loop because this reader takes no day, and the loop's list needs
    // functions of one type.
    EXPECT_TRUE(AsaQualifiersSource::parse(QStringLiteral("<p>redesigned</p>"), page).isEmpty());
    EXPECT_TRUE(IboChallengeSource::parse(QString(), page, today).isEmpty());

    // IBO: a heading whose paragraph is the sixth sibling reads the fifth, which has no date.
    const QString sixth = QStringLiteral("<h5>X</h5><i></i><i></i><i></i><i></i><div>none</div><p>May 1, 2027</p>");
    EXPECT_TRUE(IboSource::parse(sixth, page, today).isEmpty());
    // A heading whose siblings end before a block is found yields nothing.
    EXPECT_TRUE(IboSource::parse(QStringLiteral("<h5>X</h5><i>May 1, 2027</i>"), page, today).isEmpty());
}

// A downloaded page is read on a worker thread and its outcome comes back on the UI
// thread, also when the read fails.
class MendPageReading : public EventsSources
{
};

TEST_F(MendPageReading, PagesAreReadAwayFromTheUiThread)
{
    // The unit leaves an element open at each repeat, about 350,000 times in 4 MiB, so the reading
    // thread is given a page that tries to nest very deeply.
    QByteArray crafted;
    while (crafted.size() < 4 * 1024 * 1024)
        crafted += "<b><div></b>";
    sites.site(QStringLiteral("usarchery")).route(QStringLiteral("/crafted"),
                                                  LoopbackHttpServer::Response{200, crafted, "text/html; charset=utf-8"});
    // The test's own thread plays the UI thread, since the fetch is started from it.
    QThread *const ui = QThread::currentThread();
    struct Case
    {
        bool throws;
        std::optional<QString> error;
    };
    // One pass reads the page normally, the other throws. The exception must not escape the
    // worker: its text is expected as the error of the outcome.
    for (const Case &row : {Case{false, std::nullopt}, Case{true, QStringLiteral("unreadable")}}) {
        // Null until the reader has run, so the checks can tell a reader that never ran from one
        // that ran on the wrong thread.
        QThread *readOn = nullptr;
        QThread *doneOn = nullptr;
        std::optional<FetchOutcome> outcome;
        // Both callbacks write to variables of this pass, so the pass has to wait for the outcome
        // before those go out of scope.
        event_sources::fetchAndRead(
            sites.url(QStringLiteral("usarchery"), QStringLiteral("/crafted")),
            [&readOn, throws = row.throws](const QString &html) {
                readOn = QThread::currentThread();
                if (throws)
                    throw std::runtime_error("unreadable");
                QList<ArcheryEvent> events;
                // The event is added only if the document has a body, so a count of one also
                // proves that the parsing worked on that thread.
                if (HtmlDocument::parse(html).body())
                    events.append(ArcheryEvent{});
                return events;
            },
            [&](FetchOutcome done) {
                doneOn = QThread::currentThread();
                outcome = std::move(done);
            });
        // The outcome is delivered on this very thread, so the wait has to keep handling events.
        // Simply blocking here would hold back the delivery it waits for.
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        EXPECT_NE(readOn, nullptr);
        EXPECT_NE(readOn, ui);
        EXPECT_EQ(doneOn, ui);
        EXPECT_EQ(outcome->error, row.error);
        // The failed read brings no events, only its error.
        EXPECT_EQ(outcome->events.size(), row.throws ? 0 : 1);
    }
}

} // namespace

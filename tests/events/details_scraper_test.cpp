/*
 * Checks how details of an event are gathered: from its own page if it has a web address,
 * otherwise from pages found through a search. Full reads go through loopback servers that stand
 * for the club and the search site, with the answer awaited in a helper. The parsing, cleaning and
 * link rules are static functions and are called directly on short inputs.
 */
#include "events/events_test_support.h"
#include "features/events/event_details_scraper.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Turns the callback style of fetch into a plain return value by running the wait until the answer
// is there.
EventDetails scrape(const ArcheryEvent &event)
{
    std::optional<EventDetails> details;
    // The scraper is a temporary and is gone when this statement ends, so the answer has to arrive
    // without it.
    EventDetailsScraper().fetch(event, [&](EventDetails d) { details = d; });
    waitUntil([&] { return details.has_value(); });
    // A marker that differs from empty details. A read that never answers therefore fails a test
    // that expects empty details, instead of passing it by chance.
    EventDetails none;
    none.description = QStringLiteral("no answer");
    return details.value_or(none);
}

// Title, location and start year matter beyond the address: the search text is built from them.
ArcheryEvent eventAt(const QString &url)
{
    ArcheryEvent event;
    event.source = QStringLiteral("wiarchery");
    event.title = QStringLiteral("Spring 3D");
    event.location = QStringLiteral("Wausau, WI");
    event.startDate = QDateTime(QDate(2027, 4, 10), QTime(0, 0));
    event.url = url;
    return event;
}

TEST(EventsDetails, ReadsStructuredDataThenThePage)
{
    EventSitesHarness sites;
    LoopbackHttpServer &club = sites.site(QStringLiteral("club"));
    club.route(QStringLiteral("/spring"), LoopbackHttpServer::Response{200, eventsFixture("pages/event.html"), "text/html; charset=utf-8"});
    const QString origin = sites.environment.sites.base(QStringLiteral("club")).toString();
    const EventDetails details = scrape(eventAt(origin + QStringLiteral("/spring")));
    EXPECT_TRUE(details.description.startsWith(QLatin1String("The Wausau Archers welcome every archer")));
    EXPECT_EQ(details.description.count(QStringLiteral("\n\n")), 2); // short structured text replaced by three paragraphs
    EXPECT_EQ(details.address, QStringLiteral("100 Range Rd, Wausau, WI, 54401"));
    EXPECT_EQ(details.organizer, QStringLiteral("Wausau Archers"));
    EXPECT_EQ(details.contact, QStringLiteral("715-555-0100"));
    EXPECT_EQ(details.registrationUrl, QStringLiteral("https://tickets.example.org/spring"));

    // The page alone: mail link without its query, a registration path made absolute.
    const QUrl page(QStringLiteral("https://club.example/events/spring"));
    // Calls the parser without a server. The page address is passed in because the relative
    // registration link can be resolved only against it.
    const EventDetails plain = EventDetailsScraper::readPage(
        QStringLiteral("<html><head><meta name=\"description\" content=\" %1 \"></head><body><address>1 Lake Rd,\n  Erie</address>"
                       "<a href=\"mailto:club@example.org?subject=Hi\">m</a><a href=\"/register\">Register today</a></body></html>")
            .arg(QString(90, QLatin1Char('d'))),
        page);
    EXPECT_EQ(plain.description, QString(90, QLatin1Char('d')));
    // The line break and the indentation inside the address become one space.
    EXPECT_EQ(plain.address, QStringLiteral("1 Lake Rd, Erie"));
    EXPECT_EQ(plain.contact, QStringLiteral("club@example.org"));
    EXPECT_EQ(plain.registrationUrl, QStringLiteral("https://club.example/register"));
}

TEST(EventsDetails, JsonLdAndCleaningRules)
{
    const auto find = [](const char *json) { return EventDetailsScraper::findEvent(QJsonDocument::fromJson(json).object()); };
    // The event may sit inside a graph: the organization before it is passed over, and a more
    // specific type such as SportsEvent counts as an event.
    EXPECT_TRUE(find(R"({"@graph":[{"@type":"Organization"},{"@type":"SportsEvent","name":"x"}]})"));
    // The type may be a list; one matching entry is enough.
    EXPECT_TRUE(find(R"({"@type":["Place","Event"]})"));
    EXPECT_FALSE(find(R"({"@type":"Place"})"));

    const QString long1500 = QString(1500, QLatin1Char('a'));
    // The text has 1198 letters, a space and 1500 letters, so the limit of 1200 falls inside the
    // second word. The cut goes back to the space and adds one ellipsis character: 1198 + 1 =
    // 1199.
    const QString cut = EventDetailsScraper::clean(QString(1198, QLatin1Char('a')) + QStringLiteral(" ") + long1500, 1200);
    EXPECT_EQ(cut.size(), 1199);
    EXPECT_EQ(cut, QString(1198, QLatin1Char('a')) + QChar(0x2026));
    // Four line breaks shrink to two, which keeps the paragraph break, while spaces and tabs
    // within a line become one space.
    EXPECT_EQ(EventDetailsScraper::clean(QStringLiteral(" a \t b\n\n\n\nc "), 100), QStringLiteral("a b\n\nc"));

    EXPECT_TRUE(EventDetailsScraper::unscrapableHost(QStringLiteral("www.facebook.com")));
    EXPECT_TRUE(EventDetailsScraper::unscrapableHost(QStringLiteral("x.com")));
    EXPECT_TRUE(EventDetailsScraper::unscrapableHost(QStringLiteral("m.tiktok.com")));
    // Ends in the same letters as x.com but is another domain: a match has to begin at a dot or at
    // the start of the host.
    EXPECT_FALSE(EventDetailsScraper::unscrapableHost(QStringLiteral("box.com")));
    // The listed name has to be the end of the host, not its beginning.
    EXPECT_FALSE(EventDetailsScraper::unscrapableHost(QStringLiteral("facebook.com.evil.org")));
    // The result link has no scheme and carries its target percent-encoded in the uddg parameter;
    // the target is what comes back.
    EXPECT_EQ(EventDetailsScraper::resolveResultLink(QStringLiteral("//duckduckgo.com/l/?uddg=https%3A%2F%2Fa.org%2Fx")),
              QUrl(QStringLiteral("https://a.org/x")));
    EXPECT_FALSE(EventDetailsScraper::resolveResultLink(QString()));
}

TEST(EventsDetails, SearchFallbackSkipsRefusedHostsAtMostFour)
{
    EventSitesHarness sites;
    LoopbackHttpServer &search = sites.site(QStringLiteral("search"));
    LoopbackHttpServer &club = sites.site(QStringLiteral("club"));
    sites.install();
    const QString clubPage = sites.environment.sites.base(QStringLiteral("club")).toString() + QStringLiteral("/page");
    QByteArray results = eventsFixture("search/results.html");
    // The fixture holds a placeholder because the address of the club server comes from the
    // harness at run time.
    results.replace("PLACEHOLDER_PAGE", clubPage.toUtf8());
    search.route(QStringLiteral("/html/"), LoopbackHttpServer::Response{200, results, "text/html; charset=utf-8"});
    club.route(QStringLiteral("/page"), LoopbackHttpServer::Response{200, "<main><p>" + QByteArray(70, 'w') + "</p></main>", "text/html"});

    // No scheme: no page is read; the search runs at once.
    const EventDetails details = scrape(eventAt(QStringLiteral("www.wiarchery.org/spring")));
    EXPECT_EQ(details.description, QString(70, QLatin1Char('w')));
    ASSERT_EQ(search.recorded().size(), 1);
    // The search text is title, location, start year and the word archery, with spaces sent as
    // plus signs and the comma encoded.
    EXPECT_EQ(search.recorded().first().query, QStringLiteral("q=Spring+3D+Wausau%2C+WI+2027+archery"));

    QByteArray many = "<html><body>";
    for (int i = 0; i < 6; ++i)
        many += "<a class=\"result__a\" href=\"" + clubPage.toUtf8() + "?n=" + QByteArray::number(i) + "\">r</a>";
    many += "<a class=\"result__a\" href=\"https://www.pinterest.com/pin/1\">p</a></body></html>";
    // Six usable links are offered and four are kept.
    EXPECT_EQ(EventDetailsScraper::candidates(QString::fromUtf8(many)).size(), 4);
    QByteArray refused = "<a class=\"result__a\" href=\"https://instagram.com/p\">i</a>"
                         "<a class=\"result__a\" href=\"https://twitter.com/p\">t</a>" + many;
    // Refused hosts are dropped before the first candidate is chosen, so the first club link leads
    // although two others stand before it.
    EXPECT_EQ(EventDetailsScraper::candidates(QString::fromUtf8(refused)).first().query(), QStringLiteral("n=0"));

    // Nothing found anywhere: empty details, never a failure.
    search.route(QStringLiteral("/html/"), "down", 500);
    EXPECT_EQ(scrape(eventAt(QString())), EventDetails{});
}

} // namespace

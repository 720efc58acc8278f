/*
 * Checks how a place name is built from address data and how the lookup finds one from the device
 * position, a search text or a postal code. The formatting tests pass JSON straight to static
 * functions; the lookup tests send HTTP requests to a loopback server that plays the three
 * services, next to a fake position source and a manual clock. Lookups answer through a callback,
 * which the fixture's helpers wait for and turn into a return value. A device lookup tries the
 * position first and then the IP location, and failures end in an empty answer.
 */
#include "common/loopback_http_server.h"
#include "common/test_support.h"
#include "frame/manual_scheduler.h"
#include "platform/position_source.h"
#include "support/http_client.h"
#include "sensors/location_lookup.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QJsonObject json(const char *text)
{
    // Text that does not parse gives an empty object and no failure, so a typing slip in a row
    // would act like {}.
    return QJsonDocument::fromJson(text).object();
}

TEST(KitLocationFormat, AddressObjects)
{
    struct Case
    {
        const char *address;
        std::optional<QString> place;
    };
    // The name comes from city, town, village, hamlet or county; city wins over town, and a state
    // alone gives no place. The US and Canadian rows use the part of the ISO code after the dash,
    // US-WA to WA, or else the full state name, and append the postcode if there is one. The Lyon
    // row leaves its postcode out, and a state equal to the city is not repeated, as in Berlin.
    const Case cases[] = {
        {R"({"city":"Tacoma","ISO3166-2-lvl4":"US-WA","state":"Washington","postcode":"98402","country_code":"us"})",
         "Tacoma, WA 98402"},
        {R"({"town":"Gig Harbor","state":"Washington","country_code":"us"})", "Gig Harbor, Washington"},
        {R"({"village":"Banff","ISO3166-2-lvl4":"CA-AB","postcode":"T1L","country_code":"ca"})", "Banff, AB T1L"},
        {R"({"city":"Berlin","state":"Berlin","country":"Deutschland","country_code":"de"})", "Berlin, Deutschland"},
        {R"({"city":"Lyon","state":"Auvergne-Rhône-Alpes","country":"France","country_code":"fr","postcode":"69001"})",
         "Lyon, Auvergne-Rhône-Alpes, France"},
        {R"({"hamlet":"Ny","country_code":"no"})", "Ny"},
        {R"({"county":"King County","ISO3166-2-lvl4":"US-WA","country_code":"us"})", "King County, WA"},
        {R"({"city":"Tacoma","town":"Other"})", "Tacoma"},
        {R"({"state":"Washington","country_code":"us"})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocationLookup::_format(json(c.address)), c.place) << c.address;
}

TEST(KitLocationFormat, IpReplies)
{
    struct Case
    {
        const char *reply;
        std::optional<QString> place;
    };
    // An empty city counts as no city, and a region alone is not enough. The US row leaves out the
    // country name, the French one ends with it, and the three identical names of Singapore come
    // out as two.
    const Case cases[] = {
        {R"({"city":"Tacoma","region_code":"WA","postal":"98402","country_code":"US","country_name":"United States"})",
         "Tacoma, WA 98402"},
        {R"({"city":"Toronto","country_code":"CA"})", "Toronto"},
        {R"({"city":"Singapore","region_code":"Singapore","country_code":"SG","country_name":"Singapore"})",
         "Singapore, Singapore"},
        {R"({"city":"Lyon","region_code":"ARA","country_code":"FR","country_name":"France"})", "Lyon, ARA, France"},
        {R"({"city":"","country_code":"US"})", std::nullopt},
        {R"({"region_code":"WA"})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocationLookup::_formatIp(json(c.reply)), c.place) << c.reply;
}

TEST(KitLocationFormat, CoordinatesAreShortestDecimals)
{
    EXPECT_EQ(LocationLookup::coordinateText(47.25), "47.25");
    EXPECT_EQ(LocationLookup::coordinateText(-122.4), "-122.4");
    // Small values must stay in plain notation, not 1e-05, and 12 gets no decimal point. The text
    // ends up in the query of the reverse request.
    EXPECT_EQ(LocationLookup::coordinateText(0.00001), "0.00001");
    EXPECT_EQ(LocationLookup::coordinateText(12), "12");
}

class KitLocationLookupTest : public ::testing::Test
{
protected:
    KitLocationLookupTest()
    {
        LocationServices services;
        // The three services share one loopback server and are told apart by path: /search and
        // /reverse for the geocoder, /us/ for postal codes and /json/ for the IP location.
        services.geocoderUrl = QUrl(server.baseUrl().toString() + "/");
        services.postcodeUrl = server.baseUrl();
        services.ipLocationUrl = server.baseUrl();
        lookup = std::make_unique<LocationLookup>(http, positions, services);
    }

    std::optional<QString> device()
    {
        bool answered = false;
        std::optional<QString> place;
        lookup->fromDevice(nullptr, [&](std::optional<QString> p) {
            answered = true;
            place = p;
        });
        // The lookup may be held up at the position source, so either event ends this wait. A
        // source still waiting is then timed out by hand, which lets the lookup go on to its next
        // step.
        EXPECT_TRUE(waitUntil([&] { return answered || positions.waiting() > 0; }));
        if (!answered && positions.waiting() > 0) {
            positions.timeOut();
            EXPECT_TRUE(waitUntil([&] { return answered; }));
        }
        return place;
    }

    QStringList search(const QString &text)
    {
        bool answered = false;
        QStringList places;
        lookup->search(text, nullptr, [&](QStringList p) {
            answered = true;
            places = p;
        });
        // A lookup that does not answer fails the test here, so the empty list returned then is
        // not mistaken for a search without results.
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return places;
    }

    std::optional<QString> zip(const QString &digits)
    {
        bool answered = false;
        std::optional<QString> place;
        lookup->fromZip(digits, nullptr, [&](std::optional<QString> p) {
            answered = true;
            place = p;
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return place;
    }

    LoopbackHttpServer server;
    ManualScheduler scheduler;
    HttpClient http{&scheduler};
    FakePositionSource positions;
    // Declared last, so it is destroyed before the client and the position source it was built
    // with.
    std::unique_ptr<LocationLookup> lookup;
};

// A geocoder entry wraps its fields in address, while the IP reply is flat. The two name different
// cities, so a result shows which service it came from.
constexpr const char *tacoma = R"({"address":{"city":"Tacoma","ISO3166-2-lvl4":"US-WA","postcode":"98402","country_code":"us"}})";
constexpr const char *ipSeattle = R"({"city":"Seattle","region_code":"WA","postal":"98101","country_code":"US"})";

TEST_F(KitLocationLookupTest, SearchListsEachPlaceOnceAndSendsTheAgent)
{
    // Five entries for two places: Tacoma twice, one with just a state, one without an address,
    // and Fife. The duplicate and the entries without a usable name are dropped, and the order is
    // kept.
    server.route("/search", QByteArray("[") + QJsonDocument(json(tacoma)).toJson() + ","
                                + QJsonDocument(json(tacoma)).toJson() + R"(,{"address":{"state":"WA"}},{"x":1},)"
                                + R"({"address":{"town":"Fife","state":"Washington","country_code":"us"}}])");
    EXPECT_EQ(search("tacoma wa"), (QStringList{"Tacoma, WA 98402", "Fife, Washington"}));
    const auto request = server.recorded().last();
    EXPECT_EQ(request.path, "/search");
    // The whole query is compared as text, so the order of the parameters counts and the space has
    // to be sent as %20.
    EXPECT_EQ(request.query, "format=jsonv2&addressdetails=1&limit=5&q=tacoma%20wa");
    EXPECT_EQ(request.header("User-Agent"), LocationLookup::userAgent);
}

TEST_F(KitLocationLookupTest, FailuresGiveNothing)
{
    // Three failures that need no clock: status 500, JSON that is cut short, and an object where a
    // list is expected.
    server.route("/search", "[]", 500);
    EXPECT_TRUE(search("abc").isEmpty());
    server.route("/search", "[{");
    EXPECT_TRUE(search("abc").isEmpty());
    server.route("/search", R"({"address":{"city":"X"}})");
    EXPECT_TRUE(search("abc").isEmpty());

    server.hold();
    bool answered = false;
    // Starts filled, so an empty list at the end proves that the callback replaced it.
    QStringList places{"stale"};
    lookup->search("abc", nullptr, [&](QStringList p) {
        answered = true;
        places = p;
    });
    // Three finished requests plus the held one make four. The clock may move only after that last
    // one has arrived, so that the time-out ends a request already under way.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 4; }));
    scheduler.advance(8000);
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(places.isEmpty());
    server.release();
}

TEST_F(KitLocationLookupTest, PostalCodeAsksWithoutAgent)
{
    server.route("/us/98402", R"({"places":[{"place name":"Tacoma","state abbreviation":"WA"}]})");
    server.route("/us/00000", R"({"places":[]})");
    // The reply holds no postal code: the digits that were asked for are put after the place. An
    // empty list of places and a code without a route both give nothing.
    EXPECT_EQ(zip("98402"), "Tacoma, WA 98402");
    EXPECT_EQ(zip("00000"), std::nullopt);
    EXPECT_EQ(zip("11111"), std::nullopt);
    for (const auto &request : server.recorded())
        EXPECT_FALSE(request.header("User-Agent").startsWith("Quivora")) << request.path.toStdString();
}

TEST_F(KitLocationLookupTest, DeviceLookupOrder)
{
    server.route("/reverse", tacoma);
    server.route("/json/", ipSeattle);

    positions.setPosition({47.25, -122.4});
    EXPECT_EQ(device(), "Tacoma, WA 98402");
    EXPECT_EQ(server.recorded().last().query, "format=jsonv2&lat=47.25&lon=-122.4&zoom=14&addressdetails=1");
    // This limit goes to the position source and is separate from the 8000 ms that end a request.
    // No permission is asked for here, as the position can be had at once.
    EXPECT_EQ(positions.lastTimeoutMs(), 15000);
    EXPECT_EQ(positions.permissionRequests(), 0);

    // A reverse reply with only a state goes on to the IP location.
    server.route("/reverse", R"({"address":{"state":"Washington"}})");
    EXPECT_EQ(device(), "Seattle, WA 98101");

    // Denied: one request, then the IP location; denied for ever asks nothing.
    positions.setMode(FakePositionSource::Mode::denied);
    EXPECT_EQ(device(), "Seattle, WA 98101");
    // The count runs on through the whole test: the refusal raises it to 1, and it must still be 1
    // after deniedForever.
    EXPECT_EQ(positions.permissionRequests(), 1);
    positions.setMode(FakePositionSource::Mode::deniedForever);
    EXPECT_EQ(device(), "Seattle, WA 98101");
    EXPECT_EQ(positions.permissionRequests(), 1);

    // A silent position source ends at its time-out and falls through too.
    positions.setMode(FakePositionSource::Mode::silent);
    // Relies on device() calling timeOut for a source that stays waiting.
    EXPECT_EQ(device(), "Seattle, WA 98101");

    server.route("/json/", R"({"city":""})");
    // The IP location is the last step, so without a city there nothing is left to try.
    EXPECT_EQ(device(), std::nullopt);
    // Covers the reverse and the IP requests of the whole test. Unlike the postal code requests,
    // they carry the lookup's own agent.
    for (const auto &request : server.recorded())
        EXPECT_EQ(request.header("User-Agent"), LocationLookup::userAgent) << request.path.toStdString();
}

} // namespace

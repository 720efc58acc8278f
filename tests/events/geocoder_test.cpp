/*
 * Checks how the text of a place becomes a position, when that needs a request, and whether the
 * answer counts as lasting. A loopback server stands in for the postal lookup, and resolve() in
 * the fixture waits for the geocoder's callback, so each case can compare the position, the
 * lasting flag and the exact paths asked for. The second test covers the parts that need no
 * network: the state table, the matching of state names and the distance in miles.
 */
#include "events/events_test_support.h"
#include "features/events/geocoder.h"

#include <gtest/gtest.h>

namespace {

// What one callback delivered. The flag is separate from the position: an unknown place is a
// lasting answer without a position, while a failed lookup gives a position that isn't lasting.
struct Answer
{
    std::optional<LatLon> position;
    bool lasting = false;
};

class EventsGeocoder : public ::testing::Test
{
protected:
    // site() enters the new server in the table after the harness has already installed its
    // environment, hence the second install() before any lookup.
    EventsGeocoder() : postal(sites.site(QStringLiteral("postal")))
    {
        sites.install();
        postal.route(QStringLiteral("/us/62701"), QByteArray(R"({"places":[{"latitude":"39.80","longitude":"-89.64"}]})"));
        // A server error, as opposed to the empty list of places further down, which is a proper
        // answer that finds nothing.
        postal.route(QStringLiteral("/us/OH/Columbus"), "busy", 503);
        postal.route(QStringLiteral("/us/MO/St.%20Louis"), QByteArray(R"({"places":[{"latitude":"38.63","longitude":"-90.20"}]})"));
        postal.route(QStringLiteral("/us/IL/Springfield"), QByteArray(R"({"places":[{"latitude":"39.78","longitude":"-89.65"}]})"));
        postal.route(QStringLiteral("/us/PA/Nowhere"), QByteArray(R"({"places":[]})"));
    }

    // Works both for places answered without a request and for those that wait on the server,
    // since the wait ends as soon as an answer is there.
    Answer resolve(const QString &place)
    {
        std::optional<Answer> answer;
        geocoder.resolve(place, [&](std::optional<LatLon> position, bool lasting) { answer = Answer{position, lasting}; });
        waitUntil([&] { return answer.has_value(); });
        return answer.value_or(Answer{});
    }

    QStringList paths() const
    {
        QStringList out;
        for (const LoopbackHttpServer::Request &request : postal.recorded())
            out.append(request.path);
        return out;
    }

    // Must come before the postal reference, which is bound to a server owned by this harness.
    EventSitesHarness sites;
    LoopbackHttpServer &postal;
    Geocoder geocoder;
};

// Walks through the fallbacks. Columbus gets a 503, so the answer is Ohio's own position (40.3,
// -82.8) and not lasting; Nowhere gets an empty list, so it is Pennsylvania's (40.9, -77.8) and
// lasting.
TEST_F(EventsGeocoder, EdgeListWithRequestPaths)
{
    struct Case
    {
        const char *place;
        std::optional<LatLon> position;
        bool lasting;
        QStringList paths;
    };
    // A ZIP code wins over the city beside it, so the first row asks only for /us/62701. Six
    // digits are no ZIP code, so "Lot 123456, NV" falls to Nevada without a request. "16501-1234"
    // is cut to 16501, for which no route exists, and the state's position is not used in its
    // place.
    const std::vector<Case> cases = {
        {"Springfield, IL, 62701", LatLon{39.80, -89.64}, true, {"/us/62701"}},
        {"Columbus, OH", LatLon{40.3, -82.8}, false, {"/us/OH/Columbus"}},
        {"Texas", LatLon{31.5, -99.3}, true, {}},
        {"tx", LatLon{31.5, -99.3}, true, {}},
        {"St. Louis, Missouri", LatLon{38.63, -90.20}, true, {"/us/MO/St.%20Louis"}},
        {"Washington, DC", LatLon{38.9, -77.0}, true, {}},
        {"123 Main St, Springfield, IL", LatLon{39.78, -89.65}, true, {"/us/IL/Springfield"}},
        // A number that starts its part is a street number, not a ZIP code.
        {"10250 Main St, Springfield, IL", LatLon{39.78, -89.65}, true, {"/us/IL/Springfield"}},
        {"Coeur d'Alene, ID", LatLon{44.4, -114.6}, true, {}},
        {"Nowhere, PA", LatLon{40.9, -77.8}, true, {"/us/PA/Nowhere"}},
        {"Ontario, Canada", std::nullopt, true, {}},
        {"TBA", std::nullopt, true, {}},
        {"  ", std::nullopt, true, {}},
        {"Lot 123456, NV", LatLon{39.3, -116.6}, true, {}},
        {"Erie, PA 16501-1234", std::nullopt, true, {"/us/16501"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        // Without this, the paths of earlier cases would be counted again in the comparison below.
        postal.clearRequests();
        const Answer answer = resolve(QString::fromUtf8(c.place));
        EXPECT_EQ(answer.position, c.position);
        EXPECT_EQ(answer.lasting, c.lasting);
        EXPECT_EQ(paths(), c.paths);
    }
    postal.clearRequests();
    // This code was already looked up in the table above, yet a new request is expected, so the
    // check relies on the geocoder not keeping answers itself.
    resolve(QStringLiteral("62701"));
    EXPECT_EQ(postal.recorded().first().header("User-Agent"), QByteArray("Quivora/1.0 (archery app; event distances)"));
}

// Compares the table as text with one decimal, which avoids comparing doubles and shows the wrong
// row on failure. The order counts too: fifty states, then DC.
TEST_F(EventsGeocoder, StateTableAndMiles)
{
    const QList<Geocoder::State> &states = Geocoder::states();
    ASSERT_EQ(states.size(), 51);
    QStringList rows;
    for (const Geocoder::State &state : states)
        rows.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(QLatin1String(state.code), QLatin1String(state.name))
                        .arg(state.latitude, 0, 'f', 1)
                        .arg(state.longitude, 0, 'f', 1));
    const QStringList expected = {
        "AL Alabama 32.8 -86.8",
        "AK Alaska 64.2 -152.5",
        "AZ Arizona 34.3 -111.7",
        "AR Arkansas 34.9 -92.4",
        "CA California 37.2 -119.5",
        "CO Colorado 39.0 -105.5",
        "CT Connecticut 41.6 -72.7",
        "DE Delaware 39.0 -75.5",
        "FL Florida 28.6 -82.4",
        "GA Georgia 32.7 -83.4",
        "HI Hawaii 20.9 -156.4",
        "ID Idaho 44.4 -114.6",
        "IL Illinois 40.0 -89.2",
        "IN Indiana 39.9 -86.3",
        "IA Iowa 42.1 -93.5",
        "KS Kansas 38.5 -98.4",
        "KY Kentucky 37.5 -85.3",
        "LA Louisiana 31.1 -92.0",
        "ME Maine 45.4 -69.2",
        "MD Maryland 39.0 -76.8",
        "MA Massachusetts 42.3 -71.8",
        "MI Michigan 44.3 -85.4",
        "MN Minnesota 46.3 -94.3",
        "MS Mississippi 32.7 -89.7",
        "MO Missouri 38.4 -92.5",
        "MT Montana 47.0 -109.6",
        "NE Nebraska 41.5 -99.8",
        "NV Nevada 39.3 -116.6",
        "NH New Hampshire 43.7 -71.6",
        "NJ New Jersey 40.2 -74.7",
        "NM New Mexico 34.4 -106.1",
        "NY New York 42.9 -75.5",
        "NC North Carolina 35.6 -79.4",
        "ND North Dakota 47.5 -100.5",
        "OH Ohio 40.3 -82.8",
        "OK Oklahoma 35.6 -97.5",
        "OR Oregon 43.9 -120.6",
        "PA Pennsylvania 40.9 -77.8",
        "RI Rhode Island 41.7 -71.6",
        "SC South Carolina 33.9 -80.9",
        "SD South Dakota 44.4 -100.2",
        "TN Tennessee 35.9 -86.4",
        "TX Texas 31.5 -99.3",
        "UT Utah 39.3 -111.7",
        "VT Vermont 44.1 -72.7",
        "VA Virginia 37.5 -78.9",
        "WA Washington 47.4 -120.4",
        "WV West Virginia 38.6 -80.6",
        "WI Wisconsin 44.6 -89.9",
        "WY Wyoming 43.0 -107.6",
        "DC District of Columbia 38.9 -77.0",
    };
    EXPECT_EQ(rows, expected);
    // Case and outer blanks don't matter, but the name must be whole: "Penn" is not taken for
    // Pennsylvania.
    EXPECT_EQ(Geocoder::stateCode(QStringLiteral(" new york ")), QStringLiteral("NY"));
    EXPECT_EQ(Geocoder::stateCode(QStringLiteral("Penn")), std::nullopt);

    EXPECT_DOUBLE_EQ(Geocoder::miles(40, -80, 40, -80), 0.0);
    // One degree of latitude is about 69.1 miles.
    EXPECT_NEAR(Geocoder::miles(40, -80, 41, -80), 69.1, 0.05);
    // Ohio to Pennsylvania by their table positions. Five degrees of longitude shrink by the
    // cosine of the latitude, about 0.76, to some 262 miles; 0.6 degrees of latitude add about 41
    // at a right angle, together about 266.
    EXPECT_NEAR(Geocoder::miles(40.3, -82.8, 40.9, -77.8), 265.8, 1.0);
}

} // namespace

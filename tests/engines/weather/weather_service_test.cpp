/*
 * Checks how weather replies are turned into values and how the service finds a location and sends
 * its requests. The first tests feed JSON straight to the parsing functions. The others run real
 * HTTP requests against a local server, with a fake position source, a fixed clock and a scheduler
 * whose time moves only when a test advances it. The fixture installs these through the static
 * WeatherService::setServices and puts the build's own services back afterwards, since that
 * setting is shared by the whole process.
 */
#include "common/loopback_http_server.h"
#include "common/test_support.h"
#include "features/weather/weather_service.h"
#include "frame/manual_scheduler.h"
#include "platform/position_source.h"
#include "support/http_client.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that isn't a JSON object gives an empty object and no error, so a typing mistake in a test
// string shows up as a reply without values.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Returns the same moment on each call, so the capture time of a snapshot can be compared for
// equality.
class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 6, 1), QTime(9, 30)); }
};

// A complete reply, used both as a parsed object and as text placed inside a response body, so it
// has to stay valid JSON on its own.
constexpr const char *fullCurrent = R"({"temperature_2m":68.5,"relative_humidity_2m":55,"apparent_temperature":67,
    "precipitation":0.02,"weather_code":3,"wind_speed_10m":7.5,"wind_direction_10m":225,"wind_gusts_10m":14,
    "cloud_cover":80,"pressure_msl":1013.2})";

// `fullCurrent` with one key replaced (a null value), or dropped (no value).
QJsonObject currentWith(const char *key, std::optional<QJsonValue> value)
{
    QJsonObject object = json(fullCurrent);
    if (value)
        object.insert(QLatin1String(key), *value);
    else
        object.remove(QLatin1String(key));
    return object;
}

TEST(ScoreWeatherReply, ForecastValues)
{
    const QDateTime at = FixedClock().now();
    const std::optional<WeatherSnapshot> full = WeatherService::_snapshot(json(fullCurrent), at);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->tempF, 68.5);
    EXPECT_EQ(full->feelsLikeF, 67);
    EXPECT_EQ(full->humidity, 55);
    EXPECT_EQ(full->windMph, 7.5);
    EXPECT_EQ(full->gustMph, 14);
    EXPECT_EQ(full->windDirDeg, 225);
    EXPECT_EQ(full->precipIn, 0.02);
    EXPECT_EQ(full->cloudPct, 80);
    EXPECT_EQ(full->pressureHpa, 1013.2);
    EXPECT_EQ(full->code, 3);
    EXPECT_EQ(full->capturedAt, at);

    struct Case
    {
        const char *label;
        QJsonObject current;
        bool answers;
        // The defaults are the values of the full reply, so a row states gust and code only where
        // it expects something else.
        double gust = 14;
        int code = 3;
    };
    // Pressure, temperature and wind speed must be present and numeric, or there is no snapshot.
    // Gusts and the weather code may be absent and then count as 0, and null gusts do too. A wrong
    // type isn't treated as absent: boolean gusts reject the whole reply. The code 3.7 becomes 3,
    // so it is cut off and not rounded.
    const Case cases[] = {
        {"no pressure_msl", currentWith("pressure_msl", std::nullopt), false},
        {"null temperature", currentWith("temperature_2m", QJsonValue::Null), false},
        {"no wind speed", currentWith("wind_speed_10m", std::nullopt), false},
        {"no gusts", currentWith("wind_gusts_10m", std::nullopt), true, 0},
        {"null gusts", currentWith("wind_gusts_10m", QJsonValue::Null), true, 0},
        {"code 3.7", currentWith("weather_code", 3.7), true, 14, 3},
        {"no code", currentWith("weather_code", std::nullopt), true, 14, 0},
        {"text temperature", currentWith("temperature_2m", "68"), false},
        {"text cloud cover", currentWith("cloud_cover", "overcast"), false},
        {"boolean gusts", currentWith("wind_gusts_10m", true), false},
    };
    for (const Case &c : cases) {
        const std::optional<WeatherSnapshot> snapshot = WeatherService::_snapshot(c.current, at);
        ASSERT_EQ(snapshot.has_value(), c.answers) << c.label;
        if (snapshot) {
            EXPECT_EQ(snapshot->gustMph, c.gust) << c.label;
            EXPECT_EQ(snapshot->code, c.code) << c.label;
        }
    }
}

TEST(ScoreWeatherReply, AirValues)
{
    struct Case
    {
        const char *current;
        std::optional<WeatherService::Air> air;
    };
    // Humidity arrives in percent and leaves as a fraction held between 0 and 1: 40 becomes 0.4,
    // 104 becomes 1.0 and -3 becomes 0.0. Unlike gusts in the forecast, all three values are
    // required here, and a number sent as text is refused.
    const Case cases[] = {
        {R"({"temperature_2m":21.5,"relative_humidity_2m":40,"surface_pressure":985.5})",
         WeatherService::Air{0.4, 985.5, 21.5}},
        {R"({"temperature_2m":21.5,"relative_humidity_2m":104,"surface_pressure":985.5})",
         WeatherService::Air{1.0, 985.5, 21.5}},
        {R"({"temperature_2m":21.5,"relative_humidity_2m":-3,"surface_pressure":985.5})",
         WeatherService::Air{0.0, 985.5, 21.5}},
        {R"({"temperature_2m":21.5,"relative_humidity_2m":40})", std::nullopt},
        {R"({"temperature_2m":null,"relative_humidity_2m":40,"surface_pressure":985.5})", std::nullopt},
        {R"({"temperature_2m":21.5,"relative_humidity_2m":"40","surface_pressure":985.5})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WeatherService::_air(json(c.current)), c.air) << c.current;
}

TEST(ScoreWeatherReply, CoordinatesAreShortestDecimalsWithAPoint)
{
    EXPECT_EQ(WeatherService::coordinateText(47.25), "47.25");
    EXPECT_EQ(WeatherService::coordinateText(-122.4), "-122.4");
    // Whole numbers get ".0", so the text has a decimal point even for 12 or -3.
    EXPECT_EQ(WeatherService::coordinateText(12), "12.0");
    EXPECT_EQ(WeatherService::coordinateText(-3), "-3.0");
    // The sum isn't exactly 0.3 as a double, and the shortest text that reads back as the same
    // value needs all 17 digits.
    EXPECT_EQ(WeatherService::coordinateText(0.1 + 0.2), "0.30000000000000004");
}

class ScoreWeatherServiceTest : public ::testing::Test
{
protected:
    ScoreWeatherServiceTest()
    {
        WeatherServices services;
        // The trailing slash is deliberate: the forecast request must still arrive as
        // "/v1/forecast", without a doubled slash.
        services.forecastUrl = QUrl(server.baseUrl().toString() + "/");
        services.geocoderUrl = server.baseUrl();
        services.ipLocationUrl = server.baseUrl();
        services.http = &http;
        services.positions = &positions;
        services.clock = &clock;
        WeatherService::setServices(services);
    }
    // Runs before the members are destroyed, so the service doesn't keep pointers to a dead
    // client, clock or position source.
    ~ScoreWeatherServiceTest() override { WeatherService::setServices(WeatherServices::fromBuild()); }

    // Waits for an answer; a request still open after `advanceMs` of fake time times out.
    template <typename T, typename Start>
    std::optional<T> answer(Start start)
    {
        // The callback writes to these locals by reference, so it has to run before this function
        // returns; that is why the waits below come before the return.
        bool answered = false;
        std::optional<T> result;
        start([&](std::optional<T> value) {
            answered = true;
            result = value;
        });
        // A silent position source would never answer by itself, so the wait also ends when a
        // position request is pending. That request is then timed out by hand, and the service
        // gets the chance to go on to its next source.
        EXPECT_TRUE(waitUntil([&] { return answered || positions.waiting() > 0; }));
        if (!answered && positions.waiting() > 0) {
            positions.timeOut();
            EXPECT_TRUE(waitUntil([&] { return answered; }));
        }
        return result;
    }

    std::optional<WeatherSnapshot> fetch(double lat, double lon)
    {
        return answer<WeatherSnapshot>([&](auto done) { WeatherService::fetch(lat, lon, nullptr, done); });
    }
    std::optional<WeatherService::Location> locate(const QString &place = QString())
    {
        return answer<WeatherService::Location>(
            [&](auto done) { WeatherService::locateDetailed(nullptr, done, place); });
    }
    QStringList paths() const
    {
        QStringList list;
        for (const auto &request : server.recorded())
            list << request.path;
        return list;
    }

    LoopbackHttpServer server;
    // Declared before the client, which takes its address. Members are destroyed in reverse order,
    // so the scheduler also outlives the client.
    ManualScheduler scheduler;
    HttpClient http{&scheduler};
    FakePositionSource positions;
    FixedClock clock;
};

TEST_F(ScoreWeatherServiceTest, ForecastRequestAndReplies)
{
    server.route("/v1/forecast", QByteArray(R"({"current":)") + fullCurrent + "}");
    const std::optional<WeatherSnapshot> snapshot = fetch(47.25, -122);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->tempF, 68.5);
    EXPECT_EQ(snapshot->capturedAt, clock.now());
    const auto request = server.recorded().last();
    EXPECT_EQ(request.path, "/v1/forecast");
    // Fixes the whole query: -122 is sent as "-122.0", the commas of the field list are encoded as
    // %2C, and the units are the ones that tempF, windMph and precipIn need.
    EXPECT_EQ(request.query,
              "latitude=47.25&longitude=-122.0&current=temperature_2m%2Crelative_humidity_2m%2Capparent_temperature%2C"
              "precipitation%2Cweather_code%2Cwind_speed_10m%2Cwind_direction_10m%2Cwind_gusts_10m%2Ccloud_cover%2C"
              "pressure_msl&temperature_unit=fahrenheit&wind_speed_unit=mph&precipitation_unit=inch&timezone=auto");
    // The forecast goes out without the app's own agent name, while the place and IP lookups must
    // carry it.
    EXPECT_FALSE(request.header("User-Agent").startsWith("Quivora"));

    struct Case
    {
        const char *label;
        QByteArray body;
        int status;
    };
    // The last case has a perfectly good body but status 500, so the status has to be checked and
    // not just the content.
    const Case failures[] = {
        {"no current", R"({"hourly":{}})", 200},
        {"current not an object", R"({"current":[1]})", 200},
        {"not JSON", "<html>", 200},
        {"status 500", QByteArray(R"({"current":)") + fullCurrent + "}", 500},
    };
    for (const Case &c : failures) {
        server.route("/v1/forecast", c.body, c.status);
        EXPECT_EQ(fetch(1, 2), std::nullopt) << c.label;
    }
}

TEST_F(ScoreWeatherServiceTest, AirRequestUsesTheServiceUnits)
{
    server.route("/v1/forecast", R"({"current":{"temperature_2m":18,"relative_humidity_2m":104,"surface_pressure":990}})");
    const auto air = answer<WeatherService::Air>([&](auto done) { WeatherService::fetchAir(10.5, 20, nullptr, done); });
    EXPECT_EQ(air, (WeatherService::Air{1.0, 990, 18}));
    // No unit parameters are sent, unlike in the forecast, so the values come back in the
    // service's default units.
    EXPECT_EQ(server.recorded().last().query,
              "latitude=10.5&longitude=20.0&current=temperature_2m%2Crelative_humidity_2m%2Csurface_pressure&timezone=auto");
}

TEST_F(ScoreWeatherServiceTest, HeldReplyPastTheTimeOutIsNone)
{
    server.route("/v1/forecast", QByteArray(R"({"current":)") + fullCurrent + "}");
    server.hold();
    bool answered = false;
    // Starts with a value, so the final comparison with nullopt can pass only if the callback has
    // really delivered "none".
    std::optional<WeatherSnapshot> snapshot = WeatherSnapshot{};
    WeatherService::fetch(1, 2, nullptr, [&](std::optional<WeatherSnapshot> s) {
        answered = true;
        snapshot = s;
    });
    // The request must have reached the server before time moves, so that it is the held reply
    // that runs out of time.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // The limit is 12000 ms: one millisecond earlier nothing may have been answered, and the next
    // one ends the wait.
    scheduler.advance(11999);
    EXPECT_FALSE(answered);
    scheduler.advance(1);
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(snapshot, std::nullopt);
    server.release();
}

TEST_F(ScoreWeatherServiceTest, LocateOrder)
{
    constexpr const char *ip = R"({"latitude":47.6,"longitude":-122.3,"city":"Seattle"})";
    constexpr const char *hit = R"([{"lat":"46.5","lon":"6.6","display_name":"Lausanne"}])";
    server.route("/json/", ip);
    server.route("/search", hit);
    // The flag is true for a position taken from the IP lookup and false for one from the device
    // or a place search.
    const WeatherService::Location approximate{true, 47.6, -122.3};

    struct Case
    {
        const char *label;
        FakePositionSource::Mode mode;
        QString place;
        QByteArray searchReply;
        std::optional<WeatherService::Location> location;
        QStringList paths;
    };
    // The order is device position, then place search, then IP lookup, and the expected paths
    // prove that later sources aren't asked once one has answered. A blank place skips the search.
    // The search reply must give its coordinates as text holding a number: 46.5 as a JSON number
    // or "north" sends the lookup on to the IP service.
    const Case cases[] = {
        {"device position", FakePositionSource::Mode::position, "Lausanne", hit, WeatherService::Location{false, 1.5, 2.5},
         {}},
        {"blank place", FakePositionSource::Mode::deniedForever, "   ", hit, approximate, {"/json/"}},
        {"no place", FakePositionSource::Mode::deniedForever, QString(), hit, approximate, {"/json/"}},
        {"place hit", FakePositionSource::Mode::denied, "Lausanne", hit, WeatherService::Location{false, 46.5, 6.6},
         {"/search"}},
        {"silent position, place hit", FakePositionSource::Mode::silent, "Lausanne", hit,
         WeatherService::Location{false, 46.5, 6.6}, {"/search"}},
        {"lat as a number", FakePositionSource::Mode::deniedForever, "Lausanne", R"([{"lat":46.5,"lon":"6.6"}])",
         approximate, {"/search", "/json/"}},
        {"lat not a number", FakePositionSource::Mode::deniedForever, "Lausanne", R"([{"lat":"north","lon":"6.6"}])",
         approximate, {"/search", "/json/"}},
        {"empty list", FakePositionSource::Mode::deniedForever, "Nowhere", "[]", approximate, {"/search", "/json/"}},
    };
    for (const Case &c : cases) {
        positions.setPosition({1.5, 2.5});
        positions.setMode(c.mode);
        server.route("/search", c.searchReply);
        // Clears the record, so the paths compared below belong to this row alone.
        server.clearRequests();
        EXPECT_EQ(locate(c.place), c.location) << c.label;
        EXPECT_EQ(paths(), c.paths) << c.label;
        for (const auto &request : server.recorded())
            EXPECT_EQ(request.header("User-Agent"), WeatherService::userAgent) << c.label;
    }

    // Denied asks once, denied for ever never.
    positions.setMode(FakePositionSource::Mode::denied);
    // Rows of the table above have already asked for permission, so the checks count from here and
    // not from zero.
    const int before = positions.permissionRequests();
    locate();
    EXPECT_EQ(positions.permissionRequests(), before + 1);
    positions.setMode(FakePositionSource::Mode::deniedForever);
    locate();
    EXPECT_EQ(positions.permissionRequests(), before + 1);
    positions.setMode(FakePositionSource::Mode::position);
    locate();
    // The position source gets the same 12 second limit as a held forecast reply.
    EXPECT_EQ(positions.lastTimeoutMs(), 12000);

    // Nothing anywhere: none; locate drops the flag.
    server.route("/json/", "{}", 500);
    positions.setMode(FakePositionSource::Mode::deniedForever);
    // The search route still returns the empty list from the last table row and the IP lookup now
    // fails, so no source is left.
    EXPECT_EQ(locate("Nowhere"), std::nullopt);
    server.route("/json/", ip);
    const auto position = answer<WeatherService::Position>([&](auto done) { WeatherService::locate(nullptr, done); });
    EXPECT_EQ(position, (WeatherService::Position{47.6, -122.3}));
}

TEST_F(ScoreWeatherServiceTest, PlaceTextIsSentUntrimmedAndEncoded)
{
    server.route("/search", R"([{"lat":"1","lon":"2"}])");
    positions.setMode(FakePositionSource::Mode::deniedForever);
    // The spaces at both ends are kept in the query, although a place made only of spaces counts
    // as no place. The plus, ampersand and hash are encoded; otherwise they would be read as a
    // space, a new parameter or the start of a fragment.
    EXPECT_EQ(locate(" A+B & C#1 "), (WeatherService::Location{false, 1, 2}));
    const auto request = server.recorded().last();
    EXPECT_EQ(request.path, "/search");
    EXPECT_EQ(request.query, "q=%20A%2BB%20%26%20C%231%20&format=jsonv2&limit=1");
}

TEST_F(ScoreWeatherServiceTest, AnswerIsDroppedWhenTheCallerIsGone)
{
    server.route("/v1/forecast", QByteArray(R"({"current":)") + fullCurrent + "}");
    server.hold();
    auto caller = std::make_unique<QObject>();
    bool answered = false;
    WeatherService::fetch(1, 2, caller.get(), [&](auto) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // The caller is destroyed while the reply is still held, so the answer arrives with nobody
    // left to receive it.
    caller.reset();
    server.release();
    // Waits for the client to finish the request before checking, since testing the flag earlier
    // would pass merely because the reply hadn't come in yet.
    ASSERT_TRUE(waitUntil([&] { return http.pending() == 0; }));
    EXPECT_FALSE(answered);
}

} // namespace

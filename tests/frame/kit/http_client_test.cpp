/*
 * Sends real requests to a loopback server and checks when HttpClient hands its caller a JSON
 * value. The callback gets a value for a 200 reply of the expected shape and an empty optional for
 * a failure or a time-out; it is not called once its caller object is gone. Replies arrive through
 * the Qt event loop, while the time limit runs on the manual scheduler, so tests wait for the
 * first and advance the second.
 */
#include "common/loopback_http_server.h"
#include "common/test_support.h"
#include "frame/manual_scheduler.h"
#include "support/http_client.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    // Stays false until the callback runs, which separates no answer yet from an answer without a
    // value.
    bool answered = false;
    std::optional<QJsonValue> value;
};

class KitHttpClientTest : public ::testing::Test
{
protected:
    HttpGet request(const QString &path, const QByteArray &agent = {}) const
    {
        return HttpGet{QUrl(server.baseUrl().toString() + path), 8000, agent};
    }

    Outcome fetch(const HttpGet &get, JsonShape shape, const QObject *caller = nullptr)
    {
        Outcome outcome;
        client.getJson(get, shape, caller, [&](std::optional<QJsonValue> value) {
            outcome.answered = true;
            outcome.value = std::move(value);
        });
        // Waits until the callback has been called. The outcome is returned either way, so a
        // caller can check answered.
        waitUntil([&] { return outcome.answered; });
        return outcome;
    }

    LoopbackHttpServer server;
    ManualScheduler scheduler;
    // Declared after the scheduler it points to, so it is destroyed first.
    HttpClient client{&scheduler};
};

TEST_F(KitHttpClientTest, OnlyA200WithTheExpectedShapeCounts)
{
    server.route("/obj", R"({"a":1})");
    server.route("/list", R"([1,2])");
    server.route("/broken", R"({"a":)");
    server.route("/fail", R"({"a":1})", 500);
    server.route("/missing", R"({"a":1})", 404);

    struct Case
    {
        const char *path;
        JsonShape shape;
        bool result;
    };
    // /fail and /missing carry a valid body, so their status alone rules them out; /nowhere has no
    // route at all.
    const Case cases[] = {
        {"/obj", JsonShape::object, true},     {"/list", JsonShape::array, true},
        {"/list", JsonShape::object, false},   {"/obj", JsonShape::array, false},
        {"/broken", JsonShape::object, false}, {"/fail", JsonShape::object, false},
        {"/missing", JsonShape::object, false}, {"/nowhere", JsonShape::object, false},
    };
    for (const Case &c : cases) {
        const Outcome outcome = fetch(request(c.path), c.shape);
        ASSERT_TRUE(outcome.answered) << c.path;
        EXPECT_EQ(outcome.value.has_value(), c.result) << c.path;
    }
    EXPECT_EQ(fetch(request("/obj"), JsonShape::object).value->toObject().value("a").toInt(), 1);
    // Failed requests have to leave the pending count too, not just the successful ones.
    EXPECT_EQ(client.pending(), 0);
}

TEST_F(KitHttpClientTest, UserAgentIsTheCallersOwnOrAbsent)
{
    server.route("/obj", R"({})");
    fetch(request("/obj?x=1", "Tester/2.0 (unit)"), JsonShape::object);
    fetch(request("/obj"), JsonShape::object);
    const auto recorded = server.recorded();
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded[0].path, "/obj");
    EXPECT_EQ(recorded[0].query, "x=1");
    EXPECT_EQ(recorded[0].header("User-Agent"), "Tester/2.0 (unit)");
    // Without an agent of its own the request carries only the network library's default.
    EXPECT_FALSE(recorded[1].header("User-Agent").startsWith("Tester"));
}

TEST_F(KitHttpClientTest, TimeOutGivesNoResult)
{
    server.route("/slow", R"({})");
    server.hold();
    Outcome outcome;
    client.getJson(request("/slow"), JsonShape::object, nullptr, [&](std::optional<QJsonValue> value) {
        outcome.answered = true;
        outcome.value = value;
    });
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/slow") == 1; }));
    // The limit is 7999 + 1 = 8000 ms. One millisecond short gives nothing, even after the event
    // loop has had a turn, and the last one ends the request although the server still holds the
    // reply.
    scheduler.advance(7999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.answered);
    scheduler.advance(1);
    ASSERT_TRUE(waitUntil([&] { return outcome.answered; }));
    EXPECT_FALSE(outcome.value.has_value());
    server.release();
}

TEST_F(KitHttpClientTest, ReplyToAGoneCallerIsDropped)
{
    server.route("/obj", R"({})");
    server.hold();
    auto caller = std::make_unique<QObject>();
    bool called = false;
    client.getJson(request("/obj"), JsonShape::object, caller.get(), [&](std::optional<QJsonValue>) { called = true; });
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/obj") == 1; }));
    // The caller dies before the reply is let go. Once pending() has fallen to 0 the reply has
    // been dealt with, so called staying false does not mean that the callback is still to come.
    caller.reset();
    server.release();
    ASSERT_TRUE(waitUntil([&] { return client.pending() == 0; }));
    EXPECT_FALSE(called);
}

} // namespace

/*
 * Fetches pages from a loopback server and checks what the caller receives: decoded text, or an
 * error message without text. The cases cover character sets, status codes, redirects, address
 * schemes, the request header, the time limit and the size limit. Time is driven by a manual
 * scheduler in the last test, so a timeout of 20 seconds passes without a real wait.
 */
#include "events/events_test_support.h"
#include "frame/manual_scheduler.h"

#include <gtest/gtest.h>

namespace {

using Response = LoopbackHttpServer::Response;

TEST(EventsGet, DecodesByTheDeclaredCharacterSet)
{
    EventSitesHarness sites;
    LoopbackHttpServer &server = sites.site(QStringLiteral("test"));
    // The same word in two encodings: é is the single byte E9 here and the pair C3 A9 below. A
    // wrong choice of decoder shows up as a different text or as a failure.
    const QByteArray latin1 = "caf\xE9";
    const QByteArray utf8 = "caf\xC3\xA9";
    struct Case
    {
        const char *contentType;
        QByteArray body;
        // No value means the bytes do not fit the character set and the fetch must fail rather
        // than return replacement characters.
        std::optional<QString> text;
    };
    // The declared set decides. Without one, HTML is read as Latin-1 and JSON as UTF-8. Invalid
    // bytes fail the whole body: C3 must be followed by a continuation byte and 28 is none, and ED
    // A0 80 encodes a surrogate, which UTF-8 forbids even after a valid character.
    const std::vector<Case> cases = {
        {"text/html; charset=UTF-8", utf8, QStringLiteral("café")},
        {"text/html; charset=\"utf-8\"", utf8, QStringLiteral("café")},
        {"text/html; charset=ISO-8859-1", latin1, QStringLiteral("café")},
        {"text/html; charset=latin1", latin1, QStringLiteral("café")},
        {"text/html; charset=windows-1252", latin1, QStringLiteral("café")},
        {"text/html; charset=us-ascii", "plain", QStringLiteral("plain")},
        {"text/html; charset=us-ascii", latin1, std::nullopt},
        {"text/html", latin1, QStringLiteral("café")},
        {"", latin1, QStringLiteral("café")},
        {"application/json", utf8, QStringLiteral("café")},
        {"application/json", "\xC3\x28 bad", std::nullopt},
        {"text/plain; charset=utf-8", "\xF0\x9F\x8F\xB9 bow \xED\xA0\x80", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contentType);
        // Replaces the route of the previous case, so one path serves the whole table.
        server.route(QStringLiteral("/page"), Response{200, c.body, c.contentType});
        const FetchedText fetched = getNow(sites.url(QStringLiteral("test"), QStringLiteral("/page")));
        EXPECT_EQ(fetched.text, c.text);
        if (!c.text) {
            EXPECT_FALSE(fetched.error.isEmpty());
        }
    }
}

TEST(EventsGet, StatusesRedirectsSchemesAndUserAgent)
{
    EventSitesHarness sites;
    LoopbackHttpServer &server = sites.site(QStringLiteral("test"));
    server.route(QStringLiteral("/final"), Response{200, "done", "text/plain"});
    // Builds a chain in which /r1 leads to /r2 and so on, and /r6 leads to /final. The entry point
    // sets the number of redirects: from /r2 there are five, from /r1 six.
    for (int i = 1; i <= 6; ++i)
        server.route(QStringLiteral("/r%1").arg(i),
                     Response{302, {}, {}, {{"Location", i == 6 ? QByteArray("/final") : "/r" + QByteArray::number(i + 1)}}});
    // A redirect must not lead from the web to a local file.
    server.route(QStringLiteral("/to-file"), Response{302, {}, {}, {{"Location", "file:///etc/hostname"}}});

    const FetchedText missing = getNow(sites.url(QStringLiteral("test"), QStringLiteral("/missing")));
    // The message names the host without its port, then the status.
    EXPECT_EQ(missing.error, QStringLiteral("127.0.0.1 returned 404"));
    EXPECT_FALSE(missing.text);

    const FetchedText five = getNow(sites.url(QStringLiteral("test"), QStringLiteral("/r2"))); // 5 redirects
    EXPECT_EQ(five.text, QStringLiteral("done")) << five.error.toStdString();
    const FetchedText tooMany = getNow(sites.url(QStringLiteral("test"), QStringLiteral("/r1")));             // 6 redirects
    EXPECT_FALSE(tooMany.text);
    EXPECT_FALSE(tooMany.error.isEmpty());

    EXPECT_FALSE(getNow(sites.url(QStringLiteral("test"), QStringLiteral("/to-file"))).text);
    // The same scheme is refused when asked for directly, with a message that gives the reason.
    const FetchedText file = getNow(QUrl(QStringLiteral("file:///etc/hostname")));
    EXPECT_FALSE(file.text);
    EXPECT_TRUE(file.error.contains(QLatin1String("not a web address")));

    // Drops the requests of the redirect checks so that the count below covers one fetch.
    server.clearRequests();
    getNow(sites.url(QStringLiteral("test"), QStringLiteral("/final?x=1")));
    ASSERT_EQ(server.recorded().size(), 1);
    EXPECT_EQ(server.recorded().first().header("User-Agent"),
              QByteArray("Mozilla/5.0 (X11; Linux x86_64) Quivora/1.0 tournament calendar"));
    EXPECT_EQ(server.recorded().first().query, QStringLiteral("x=1"));
}

TEST(EventsGet, HeldAndTrickledRepliesTimeOutAndBigBodiesFail)
{
    ManualScheduler timers;
    // Hands the manual scheduler to the harness, so the time limits below run out when the test
    // advances it.
    EventSitesHarness sites(&timers);
    LoopbackHttpServer &server = sites.site(QStringLiteral("test"));
    server.route(QStringLiteral("/slow"), Response{200, QByteArray(4000, 'x'), "text/plain", {}, 5});
    server.route(QStringLiteral("/held"), Response{200, "late", "text/plain"});

    // A reply that keeps sending still ends after 20 s in all.
    std::optional<FetchedText> trickled;
    EventSource::get(sites.url(QStringLiteral("test"), QStringLiteral("/slow")), [&](FetchedText t) { trickled = t; });
    // Waits until bytes have really arrived; otherwise this would test a reply that never began.
    ASSERT_TRUE(waitUntil([&] { return server.trickledBytes() >= 3; }));
    timers.advance(19999);
    // Gives a callback that fires too early the chance to run before the check that none did.
    QCoreApplication::processEvents();
    EXPECT_FALSE(trickled.has_value());
    // The last millisecond: 19999 + 1 reaches the limit of 20000, counted from the start and not
    // from the latest byte.
    timers.advance(1);
    ASSERT_TRUE(waitUntil([&] { return trickled.has_value(); }));
    EXPECT_EQ(trickled->error, QStringLiteral("127.0.0.1 timed out"));

    server.hold();
    std::optional<FetchedText> held;
    EventSource::get(sites.url(QStringLiteral("test"), QStringLiteral("/held")), [&](FetchedText t) { held = t; });
    // The second recorded request is this one, after /slow. Time may move only once it has reached
    // the server.
    ASSERT_TRUE(waitUntil([&] { return server.recorded().size() == 2; }));
    timers.advance(20000);
    ASSERT_TRUE(waitUntil([&] { return held.has_value(); }));
    EXPECT_EQ(held->error, QStringLiteral("127.0.0.1 timed out"));
    server.release();

    sites.environment.maxBytes = 1000;
    // Installs the environment again after the change of the size limit.
    sites.install();
    // One byte above the limit fails, while exactly 1000 bytes below are accepted: the limit
    // itself is allowed.
    server.route(QStringLiteral("/big"), Response{200, QByteArray(1001, 'x'), "text/plain"});
    server.route(QStringLiteral("/fits"), Response{200, QByteArray(1000, 'x'), "text/plain"});
    const FetchedText big = getNow(sites.url(QStringLiteral("test"), QStringLiteral("/big")));
    EXPECT_FALSE(big.text);
    EXPECT_TRUE(big.error.contains(QLatin1String("more than")));
    EXPECT_EQ(getNow(sites.url(QStringLiteral("test"), QStringLiteral("/fits"))).text->size(), 1000);
}

} // namespace

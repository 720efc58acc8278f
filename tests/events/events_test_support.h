/*
 * Lets event code that asks outside sites run against canned pages and a fixed clock. The harness
 * starts a server for a site key when it is first needed, enters its address in the environment's
 * site table, and install() then puts that environment in force. A test that adds a site
 * afterwards has to call install() again. fetchNow and getNow turn the callback calls into plain
 * ones by waiting until the callback has delivered a result or the time is up.
 */
#pragma once
// Shared ground of the events tests: the fixture pages, one loopback server per
// outside site, and the event environment pointed at them.

#include "build_config.h"
#include "common/loopback_http_server.h"
#include "common/test_support.h"
#include "features/events/event_source.h"
#include "support/http_client.h"

#include <QFile>

#include <map>
#include <memory>

inline QString eventsFixturePath(const QString &relative)
{
    // Built from the source folder known at build time, so the tests don't depend on the directory
    // they are started from.
    return QString::fromUtf8(BuildConfig::sourceDir) + QStringLiteral("/tests/fixtures/events/") + relative;
}

inline QByteArray eventsFixture(const QString &relative)
{
    QFile file(eventsFixturePath(relative));
    // Ends the whole test program, because an empty page would otherwise look like a site without
    // events.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return file.readAll();
}

// 1 March 2027, 10:00 local: the "now" of the source tests.
inline QDateTime eventsTestNow()
{
    return QDateTime(QDate(2027, 3, 1), QTime(10, 0));
}

// Midnight local time, the same form the tests here give to an event's start date.
inline QDateTime localDay(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Every site of the calendar on its own loopback server, serving the fixtures at the
// paths the sources ask for; the event environment points at them while this lives.
class EventSitesHarness
{
public:
    explicit EventSitesHarness(TimerScheduler *scheduler = nullptr, QDateTime now = eventsTestNow())
        : clock(std::move(now))
        , http(scheduler)
    {
        // The content types differ on purpose between sites: one page is declared as Latin-1 and
        // one names no charset, so decoding is exercised too.
        const QByteArray html = "text/html; charset=utf-8";
        const QByteArray latin1 = "text/html; charset=ISO-8859-1";
        // The query is part of the route, so a source that asks with other parameters doesn't get
        // this page.
        serve("worldarchery", "/?v=3&content=COMPETITIONS&RBP=50&Country=USA&Page=0", "worldarchery/page0.json", "application/json");
        serve("usarchery", "/events/find-an-event", "usarchery/find-an-event.html", latin1);
        serve("nfaa", "/events/national-tournaments", "nfaa/national-tournaments.html", "text/html");
        serve("asa", "/events/", "asa/events.html", html);
        serve("asa", "/federation-clubs/qualifier-champ-dates/", "asa/qualifier-champ-dates.html", html);
        serve("ibo", "/schedule", "ibo/schedule.html", html);
        serve("ibo", "/2027-ibo-3d-challenge-ibo-bullseye-events", "ibo/challenge.html", html);
        serve("vnc", "/pages/events", "vnc/events.html", html);
        serve("lancaster", "/schedule", "lancaster/schedule.html", html);
        serve("r100", "/product-category/events/", "r100/events.html", html);
        serve("tribe:" + EventSites::wisconsinHost(), "/wp-json/tribe/events/v1/events", "wiarchery/events.json",
              "application/json");
        serve("ata", "/ata-show/", "expo/ata.html", html);
        serve("gaos", "/", "expo/gaos.html", html);
        serve("huntexpo", "/", "expo/huntexpo.html", html);
        // The four states share one server and differ by path: "ohio" gives
        // /deer-and-turkey-expo/ohio/ and the fixture expo/ohio.html.
        for (const char *state : {"wisconsin", "illinois", "ohio", "michigan"})
            serve("deerexpo", QStringLiteral("/deer-and-turkey-expo/%1/").arg(QLatin1String(state)),
                  QStringLiteral("expo/%1.html").arg(QLatin1String(state)), html);
        serve("vegas", "/", "expo/vegas.html", html);
        install();
    }

    // The server of a site key, created on first use.
    LoopbackHttpServer &site(const QString &key)
    {
        // operator[] makes an empty slot for a new key, filled just below. The servers are held by
        // pointer in a map, so a reference handed out earlier stays valid when more sites are
        // added.
        auto &server = servers[key];
        if (!server) {
            server = std::make_unique<LoopbackHttpServer>();
            environment.sites.set(key, server->baseUrl());
        }
        return *server;
    }

    void serve(const QString &key, const QString &path, const QString &fixture, const QByteArray &contentType)
    {
        // The fixture is read here and not when the request comes, so a missing one stops the
        // tests during set-up.
        site(key).route(path, LoopbackHttpServer::Response{200, eventsFixture(fixture), contentType});
    }

    // Re-installs the environment after its table or limits changed.
    void install()
    {
        environment.clock = &clock;
        environment.http = &http;
        // The old scope must be gone before the new one starts. Assigning alone would build the
        // new one first and run the old one's destructor after it.
        scope.reset();
        scope = std::make_unique<ScopedEventEnvironment>(environment);
    }

    QUrl url(const QString &key, const QString &path) { return environment.sites.url(key, path); }

    FakeClock clock;
    HttpClient http;
    std::map<QString, std::unique_ptr<LoopbackHttpServer>> servers;
    EventEnvironment environment;
    // Declared last and so destroyed first, while the environment, servers, client and clock it
    // relies on still exist.
    std::unique_ptr<ScopedEventEnvironment> scope;
};

// Runs one source's fetch to its end.
template<class Source>
FetchOutcome fetchNow(const Source &source, int timeoutMs = waitLimitMs)
{
    // Stays empty until the callback runs, which keeps "no answer yet" apart from an outcome that
    // holds no events. After a timeout the caller gets the error "no answer".
    std::optional<FetchOutcome> result;
    source.fetch([&](FetchOutcome outcome) { result = std::move(outcome); });
    waitUntil([&] { return result.has_value(); }, timeoutMs);
    return result.value_or(FetchOutcome{{}, QStringLiteral("no answer")});
}

inline FetchedText getNow(const QUrl &url, int timeoutMs = waitLimitMs)
{
    std::optional<FetchedText> result;
    EventSource::get(url, [&](FetchedText text) { result = std::move(text); });
    waitUntil([&] { return result.has_value(); }, timeoutMs);
    return result.value_or(FetchedText{std::nullopt, QStringLiteral("no answer")});
}

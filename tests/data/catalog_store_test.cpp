// Catalog refresh against a loopback server serving the fixture catalog folder.
#include "build_config.h"
#include "common/loopback_http_server.h"
#include "common/test_support.h"
#include "data/catalog/catalog_store.h"
#include "support/error_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Built from the configured source folder, so the tests do not depend on the directory they are
// started in.
QString fixtureFolder()
{
    return QString::fromUtf8(BuildConfig::sourceDir) + QStringLiteral("/tests/fixtures/catalog");
}

// A file that cannot be opened reads as empty, so two missing files compare as equal. Check that a
// file exists where that difference matters.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file of the cache folder and its bytes.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // The map sorts by name, so its keys can be compared with an alphabetical list.
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        files.insert(name, readAll(QDir(dir).filePath(name)));
    return files;
}

// Each test gets a new fixture, and with it its own server, empty cache folder, clock and data.
class CatalogStoreTest : public ::testing::Test
{
protected:
    CatalogStoreTest()
    {
        server.serveFolder(fixtureFolder());
        // The error log is shared by the whole process, so lines from an earlier test would
        // otherwise be counted here.
        ErrorLog::instance().clear();
    }

    // A failed ASSERT leaves only this helper. After a timeout the calling test continues with its
    // own checks.
    void refreshAndWait()
    {
        store.refresh();
        ASSERT_TRUE(waitUntil([&] { return !store.refreshing(); }));
    }

    // Has to run before init, which reads this file to judge the age of the cache. The null remote
    // date makes the store report "the published copy" instead of a date.
    static void writeMeta(const TempDataDir &dir, const QDateTime &lastRefresh)
    {
        QFile meta(dir.file("catalog_meta.json"));
        ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
        meta.write(QJsonDocument(QJsonObject{{"lastRefresh", lastRefresh.toString("yyyy-MM-ddTHH:mm:ss.zzz")},
                                             {"remoteUpdatedAt", QJsonValue()}})
                       .toJson());
    }

    LoopbackHttpServer server;
    TempDataDir cache;
    FakeClock clock;
    CatalogData data;
    // Declared last because it is built from the data, the clock and the server address above, and
    // must be destroyed before them.
    CatalogStore store{data, clock, server.baseUrl()};
};

TEST_F(CatalogStoreTest, FirstStartRefreshesWritesCacheAndReloads)
{
    ChangeCounter changes(&store);
    EXPECT_EQ(store.status(), "Using the built-in catalogs");
    store.init(cache.path());
    // Can be checked straight away because init only starts the refresh; the answers arrive during
    // the wait below.
    EXPECT_EQ(store.status(), "Checking for updates…");
    ASSERT_TRUE(waitUntil([&] { return !store.refreshing(); }));

    // The index date is midnight UTC but is shown in local time, so west of Greenwich the text
    // reads 2026-01-04. Computing it keeps the test independent of the time zone.
    const QString expectedDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC).toLocalTime().toString("yyyy-MM-dd");
    EXPECT_EQ(store.status(), "Catalog data from " + expectedDate);
    EXPECT_EQ(data.bows.size(), 2);
    EXPECT_EQ(data.catalogBrands(), (QStringList{"Hoyt", "Mathews"}));
    EXPECT_EQ(data.targetCatalog().size(), 2);
    EXPECT_EQ(data.dialForSight("Spot Hogg", "Fast Eddie"), false);
    EXPECT_EQ(data.catalogImageFor(QString("hoyt_2027_carbon_rx_11")), QString("https://pictures.example/rx11.jpg"));
    EXPECT_TRUE(data.catalogImageFor(QString("hoyt_2026_carbon_rx_10"))); // built-in pictures stay
    EXPECT_EQ(data.bowTuning.value("hoyt_2027_carbon_rx_11"), "hoyt_xts");
    ASSERT_EQ(data.discoveredSources.size(), 1);
    EXPECT_EQ(data.discoveredSources.first().host, "events.example.org");
    // Only a lower bound, so the store may announce further steps without breaking the test.
    EXPECT_GE(changes.count(), 2);

    const auto files = snapshot(cache.path());
    // The folder must hold exactly these names: the index is not cached, and a leftover temporary
    // file would fail the comparison.
    EXPECT_EQ(files.keys(), (QStringList{"arrows.json", "bows.json", "catalog_meta.json", "components.json",
                                         "finishes.json", "gear.json", "images.json", "range_targets.json",
                                         "sights.json", "sources.json", "targets.json", "tuning.json"}));
    // The cache keeps the downloaded bytes as they came instead of writing the parsed rows out
    // again.
    EXPECT_EQ(files.value("bows.json"), readAll(fixtureFolder() + "/bows.json"));
    const QJsonObject meta = QJsonDocument::fromJson(files.value("catalog_meta.json")).object();
    // The two dates have different origins: the refresh time comes from the injected clock, the
    // other from the server's index.
    EXPECT_EQ(QDateTime::fromString(meta.value("lastRefresh").toString(), Qt::ISODateWithMs), clock.now());
    EXPECT_EQ(QDateTime::fromString(meta.value("remoteUpdatedAt").toString(), Qt::ISODateWithMs),
              QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC));

    // The next start-up loads the cache without asking the server.
    server.clearRequests();
    // New data and a new store on the same folder. The clock has not moved, so the cache counts as
    // fresh.
    CatalogData restarted;
    CatalogStore again(restarted, clock, server.baseUrl());
    again.init(cache.path());
    EXPECT_FALSE(again.refreshing());
    EXPECT_EQ(restarted.bows.size(), 2);
    EXPECT_EQ(again.status(), "Catalog data from " + expectedDate);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CatalogStoreTest, BrokenDownloadLeavesPreviousCacheUntouched)
{
    store.init(cache.path());
    ASSERT_TRUE(waitUntil([&] { return !store.refreshing(); }));
    // State after one good run, which every failing case below must leave byte for byte as it is.
    const auto before = snapshot(cache.path());
    ASSERT_EQ(data.bows.size(), 2);

    struct Case
    {
        const char *what;
        const char *path;
        LoopbackHttpServer::Response response;
        const char *logged;
    };
    // The cases fail at different stages: the index, a list fetched after others have arrived, and
    // answers with status 200 whose content is unusable. Nothing may be written until everything
    // has been fetched and read.
    const Case cases[] = {
        {"HTTP 500 on the index", "/index.json", {500, "oops"}, "index.json: HTTP 500"},
        {"HTTP 500 on a late list", "/gear.json", {500, "oops"}, "gear.json: HTTP 500"},
        {"404 on sights", "/sights.json", {404, "missing"}, "sights.json: HTTP 404"},
        {"item without brand", "/gear.json", {200, R"([{"category":"release","model":"Onnex"}])"}, "gear.json"},
        {"year not whole", "/bows.json", {200, R"([{"brand":"Hoyt","year":"2027","model":"X"}])"}, "bows.json"},
        {"not JSON", "/targets.json", {200, "[{"}, "targets.json"},
        {"picture not text", "/images.json", {200, R"({"a":1})"}, "images.json"},
        {"spine key not a number", "/arrows.json",
         {200, R"([{"brand":"E","model":"M","diameterIn":0.2,"gpiBySpine":{"x":9}}])"}, "arrows.json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ErrorLog::instance().clear();
        // The route replaces the fixture file for this case only. It is removed right after the
        // run, so the next case starts from a working server.
        server.route(c.path, c.response);
        refreshAndWait();
        server.removeRoute(c.path);

        EXPECT_EQ(snapshot(cache.path()), before);
        EXPECT_EQ(store.status(), "Last check failed -- using the previous catalog data.");
        EXPECT_EQ(data.error, QString("Could not check for catalog updates. Using the built-in copy for now."));
        // Two bows are the cached rows: a failed check leaves the data loaded earlier in place.
        EXPECT_EQ(data.bows.size(), 2);
        const QStringList lines = ErrorLog::instance().lines();
        // One failed refresh writes a single line, whatever went wrong. The ASSERT also guards
        // first() below.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().contains("Catalog refresh: ")) << qPrintable(lines.first());
        EXPECT_TRUE(lines.first().contains(c.logged)) << qPrintable(lines.first());
    }

    // A broken tuning map alone never fails a refresh.
    ErrorLog::instance().clear();
    server.route("/tuning.json", {500, "oops"});
    refreshAndWait();
    // The last case above left an error behind, so this also shows that a successful run clears
    // it.
    EXPECT_FALSE(data.error);
    EXPECT_TRUE(ErrorLog::instance().lines().isEmpty());
}

TEST_F(CatalogStoreTest, SecondRefreshWhileRunningDoesNothing)
{
    store.init(cache.path()); // starts the first run
    // Holding before the first wait means that the index request arrives and is counted but gets
    // no answer, so the run is certain to be in progress when refresh is called twice.
    server.hold();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/index.json") == 1; }));
    store.refresh();
    store.refresh();
    server.release();
    ASSERT_TRUE(waitUntil([&] { return !store.refreshing(); }));
    // A count of one shows that the extra calls neither started a parallel run nor led to another
    // one after the first.
    EXPECT_EQ(server.requestCount("/index.json"), 1);
    EXPECT_EQ(server.requestCount("/bows.json"), 1);
    EXPECT_FALSE(data.error);
}

TEST_F(CatalogStoreTest, SevenDayRule)
{
    struct Case { const char *what; qint64 secondsAgo; bool refreshes; };
    // The limit itself still counts as fresh: 604800 seconds do not refresh, 604801 do. The fake
    // clock makes such exact ages possible.
    const Case cases[] = {
        {"exactly seven days", 7 * 24 * 3600, false},
        {"one second more", 7 * 24 * 3600 + 1, true},
        {"yesterday", 24 * 3600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDataDir dir;
        writeMeta(dir, clock.now().addSecs(-c.secondsAgo));
        CatalogData fresh;
        CatalogStore starting(fresh, clock, server.baseUrl());
        starting.init(dir.path());
        // Checked before any waiting, since a refresh that has already ended would look the same
        // as one that never started.
        EXPECT_EQ(starting.refreshing(), c.refreshes);
        EXPECT_EQ(starting.status(), c.refreshes ? "Checking for updates…" : "Catalog data from the published copy");
        // Lets a started run end before the store, its data and its folder go out of scope.
        ASSERT_TRUE(waitUntil([&] { return !starting.refreshing(); }));
    }
}

TEST_F(CatalogStoreTest, IndexWithoutFilesRefreshesOnlyTheLists)
{
    // An index without "files" still fetches the lists and the tuning map, but not pictures or
    // sources. It has no date either, hence the status without one.
    server.route("/index.json", R"({})");
    // Placed before init. There is no meta file beside it, so the store still treats the cache as
    // due for a refresh.
    QFile old(cache.file("images.json"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(R"({"x":"https://pictures.example/x.jpg"})");
    old.close();
    store.init(cache.path());
    ASSERT_TRUE(waitUntil([&] { return !store.refreshing(); }));
    EXPECT_EQ(store.status(), "Catalog data from the published copy");
    EXPECT_EQ(readAll(cache.file("images.json")), R"({"x":"https://pictures.example/x.jpg"})");
    EXPECT_FALSE(QFile::exists(cache.file("sources.json")));
    EXPECT_EQ(server.requestCount("/images.json"), 0);
    EXPECT_TRUE(QFile::exists(cache.file("tuning.json")));
}

TEST_F(CatalogStoreTest, IndexNamingOnlyBowsRewritesBowsTuningAndMeta)
{
    store.init(cache.path());
    ASSERT_TRUE(waitUntil([&] { return !store.refreshing(); }));
    // Cached copies that a bows-only refresh must neither rewrite nor forget.
    auto overwrite = [&](const char *name, const QByteArray &text) {
        QFile file(cache.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    overwrite("arrows.json", "[]");
    overwrite("tuning.json", "{}");
    const QByteArray metaBefore = readAll(cache.file("catalog_meta.json"));

    // The host declares Latin-1: the cache holds the same text as UTF-8.
    server.route("/index.json", R"({"files":["bows"]})");
    // The byte F1 is "ñ" in Latin-1 but invalid in UTF-8 before an "o", so ignoring the declared
    // charset would spoil the text. In the cache the letter takes two bytes.
    server.route("/bows.json", {200, "[{\"brand\":\"Se\xF1or\",\"year\":2027,\"model\":\"Ca\xF1on\"}]",
                                "application/json; charset=ISO-8859-1"});
    // Without this step the new refresh time would equal the old one and the meta file could not
    // be seen to change.
    clock.advanceDays(1);
    server.clearRequests();
    refreshAndWait();

    EXPECT_FALSE(data.error);
    // Also fixes the order: the index first, then the lists it names, then the tuning map.
    EXPECT_EQ(server.requests(), (QStringList{"/index.json", "/bows.json", "/tuning.json"}));
    EXPECT_EQ(readAll(cache.file("bows.json")), QString("[{\"brand\":\"Señor\",\"year\":2027,\"model\":\"Cañon\"}]").toUtf8());
    ASSERT_EQ(data.bows.size(), 1);
    EXPECT_EQ(data.bows.first().model, QString("Cañon"));
    EXPECT_EQ(readAll(cache.file("tuning.json")), readAll(fixtureFolder() + "/tuning.json"));
    EXPECT_NE(readAll(cache.file("catalog_meta.json")), metaBefore);
    EXPECT_EQ(readAll(cache.file("arrows.json")), "[]");
    // The reload covers the whole cache, not just the renewed list, so the emptied arrow file now
    // takes effect.
    EXPECT_TRUE(data.arrows.isEmpty()); // loaded again as cached
    EXPECT_EQ(data.targets.size(), 1);
}

TEST_F(CatalogStoreTest, WithoutCacheDirectoryNothingChanges)
{
    // init is not called in this test, so the store has no folder. The lists are still requested,
    // but neither the data nor the status changes.
    const int builtinBows = data.bows.size();
    refreshAndWait();
    EXPECT_EQ(server.requestCount("/bows.json"), 1);
    EXPECT_EQ(data.bows.size(), builtinBows);
    EXPECT_EQ(store.status(), "Using the built-in catalogs");
}

} // namespace

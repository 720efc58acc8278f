// A refresh that cannot write one of its files leaves the whole cache as it was.
#include "build_config.h"
#include "common/loopback_http_server.h"
#include "common/test_support.h"
#include "data/catalog/catalog_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files)) {
        QFile file(QDir(dir).filePath(name));
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

TEST(DataHardeningCatalogCache, AFailingWriteLeavesNoMixOfNewAndOldFiles)
{
    LoopbackHttpServer server;
    server.serveFolder(QString::fromUtf8(BuildConfig::sourceDir) + QStringLiteral("/tests/fixtures/catalog"));
    TempDataDir cache;
    FakeClock clock;
    CatalogData data;
    CatalogStore store(data, clock, server.baseUrl());
    store.init(cache.path());
    ASSERT_TRUE(waitUntil([&] { return !store.refreshing(); }));
    ASSERT_FALSE(data.error);

    // The previous refresh's files, each marked so a rewrite would show.
    for (const QString &name : QDir(cache.path()).entryList(QDir::Files)) {
        QFile file(cache.file(name));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(" ");
    }
    const auto before = snapshot(cache.path());

    // Every position of the failing file: first list, a middle one, the meta.
    for (const char *failing : {"arrows.json", "gear.json", "catalog_meta.json"}) {
        SCOPED_TRACE(failing);
        const QString blocker = cache.file(QString::fromLatin1(failing) + QLatin1String(CatalogStore::partSuffix));
        ASSERT_TRUE(QDir().mkpath(blocker)); // that file cannot be written
        clock.advanceDays(8);
        store.refresh();
        ASSERT_TRUE(waitUntil([&] { return !store.refreshing(); }));
        EXPECT_TRUE(data.error);
        EXPECT_EQ(snapshot(cache.path()), before);
        QDir(blocker).removeRecursively();
    }

    clock.advanceDays(8);
    store.refresh();
    ASSERT_TRUE(waitUntil([&] { return !store.refreshing(); }));
    EXPECT_FALSE(data.error);
    EXPECT_NE(snapshot(cache.path()), before);
    EXPECT_TRUE(QDir(cache.path()).entryList({QStringLiteral("*.part")}).isEmpty());
}

} // namespace

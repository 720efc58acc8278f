/*
 * Checks how AppDatabase opens files, keeps settings and makes identifiers. The file tests write
 * through one connection, close it and open the same path again, while the settings tests use an
 * in-memory database that ends with its connection. The last test reaches the default path,
 * steered into a temporary folder by an environment variable.
 */
#include "common/test_support.h"
#include "data/app_database.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

TEST(AppDatabase, CreatesMissingFileAtCurrentVersionAndReopensUnchanged)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("quivora.db"));
    ASSERT_FALSE(QFile::exists(path));
    {
        // The inner scope closes this connection before the file is opened again, so the later
        // reads show what reached the file.
        auto db = AppDatabase::openFile(path);
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(db->db().userVersion(), AppDatabase::schemaVersion);
        EXPECT_TRUE(db->db().foreignKeysEnabled());
        db->setSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    }
    auto again = AppDatabase::openFile(path);
    EXPECT_EQ(again->db().userVersion(), AppDatabase::schemaVersion);
    EXPECT_EQ(again->getSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
}

TEST(AppDatabase, FileFromLaterVersionOpensUnchangedAndKeepsItsVersion)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("later.db"));
    {
        SqlConnection raw(path);
        raw.execute(QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                                   "CREATE TABLE future_table (x INTEGER);"
                                   "INSERT INTO settings VALUES ('k', 'v');"));
        // This number has to stay above AppDatabase::schemaVersion, or the file no longer counts
        // as one from a later version.
        raw.setUserVersion(46);
    }
    auto db = AppDatabase::openFile(path);
    EXPECT_EQ(db->db().userVersion(), 46);
    EXPECT_EQ(db->getSetting(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_TRUE(db->db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'future_table'"))
                    .toInt() == 1);
}

TEST(AppDatabase, SettingsAbsentEmptyAndOverwritten)
{
    auto db = AppDatabase::openFile(QStringLiteral(":memory:"));
    EXPECT_EQ(db->getSetting(QStringLiteral("never")), std::nullopt);

    db->setSetting(QStringLiteral("blank"), QString());
    // Asserted before the dereference below. A stored empty text must stay distinct from an absent
    // key, which gave nullopt above.
    ASSERT_TRUE(db->getSetting(QStringLiteral("blank")).has_value());
    EXPECT_EQ(*db->getSetting(QStringLiteral("blank")), QString());

    db->setSetting(QStringLiteral("k"), QStringLiteral("first"));
    db->setSetting(QStringLiteral("k"), QStringLiteral("second"));
    EXPECT_EQ(db->getSetting(QStringLiteral("k")), QStringLiteral("second"));
    // One row shows that the second write replaced the first instead of adding to it.
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT count(*) FROM settings WHERE key = 'k'")).toInt(), 1);
}

TEST(AppDatabase, SettingValuesAreBoundNotPasted)
{
    auto db = AppDatabase::openFile(QStringLiteral(":memory:"));
    // Pasted into a statement, the quote would end the text literal early. Serving as both key and
    // value, it exercises both parameters.
    const QString hostile = QStringLiteral("x'); DROP TABLE settings; --");
    db->setSetting(hostile, hostile);
    EXPECT_EQ(db->getSetting(hostile), hostile);
}

TEST(AppDatabase, IdentifiersAreVersion4Uuids)
{
    static const QRegularExpression layout(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString id = AppDatabase::newUuid();
        ASSERT_EQ(id.size(), 36);
        ASSERT_TRUE(layout.match(id).hasMatch()) << id.toStdString();
        // Index 14 follows 8 + 1 + 4 + 1 characters and is the version digit; index 19, five
        // further on, carries the variant.
        EXPECT_EQ(id.at(14), QLatin1Char('4'));
        EXPECT_TRUE(QStringLiteral("89ab").contains(id.at(19)));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000);
}

TEST(AppDatabase, OpenUsesApplicationSupportFolder)
{
    TempDataDir dir;
    // Set before open() and kept until the checks are done, since defaultPath() is asked again
    // after opening.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    auto db = AppDatabase::open();
    EXPECT_TRUE(QFile::exists(AppDatabase::defaultPath()));
    EXPECT_TRUE(AppDatabase::defaultPath().startsWith(dir.path()));
    EXPECT_TRUE(AppDatabase::defaultPath().endsWith(QStringLiteral("/quivora.db")));
    qunsetenv("XDG_DATA_HOME");
}

} // namespace

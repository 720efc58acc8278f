/*
 * Checks what the settings objects read at load, what they write back and when they notify. The
 * tests put values in a database or secure storage, build a settings object over it, call load()
 * and compare. A restart is played by building a new object over the same store. The AI tests
 * share a fixture with both stores, because an older key may still sit in the database and has to
 * move to the secure storage without being lost on the way.
 */
#include "common/test_support.h"
#include "data/app_database.h"
#include "platform/memory_secure_storage.h"
#include "settings/ai_settings.h"
#include "settings/app_lock_settings.h"
#include "settings/theme_settings.h"

#include <gtest/gtest.h>

namespace {

// The default path gives each call its own empty database in memory; a test that needs data to
// outlast the object must pass a file path.
std::unique_ptr<AppDatabase> openDatabase(const QString &path = QStringLiteral(":memory:"))
{
    return AppDatabase::openFile(path);
}

TEST(ThemeSettings, FirstLoadChoosesAndWritesTheMode)
{
    struct Case
    {
        std::optional<QString> stored;
        int archers;
        ThemeMode mode;
        QString storedAfter;
    };
    // With nothing stored, the mode is chosen and written: dark when there are no archers, system
    // when there are. A stored text is left as it is, even one that is not recognised: "Dark" with
    // a capital loads as system and stays "Dark".
    const Case cases[] = {
        {std::nullopt, 0, ThemeMode::dark, QStringLiteral("dark")},     // brand-new installation
        {std::nullopt, 1, ThemeMode::system, QStringLiteral("system")}, // archers but no setting
        {QStringLiteral("Dark"), 0, ThemeMode::system, QStringLiteral("Dark")},
        {QStringLiteral("light"), 0, ThemeMode::light, QStringLiteral("light")},
        {QStringLiteral("dark"), 3, ThemeMode::dark, QStringLiteral("dark")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(none)")).toStdString());
        auto database = openDatabase();
        // With no theme stored, these rows alone tell a used installation from a new one.
        for (int i = 0; i < c.archers; ++i)
            database->db().rawUpdate(QStringLiteral("INSERT INTO archers (name, created_at, uuid, updated_at) "
                                                     "VALUES ('Robin', 0, ?, 0)"),
                                      {AppDatabase::newUuid()});
        if (c.stored)
            database->setSetting(QStringLiteral("theme_mode"), *c.stored);

        ThemeSettings settings(*database);
        // Attached before load(), so it counts the notification of the load itself: one, whether
        // or not the load also wrote the mode.
        ChangeCounter changes(&settings);
        settings.load();
        EXPECT_EQ(settings.mode(), c.mode);
        EXPECT_EQ(database->getSetting(QStringLiteral("theme_mode")), c.storedAfter);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_TRUE(settings.tapeStyle().isDefault());
        EXPECT_FALSE(settings.startHereHidden());
    }
}

TEST(ThemeSettings, PreferencesSurviveARestartAndNotifyAfterWriting)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("quivora.db"));
    // Differs from the default style, so a lost write would show after the reopening.
    const TapeStyle style = TapeStyle::fromJson(QStringLiteral("{\"w\":0.75,\"fm\":\"wheel\"}"));
    {
        auto database = openDatabase(path);
        ThemeSettings settings(*database);
        settings.load();

        // A marker that differs from both possible outcomes. The load above stored "dark" in the
        // new database, so a listener called before the write would see "dark", and one not called
        // at all would leave "unset".
        std::optional<QString> storedWhenNotified = QStringLiteral("unset");
        QObject::connect(&settings, &ThemeSettings::changed,
                         [&] { storedWhenNotified = database->getSetting(QStringLiteral("theme_mode")); });
        settings.setMode(ThemeMode::light);
        EXPECT_EQ(storedWhenNotified, QStringLiteral("light")); // listeners see the stored value
        settings.setTapeStyle(style);
        settings.setStartHereHidden();
    }
    // The block above has destroyed the first settings and database, so what is read from here on
    // comes from the file and not from memory.
    auto database = openDatabase(path);
    ThemeSettings settings(*database);
    settings.load();
    EXPECT_EQ(settings.mode(), ThemeMode::light);
    EXPECT_EQ(settings.tapeStyle(), style);
    EXPECT_TRUE(settings.startHereHidden());
    EXPECT_EQ(database->getSetting(QStringLiteral("start_here_hidden")), QStringLiteral("1"));
}

TEST(TapeStyle, UnreadableTextGivesTheDefaultStyle)
{
    // Valid JSON is not enough: a list at the top level counts as unreadable, just like a missing
    // value or plain words.
    for (const std::optional<QString> &text :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional(QStringLiteral("not json")),
          std::optional(QStringLiteral("[1,2]"))})
        EXPECT_TRUE(TapeStyle::fromJson(text).isDefault());

    const QString stored = QStringLiteral("{\"w\":0.6,\"hl\":[{\"a\":20.0,\"b\":30.0}]}");
    // Compares styles rather than texts, since a number such as 20.0 need not be written back in
    // the same form.
    EXPECT_EQ(TapeStyle::fromJson(TapeStyle::fromJson(stored).toJson()), TapeStyle::fromJson(stored));
    EXPECT_FALSE(TapeStyle::fromJson(stored).toJson().contains(QLatin1Char(' ')));
}

TEST(AppLockSettings, OnlyTheTextOneSwitchesTheLockOn)
{
    // A missing value and "true" both leave the lock off, so whatever writes this setting has to
    // store "1" to switch it on.
    for (const auto &[stored, enabled] : {std::pair{std::optional<QString>(), false},
                                          std::pair{std::optional(QStringLiteral("1")), true},
                                          std::pair{std::optional(QStringLiteral("true")), false}}) {
        auto database = openDatabase();
        if (stored)
            database->setSetting(QStringLiteral("app_lock_enabled"), *stored);
        AppLockSettings settings(*database);
        ChangeCounter changes(&settings);
        settings.load();
        EXPECT_EQ(settings.enabled(), enabled);
        EXPECT_EQ(changes.count(), 1);
    }
}

// Holds one database and one secure storage for a whole test. The settings object is declared
// last, so it is destroyed before the two stores it was built over.
class AiSettingsTest : public ::testing::Test
{
protected:
    // Builds a new object over the same two stores, as a program start would. The next call
    // destroys the previous object, so a reference from an earlier call must not be used after it.
    AiSettings &loaded()
    {
        settings = std::make_unique<AiSettings>(*database, storage);
        settings->load();
        return *settings;
    }
    std::optional<QString> legacyRow() { return database->getSetting(QStringLiteral("anthropic_api_key")); }

    std::unique_ptr<AppDatabase> database = openDatabase();
    MemorySecureStorage storage;
    std::unique_ptr<AiSettings> settings;
};

TEST_F(AiSettingsTest, RouteFollowsThePreferredProviderWhenItHasAKey)
{
    struct Case
    {
        QHash<QString, QString> entries;
        AiProvider provider;
        QString key;
    };
    // A preferred provider counts if its own key is there: openai without a key falls back to
    // included, and mistral does not borrow the key stored for grok. The included route carries
    // the fixed text "included" as its key.
    const Case cases[] = {
        {{}, AiProvider::included, QStringLiteral("included")},
        {{{QStringLiteral("ai_provider"), QStringLiteral("openai")}}, AiProvider::included, QStringLiteral("included")},
        {{{QStringLiteral("ai_provider"), QStringLiteral("openai")}, {QStringLiteral("ai_key_openai"), QStringLiteral("o-1")}},
         AiProvider::openai, QStringLiteral("o-1")},
        {{{QStringLiteral("ai_provider"), QStringLiteral("mistral")}, {QStringLiteral("ai_key_grok"), QStringLiteral("g")}},
         AiProvider::included, QStringLiteral("included")},
    };
    for (const Case &c : cases) {
        // A store for each case instead of the fixture's, so a key written for one case cannot
        // decide the route of the next.
        MemorySecureStorage store;
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
            store.write(it.key(), it.value());
        AiSettings ai(*database, store);
        ai.load();
        EXPECT_EQ(ai.routeFor(), std::pair(c.provider, c.key));
        EXPECT_EQ(ai.keys().at(AiProvider::included), QStringLiteral("included"));
    }
}

TEST_F(AiSettingsTest, SetKeyTrimsStoresAndRemoves)
{
    AiSettings &ai = loaded();
    ChangeCounter changes(&ai);
    // No provider is named here, and the key lands under claude.
    ai.setKey(QStringLiteral("  sk-new  "));
    EXPECT_EQ(storage.entries().value(QStringLiteral("ai_key_claude")), QStringLiteral("sk-new"));
    EXPECT_EQ(ai.keys().at(AiProvider::claude), QStringLiteral("sk-new"));
    // Blank after trimming means removal: the entry goes away instead of being stored as empty
    // text.
    ai.setKey(QStringLiteral("   "));
    EXPECT_FALSE(storage.entries().contains(QStringLiteral("ai_key_claude")));
    EXPECT_FALSE(ai.keys().at(AiProvider::claude));
    EXPECT_EQ(changes.count(), 2);

    // A refused write reaches the caller as an exception, and the object keeps its earlier state:
    // no key in memory and no third notification, so listeners are not told of a key that was not
    // stored.
    storage.failOn(MemorySecureStorage::Operation::Write);
    EXPECT_THROW(ai.setKey(QStringLiteral("sk-refused")), SecureStorageError);
    EXPECT_FALSE(ai.keys().at(AiProvider::claude));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AiSettingsTest, LegacyKeyMovesOnlyWhenTheSecureCopyIsThere)
{
    // The spaces around the value check that the move trims it, as setKey does.
    database->setSetting(QStringLiteral("anthropic_api_key"), QStringLiteral("  sk-legacy  "));
    loaded();
    EXPECT_EQ(storage.entries().value(QStringLiteral("ai_key_claude")), QStringLiteral("sk-legacy"));
    // An empty optional does not equal a QString, so the setting must still give a value here, an
    // empty one.
    EXPECT_EQ(legacyRow(), QString());
}

TEST_F(AiSettingsTest, AStoredKeyWinsOverTheLegacyValue)
{
    // Both places hold a key. The secure one is kept unchanged, and the legacy value is still
    // cleared although nothing was moved.
    storage.write(QStringLiteral("ai_key_claude"), QStringLiteral("sk-secure"));
    database->setSetting(QStringLiteral("anthropic_api_key"), QStringLiteral("sk-legacy"));
    EXPECT_EQ(loaded().keys().at(AiProvider::claude), QStringLiteral("sk-secure"));
    EXPECT_EQ(storage.entries().value(QStringLiteral("ai_key_claude")), QStringLiteral("sk-secure"));
    EXPECT_EQ(legacyRow(), QString());
}

TEST_F(AiSettingsTest, LegacyKeyIsKeptWhenTheSecureStorageFails)
{
    // Three ways for the secure copy to be missing or unprovable: the write is refused, the write
    // is lost in silence, or reading is refused. Because of the second, a write that returns
    // normally is not enough reason to clear the legacy row; that would lose the user's key.
    const std::function<void(MemorySecureStorage &)> failures[] = {
        [](MemorySecureStorage &s) { s.failOn(MemorySecureStorage::Operation::Write); },
        [](MemorySecureStorage &s) { s.dropWrites(); }, // reports success, keeps nothing
        [](MemorySecureStorage &s) { s.failOn(MemorySecureStorage::Operation::Read); },
    };
    for (const auto &fail : failures) {
        // Replaces the storage in each round, so the failure set by the round before does not
        // carry over.
        storage = MemorySecureStorage();
        fail(storage);
        database->setSetting(QStringLiteral("anthropic_api_key"), QStringLiteral("sk-legacy"));
        loaded();
        EXPECT_EQ(legacyRow(), QStringLiteral("sk-legacy"));
    }
    // The next start with a working storage completes the move.
    storage = MemorySecureStorage();
    EXPECT_EQ(loaded().keys().at(AiProvider::claude), QStringLiteral("sk-legacy"));
    EXPECT_EQ(legacyRow(), QString());
}

} // namespace

// Setters write first and tell listeners only about what was stored.
#include "../store_test_db.h"
#include "data/input_memory.h"
#include "platform/memory_secure_storage.h"
#include "settings/ai_settings.h"
#include "settings/theme_settings.h"
#include "frame/manual_scheduler.h"

namespace {

class DataHardeningSettings : public StoreTestDb
{
protected:
    // Every write of the settings table fails until `allowSettingWrites`.
    void refuseSettingWrites()
    {
        sql().execute(QStringLiteral(
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    }
    void allowSettingWrites()
    {
        sql().execute(QStringLiteral("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update"));
    }
};

TEST_F(DataHardeningSettings, RemovingTheAiKeyFailsLoudlyWhenTheSecureStorageRefuses)
{
    MemorySecureStorage storage;
    storage.write(QStringLiteral("ai_key_claude"), QStringLiteral("sk-old"));
    AiSettings ai(*db, storage);
    ai.load();
    ChangeCounter changes(&ai);

    storage.failOn(MemorySecureStorage::Operation::Remove);
    EXPECT_THROW(ai.setKey(QString()), SecureStorageError);
    EXPECT_EQ(ai.keys().at(AiProvider::claude), QStringLiteral("sk-old")) << "memory shows what is stored";
    EXPECT_EQ(changes.count(), 0);

    // What the next start finds matches what the screen showed.
    AiSettings restarted(*db, storage);
    restarted.load();
    EXPECT_EQ(restarted.keys().at(AiProvider::claude), QStringLiteral("sk-old"));

    storage.failOn(MemorySecureStorage::Operation::Remove, false);
    ai.setKey(QString());
    EXPECT_FALSE(ai.keys().at(AiProvider::claude));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(DataHardeningSettings, AFailedWriteNeitherChangesNorNotifies)
{
    ThemeSettings theme(*db);
    theme.load();
    ArcherRepository archers(*db, clock);
    archers.load();
    ArcherProfile first, second;
    first.name = QStringLiteral("Ann");
    second.name = QStringLiteral("Bob");
    archers.save(first);
    const qint64 bob = *archers.save(second).id;
    const ThemeMode mode = theme.mode();
    ChangeCounter themeChanges(&theme), archerChanges(&archers);

    refuseSettingWrites();
    EXPECT_ANY_THROW(theme.setMode(mode == ThemeMode::light ? ThemeMode::dark : ThemeMode::light));
    EXPECT_ANY_THROW(theme.setStartHereHidden());
    EXPECT_ANY_THROW(archers.setActive(bob));
    EXPECT_EQ(theme.mode(), mode);
    EXPECT_FALSE(theme.startHereHidden());
    EXPECT_EQ(archers.active()->name, QStringLiteral("Ann"));
    EXPECT_EQ(themeChanges.count(), 0);
    EXPECT_EQ(archerChanges.count(), 0);
}

TEST_F(DataHardeningSettings, AnInputWhoseWriteFailedIsWrittenByTheNextFlush)
{
    ManualScheduler timers;
    InputMemory &memory = InputMemory::instance();
    memory.setScheduler(&timers);
    memory.init(db.get());

    refuseSettingWrites();
    memory.set(QStringLiteral("tape.peepHeight"), QStringLiteral("4.5"));
    memory.set(QStringLiteral("tape.distance"), QStringLiteral("30"));
    timers.advance(InputMemory::debounceMs); // the debounced write fails
    memory.flush();                            // and so does the flush on pause
    EXPECT_FALSE(db->getSetting(QStringLiteral("input:tape.peepHeight")));

    allowSettingWrites();
    memory.flush(); // the flush on quit
    EXPECT_EQ(db->getSetting(QStringLiteral("input:tape.peepHeight")), QStringLiteral("4.5"));
    EXPECT_EQ(db->getSetting(QStringLiteral("input:tape.distance")), QStringLiteral("30"));

    memory.init(nullptr);
    memory.setScheduler(nullptr);
}

} // namespace

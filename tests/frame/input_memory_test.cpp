/*
 * Checks how InputMemory remembers form fields: set() changes the value in memory at once, and the
 * database row follows 500 ms after the last change or on flush(). The fixture gives the shared
 * instance a fresh database and a scheduler moved by hand, so no test waits for real time. A
 * database trigger logs the rows as they are inserted, which lets the tests see how often
 * something was written and not just the final value. Calling init() again stands for a restart.
 */
#include "common/test_support.h"
#include "data/app_database.h"
#include "data/input_memory.h"
#include "frame/manual_scheduler.h"

#include <gtest/gtest.h>

namespace {

enum class Unit { yards, meters };
QString unitName(Unit unit) { return unit == Unit::yards ? QStringLiteral("yards") : QStringLiteral("meters"); }

class InputMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")));
        // Count every write of an "input:" row.
        database->db().execute(QStringLiteral(
            "CREATE TABLE writes (key TEXT, value TEXT);"
            "CREATE TRIGGER count_insert AFTER INSERT ON settings WHEN new.key LIKE 'input:%' "
            "BEGIN INSERT INTO writes VALUES (new.key, new.value); END"));
        memory().setScheduler(&scheduler);
        memory().init(database.get());
    }
    void TearDown() override
    {
        // The instance outlives the fixture, so it must let go of the database and the scheduler
        // before those members are destroyed.
        memory().init(nullptr);
        memory().setScheduler(nullptr);
    }
    static InputMemory &memory() { return InputMemory::instance(); }
    QStringList writes()
    {
        QStringList all;
        for (const SqlRow &row : database->db().rawQuery(QStringLiteral("SELECT key, value FROM writes")))
            all << row[QStringLiteral("key")].toString() + QLatin1Char('=') + row[QStringLiteral("value")].toString();
        return all;
    }

    // Members are destroyed in reverse order, so the database goes before the directory that holds
    // its file.
    TempDataDir dir;
    std::unique_ptr<AppDatabase> database;
    ManualScheduler scheduler;
};

TEST_F(InputMemoryTest, ABurstOfKeystrokesIsWrittenOnce500msAfterTheLast)
{
    memory().set(QStringLiteral("tape.peepHeight"), QStringLiteral("4"));
    scheduler.advance(200);
    memory().set(QStringLiteral("tape.peepHeight"), QStringLiteral("4."));
    scheduler.advance(200);
    memory().set(QStringLiteral("tape.peepHeight"), QStringLiteral("4.5"));
    memory().set(QStringLiteral("chrono.temp"), QStringLiteral("21"));
    // The last change came at 400 ms, so the write is due at 900. This step ends at 899, past the
    // 500 ms at which the first change alone would have been written.
    scheduler.advance(499);
    EXPECT_TRUE(writes().isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(writes(), (QStringList{QStringLiteral("input:tape.peepHeight=4.5"), QStringLiteral("input:chrono.temp=21")}));

    // Setting what is already remembered writes nothing.
    memory().set(QStringLiteral("tape.peepHeight"), QStringLiteral("4.5"));
    // No timer is left, so an unchanged value does not even schedule a write.
    EXPECT_EQ(scheduler.active(), 0u);
}

TEST_F(InputMemoryTest, FlushWritesPendingFieldsAtOnce)
{
    memory().set(QStringLiteral("wind.speed"), QStringLiteral("12"));
    scheduler.advance(100);
    memory().flush(); // the application pauses or quits
    EXPECT_EQ(writes(), QStringList{QStringLiteral("input:wind.speed=12")});
    scheduler.advance(1000);
    EXPECT_EQ(writes().size(), 1); // the cancelled timer never fires
}

TEST_F(InputMemoryTest, StoredValuesAreReadBackAtStartUp)
{
    database->setSetting(QStringLiteral("input:"), QStringLiteral("empty key"));
    // Lacks the colon of the prefix. If only "input" were matched, this row would turn up as a
    // field named "s", which is looked up below.
    database->setSetting(QStringLiteral("inputs"), QStringLiteral("not a field"));
    memory().setBool(QStringLiteral("guided.voice"), true);
    memory().setEnum(QStringLiteral("tape.unit"), Unit::meters, unitName);
    memory().set(QStringLiteral("energy.speed"), QStringLiteral(" 285.5 "));
    memory().set(QStringLiteral("spine.flag"), QStringLiteral("true"));
    memory().set(QStringLiteral("spine.unit"), QStringLiteral("furlongs"));
    // Needed before init(), which drops the values in memory and reads them again from the
    // database.
    memory().flush();

    memory().init(database.get()); // a new start
    EXPECT_EQ(memory().get(QString()), QStringLiteral("empty key"));
    EXPECT_FALSE(memory().get(QStringLiteral("s")));
    EXPECT_EQ(memory().getBool(QStringLiteral("guided.voice")), true);
    // The text "true" is not what setBool stores, so it does not read back as a bool. In the same
    // way, a unit name or number that cannot be parsed gives no value instead of a default.
    EXPECT_EQ(memory().getBool(QStringLiteral("spine.flag")), std::nullopt);
    const std::vector units{Unit::yards, Unit::meters};
    EXPECT_EQ(memory().getEnum(QStringLiteral("tape.unit"), units, unitName), Unit::meters);
    EXPECT_EQ(memory().getEnum(QStringLiteral("spine.unit"), units, unitName), std::nullopt);
    EXPECT_EQ(memory().getDouble(QStringLiteral("energy.speed")), 285.5);
    EXPECT_EQ(memory().getDouble(QStringLiteral("spine.flag")), std::nullopt);
    EXPECT_EQ(memory().initialText(QStringLiteral("wind.gust"), QStringLiteral("5")), QStringLiteral("5"));
}

TEST_F(InputMemoryTest, WithoutADatabaseValuesLiveForTheProcessOnly)
{
    memory().init(nullptr);
    memory().set(QStringLiteral("tape.peepHeight"), QStringLiteral("4"));
    EXPECT_EQ(memory().get(QStringLiteral("tape.peepHeight")), QStringLiteral("4"));
    // Without a database there is nothing to write to, so set() starts no timer.
    EXPECT_EQ(scheduler.active(), 0u);
    memory().init(database.get()); // anything set before init is gone
    EXPECT_FALSE(memory().get(QStringLiteral("tape.peepHeight")));
}

} // namespace

// Stamps of local changes against clocks that disagree: a change is later than the
// version it changes (which a faster device may have stamped), and a row made after
// the clock was set back is still above the push watermark, so it is sent.

#include "data/match_repository.h"
#include "../store_test_db.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr qint64 kTenMinutes = 10 * 60 * 1000;

class SyncHardeningStoreStamps : public ArcherStoresTest<FakeClock>
{
protected:
    qint64 stampOf(const QString &table, qint64 id)
    {
        return scalar(QStringLiteral("SELECT updated_at FROM %1 WHERE id = ?").arg(table), {id}).toLongLong();
    }
    void setStamp(const QString &table, qint64 id, qint64 stamp)
    {
        db->db().rawUpdate(QStringLiteral("UPDATE %1 SET updated_at = ? WHERE id = ?").arg(table), {stamp, id});
    }
    qint64 newArcher(const QString &name)
    {
        ArcherProfile archer;
        archer.name = name;
        return *archers->save(archer).id;
    }
    qint64 newBow(const QString &name)
    {
        BowProfile bow;
        bow.name = name;
        return *profiles->saveBow(bow).id;
    }
    static MatchPlay match(const QString &opponent)
    {
        MatchPlay m;
        m.aName = QStringLiteral("Me");
        m.bName = opponent;
        return m;
    }
};

// The stored version was stamped ten minutes ahead (pulled from a fast device):
// each store's edit of it is stamped after it.
TEST_F(SyncHardeningStoreStamps, AnEditIsLaterThanTheVersionItChanges)
{
    MatchRepository matches(*db, clock);
    const struct
    {
        const char *table;
        std::function<qint64()> make;
        std::function<void(qint64)> edit;
    } cases[] = {
        {"archers", [&] { return newArcher(QStringLiteral("Ann")); },
         [&](qint64 id) {
             archers->load();
             ArcherProfile archer = archers->archers().value(0);
             ASSERT_EQ(archer.id, id);
             archer.name = QStringLiteral("Ann B");
             archers->save(archer);
         }},
        {"bows", [&] { return newBow(QStringLiteral("Hunter")); },
         [&](qint64 id) {
             profiles->load();
             BowProfile bow = *profiles->bowById(id);
             bow.name = QStringLiteral("Hunter II");
             profiles->saveBow(bow);
         }},
        {"match_results", [&] { return matches.add(match(QStringLiteral("Sam"))); },
         [&](qint64 id) { matches.update(id, match(QStringLiteral("Sam B"))); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const qint64 id = c.make();
        const qint64 ahead = clock.nowMs() + kTenMinutes;
        setStamp(table, id, ahead);
        clock.advanceMs(60 * 1000);
        c.edit(id);
        EXPECT_GT(stampOf(table, id), ahead);
    }
}

// After a sync the clock is set back an hour: what is made or changed now is still
// stamped above the push watermark.
TEST_F(SyncHardeningStoreStamps, ChangesAfterTheClockStepsBackStayAboveTheWatermark)
{
    const qint64 kept = newArcher(QStringLiteral("Kept"));
    const qint64 pushed = clock.nowMs() + 1000;
    for (const char *table : {"archers", "bows"})
        db->db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO sync_state (table_name, last_pushed_at, last_pulled_at) "
                                          "VALUES (?, ?, 0)"),
                           {QString::fromLatin1(table), pushed});
    clock.advanceMs(-60 * 60 * 1000);

    EXPECT_GT(stampOf(QStringLiteral("archers"), newArcher(QStringLiteral("After"))), pushed);
    EXPECT_GT(stampOf(QStringLiteral("bows"), newBow(QStringLiteral("After"))), pushed);
    archers->load();
    // A copy: saving reloads the repository's list.
    const QList<ArcherProfile> loaded = archers->archers();
    for (ArcherProfile archer : loaded) {
        if (archer.id != kept)
            continue;
        archer.name = QStringLiteral("Kept, renamed");
        archers->save(archer);
    }
    EXPECT_GT(stampOf(QStringLiteral("archers"), kept), pushed);
}

} // namespace

#include "common/test_support.h"
#include "data/app_database.h"
#include "data/shoot_repository.h"

#include <gtest/gtest.h>

namespace {

TEST(DataHardeningStatements, DeletesAndUndosOfEverySizeKeepTheStatementCacheFlat)
{
    auto db = AppDatabase::openFile(QStringLiteral(":memory:"));
    ShootRepository shoot(*db);
    shoot.load();
    QList<qint64> ids;
    NewRound round;
    round.shooters = {{QStringLiteral("Ann")}, {QStringLiteral("Bob")}};
    for (int i = 0; i < 60; ++i)
        ids.append(shoot.createRound(round).id);

    int afterWarmUp = 0;
    for (int op = 0; op < 120; ++op) {
        const QList<qint64> some = ids.mid(op % 3, 1 + op % 57); // every size from 1 to 57, twice
        const auto token = shoot.deleteRounds(some);
        ASSERT_TRUE(token);
        shoot.restoreRounds(*token);
        if (op == 20)
            afterWarmUp = db->db().cachedStatements();
    }
    EXPECT_EQ(db->db().cachedStatements(), afterWarmUp);
    EXPECT_LE(db->db().cachedStatements(), SqlConnection::statementCacheLimit);
    EXPECT_EQ(shoot.rounds().size(), 60);
}

} // namespace

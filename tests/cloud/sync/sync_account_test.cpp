// The local data belongs to one backend user: a second user's sign-in backs the
// file up and wipes the mirrored tables before anything travels.

#include "sync_test_support.h"

#include "support/error_log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class SyncAccountSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        // The second user has an archer of their own on the backend.
        other.signUp(backend, QStringLiteral("second@example.test"));
        otherArcher = other.uuidOf(QStringLiteral("archers"), other.addArcher(QStringLiteral("Second's archer")));
        other.run();

        device.signUp(backend, QStringLiteral("first@example.test"));
        firstArcher = device.uuidOf(QStringLiteral("archers"), device.addArcher(QStringLiteral("First's archer")));
        device.db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES ('active_archer_id', '1')"));
        device.tick(10);
        device.run();
        ASSERT_FALSE(device.sync.lastMessage());
        awaitResult(device.remote.client->signOut());
    }

    QStringList backups() const
    {
        return QDir(device.dir.path()).entryList({QStringLiteral("quivora.db.account-switch-*.bak")}, QDir::Files);
    }
    // The backup name for the device clock's current moment.
    QString expectedBackup() const
    {
        QString digits = device.clock.now().toUTC().toString(Qt::ISODateWithMs);
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        return device.dir.file(QStringLiteral("quivora.db.account-switch-%1.bak").arg(digits));
    }

    DevBackend backend;
    SyncDevice device{backend};
    SyncDevice other{backend};
    QString firstArcher, otherArcher;
};

TEST_F(SyncAccountSwitch, SigningInAgainAsTheSameUserWipesNothing)
{
    device.signIn(QStringLiteral("first@example.test"));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(device.count(QStringLiteral("archers")), 1);
}

TEST_F(SyncAccountSwitch, ASecondUserGetsABackupAndOnlyTheirOwnRows)
{
    device.signIn(QStringLiteral("second@example.test"));
    EXPECT_FALSE(device.sync.lastMessage());
    ASSERT_EQ(backups().size(), 1);
    const QString backup = device.dir.file(backups().first());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("quivora\\.db\\.account-switch-\\d+\\.bak$")).match(backup).hasMatch());
    {
        SqlConnection copy(backup);
        EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(copy.scalar(QStringLiteral("SELECT name FROM archers WHERE uuid = ?"), {firstArcher}).toString(),
                  QStringLiteral("First's archer"));
    }
    EXPECT_EQ(device.count(QStringLiteral("archers")), 1);
    EXPECT_EQ(device.value(QStringLiteral("archers"), QStringLiteral("name"), otherArcher).toString(),
              QStringLiteral("Second's archer"));
    EXPECT_FALSE(device.database->getSetting(QStringLiteral("active_archer_id")));
    EXPECT_EQ(device.database->getSetting(QStringLiteral("sync_owner_user_id")).value_or(QString()),
              device.userId());
    // Nothing of the first user went up under the second account.
    for (const QJsonValue &row : backend.rows(QStringLiteral("archers"))) {
        if (row.toObject().value(QStringLiteral("uuid")).toString() == firstArcher) {
            EXPECT_NE(row.toObject().value(QStringLiteral("user_id")).toString(), other.userId());
        }
    }
}

// A device from before the owner setting whose archers went up under another account.
TEST_F(SyncAccountSwitch, UnownedDataUploadedByAnotherAccountIsWiped)
{
    device.db().rawUpdate(QStringLiteral("DELETE FROM settings WHERE key = 'sync_owner_user_id'"));
    device.signIn(QStringLiteral("second@example.test"));
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(device.count(QStringLiteral("archers"), QStringLiteral("uuid = '%1'").arg(firstArcher)), 0);
}

// The backup cannot be written (a broken link holds its free name, and a backup is
// never written through or over anything): nothing is wiped, the owner stays, the
// run shows the general message, and the next run tries again.
TEST_F(SyncAccountSwitch, AnUnwritableBackupLeavesEveryRow)
{
    ASSERT_TRUE(QFile::link(device.dir.file(QStringLiteral("missing/target")), expectedBackup()));
    const QString owner = device.database->getSetting(QStringLiteral("sync_owner_user_id")).value_or(QString());
    device.signIn(QStringLiteral("second@example.test"));
    EXPECT_EQ(device.sync.lastMessage().value_or(QString()), QString::fromUtf8(SyncService::generalErrorMessage));
    EXPECT_EQ(device.value(QStringLiteral("archers"), QStringLiteral("name"), firstArcher).toString(),
              QStringLiteral("First's archer"));
    EXPECT_EQ(device.count(QStringLiteral("archers")), 1);
    EXPECT_TRUE(device.database->getSetting(QStringLiteral("active_archer_id")));
    EXPECT_EQ(device.database->getSetting(QStringLiteral("sync_owner_user_id")).value_or(QString()), owner);
    EXPECT_TRUE(ErrorLog::instance().snapshot().contains(QStringLiteral("Cloud sync (account-switch backup)")));

    device.tick(1000);
    device.run();
    EXPECT_FALSE(device.sync.lastMessage());
    EXPECT_EQ(device.count(QStringLiteral("archers"), QStringLiteral("uuid = '%1'").arg(firstArcher)), 0);
}

} // namespace

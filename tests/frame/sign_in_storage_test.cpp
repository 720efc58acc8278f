// Where the sign-in is kept: the keyring when the system has one, else a file only
// the user can read; a keyring that comes back takes the file's entries over.

#include "common/test_support.h"
#include "platform/keyring_with_file_fallback.h"
#include "platform/memory_secure_storage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString key = QStringLiteral("session");

// The folder and the keyring outlast each storage built over them, so a second
// KeyringWithFileFallback in the same test plays a restart of the program.
class FirstContactSignInStorage : public ::testing::Test
{
protected:
    QString file() const { return dir.file(QStringLiteral("config/sign-in.json")); }

    TempDataDir dir;
    MemorySecureStorage keyring;
};

TEST_F(FirstContactSignInStorage, AWorkingKeyringKeepsEverythingAndNoFileIsWritten)
{
    KeyringWithFileFallback storage(keyring, file());
    EXPECT_EQ(storage.read(key), std::nullopt);
    storage.write(key, QStringLiteral("token-1"));
    // Looks into the keyring itself, since a read through the storage would not tell where the
    // value came from.
    EXPECT_EQ(keyring.entries().value(key), QStringLiteral("token-1"));
    EXPECT_FALSE(storage.keptInFile());
    EXPECT_FALSE(QFileInfo::exists(file()));
    storage.remove(key);
    EXPECT_TRUE(keyring.entries().isEmpty());
}

TEST_F(FirstContactSignInStorage, WithoutAKeyringTheSessionLastsInAnOwnerOnlyFileAcrossRestarts)
{
    keyring.makeUnavailable();
    {
        KeyringWithFileFallback storage(keyring, file());
        EXPECT_EQ(storage.read(key), std::nullopt);
        // Already true after a read that found nothing; no write is needed to settle on the file.
        EXPECT_TRUE(storage.keptInFile());
        storage.write(key, QStringLiteral("token-1"));
        storage.write(key, QStringLiteral("token-2")); // replaced whole, never appended
    }
    ASSERT_TRUE(QFileInfo::exists(file()));
    // Qt reports the rights of the current user beside those of the owner, so a file of mode 0600
    // shows four flags. Group or other rights would make this fail.
    EXPECT_EQ(QFileInfo(file()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QFileInfo(file()).dir().entryList(QDir::Files).size(), 1) << "no temporary file left behind";

    KeyringWithFileFallback restarted(keyring, file());
    EXPECT_EQ(restarted.read(key), QStringLiteral("token-2"));
    // This was the last entry, and the file goes with it instead of staying behind empty.
    restarted.remove(key);
    EXPECT_FALSE(QFileInfo::exists(file())) << "signing out leaves no file";
}

TEST_F(FirstContactSignInStorage, AKeyringThatComesBackTakesTheFileOverAndTheFileGoes)
{
    keyring.makeUnavailable();
    // The temporary storage is gone at the end of this statement, so the token must be on disk by
    // then.
    KeyringWithFileFallback(keyring, file()).write(key, QStringLiteral("token-1"));
    keyring.makeUnavailable(false);

    KeyringWithFileFallback storage(keyring, file());
    // The first request triggers the hand-over: this one read returns the file's token, puts it in
    // the keyring and deletes the file.
    EXPECT_EQ(storage.read(key), QStringLiteral("token-1"));
    EXPECT_FALSE(storage.keptInFile());
    EXPECT_EQ(keyring.entries().value(key), QStringLiteral("token-1"));
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(FirstContactSignInStorage, AKeyringThatRefusesIsAnErrorAndNeverAReasonToWriteTheFile)
{
    // The keyring is present but denies the write, unlike makeUnavailable(). The difference
    // matters: absence leads to the file, while a refusal goes to the caller.
    keyring.failOn(MemorySecureStorage::Operation::Write);
    KeyringWithFileFallback storage(keyring, file());
    EXPECT_THROW(storage.write(key, QStringLiteral("token-1")), SecureStorageError);
    EXPECT_FALSE(storage.keptInFile());
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(FirstContactSignInStorage, ADamagedFileReadsAsEmpty)
{
    keyring.makeUnavailable();
    // QFile does not create missing folders, so the open below depends on this.
    QDir().mkpath(QFileInfo(file()).absolutePath());
    QFile damaged(file());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Cut off in the middle of a value, as a half-written file would be, so it does not parse as
    // JSON.
    damaged.write("{\"session\": tru");
    damaged.close();
    KeyringWithFileFallback storage(keyring, file());
    EXPECT_EQ(storage.read(key), std::nullopt);
    storage.write(key, QStringLiteral("token-1"));
    // Read by a new storage, which shows that the write replaced the damaged text with a file that
    // parses again.
    EXPECT_EQ(KeyringWithFileFallback(keyring, file()).read(key), QStringLiteral("token-1"));
}

} // namespace

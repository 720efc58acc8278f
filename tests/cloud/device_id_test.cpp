/*
 * Checks how the device id is built, stored and read back, and what happens when secure storage
 * fails. The storage pointer and the cached id are static state shared by the whole process, so
 * tests bind their own storage for their duration.
 */
#include "cloud/device_id.h"
#include "platform/memory_secure_storage.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Declare it after the storage it points to: it is then destroyed first and clears the static
// pointer while the storage still exists.
struct DeviceIdScope
{
    explicit DeviceIdScope(SecureStorage *storage) { DeviceId::setStorage(storage); }
    ~DeviceIdScope() { DeviceId::setStorage(nullptr); }
};

} // namespace

TEST(BackendDeviceId, MadeOnceInBase36AndStableAcrossRuns)
{
    MemorySecureStorage storage;
    DeviceIdScope scope(&storage);
    const std::optional<QString> id = DeviceId::get();
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-z]{14,18}$")).match(*id).hasMatch()) << id->toStdString();
    EXPECT_EQ(storage.entries().value(QLatin1String(DeviceId::storageKey)), *id);

    // A new run reads the stored id back.
    DeviceId::resetCache();
    EXPECT_EQ(DeviceId::get(), id);
}

TEST(BackendDeviceId, MixesTheSecondClockReadingIntoThirtyBits)
{
    const qint64 first = 1'765'000'000'000'000;
    const qint64 second = first + 7;
    const quint64 t = quint64(second);
    // Folding bits 30 to 59 onto the low 30 and masking keeps the value below 2^30, at most six
    // base-36 digits. It is not padded, so the id's length varies after the ten digits of the
    // first reading.
    const quint64 low = (t ^ (t >> 30)) & 0x3fffffff;
    EXPECT_EQ(DeviceId::make(first, second), QString::number(first, 36) + QString::number(low, 36));
}

TEST(BackendDeviceId, FailingStorageGivesNoneAndTriesAgainLater)
{
    MemorySecureStorage storage;
    DeviceIdScope scope(&storage);
    storage.failOn(MemorySecureStorage::Operation::Read);
    EXPECT_FALSE(DeviceId::get().has_value());
    storage.failOn(MemorySecureStorage::Operation::Read, false);
    storage.failOn(MemorySecureStorage::Operation::Write);
    // Reading works now, but a new id that cannot be stored is not handed out.
    EXPECT_FALSE(DeviceId::get().has_value());
    storage.failOn(MemorySecureStorage::Operation::Write, false);
    EXPECT_TRUE(DeviceId::get().has_value());

    DeviceId::setStorage(nullptr);
    EXPECT_FALSE(DeviceId::get().has_value());
}

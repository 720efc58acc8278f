// Values from outside keep their exact meaning: a backend time with more than three
// fraction digits is cut, never rounded up, and a picture version of milliseconds
// keeps every digit.

#include "cloud/history_pictures.h"
#include "cloud/sync_service.h"

#include "common/test_support.h"

#include <QFileInfo>
#include <QJsonValue>

#include <gtest/gtest.h>

namespace {

TEST(SyncHardeningRemoteValues, FractionDigitsPastTheThirdAreCut)
{
    // The base is the same second with a zero fraction, so each expected offset is just the
    // milliseconds that survive parsing. A base that fails to parse throws here through value()
    // instead of skewing every case.
    const qint64 base = SyncService::fromRemoteTime(QJsonValue(QStringLiteral("2026-05-01T12:00:00.000Z"))).value();
    const struct
    {
        const char *text;
        qint64 offsetMs;
    } cases[] = {
        {"2026-05-01T12:00:00.1239Z", 123},
        {"2026-05-01T12:00:00.123999+00:00", 123},
        {"2026-05-01T12:00:00.9999Z", 999},
        {"2026-05-01T12:00:00.5Z", 500},
        {"2026-05-01T12:00:00.123Z", 123},
        {"2026-05-01T12:00:00Z", 0},
    };
    // Rounding .9999 would give 1000 and carry into the next second; cutting gives 999. A short
    // fraction is padded on the right, so .5 means 500 ms, not 5.
    for (const auto &c : cases) {
        const std::optional<qint64> at = SyncService::fromRemoteTime(QJsonValue(QString::fromLatin1(c.text)));
        ASSERT_TRUE(at) << c.text;
        EXPECT_EQ(*at - base, c.offsetMs) << c.text;
    }
    // Unreadable text gives an empty optional, not time zero.
    EXPECT_FALSE(SyncService::fromRemoteTime(QJsonValue(QStringLiteral("not a time"))));
}

TEST(SyncHardeningRemoteValues, PictureVersionsKeepAllDigits)
{
    TempDataDir dir;
    HistoryPictures::Options options;
    options.folder = dir.file(QStringLiteral("pictures"));
    options.supportRoot = dir.path();
    HistoryPictures pictures(options);
    const QString name = HistoryPictures::formName(QStringLiteral("0b7e6f1e-1c55-4d4e-9a86-0d1c6b1f2a3b"));
    const qint64 version = 1777636800000;
    const QString file = pictures.cacheFile(name, version);
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("form_0b7e6f1e-1c55-4d4e-9a86-0d1c6b1f2a3b_1777636800000.jpg"));
    // Adding 2^32 leaves the low 32 bits alone, so a version narrowed to 32 bits anywhere on the
    // way would give both calls the same file name.
    EXPECT_NE(file, pictures.cacheFile(name, version + (qint64(1) << 32)));
}

} // namespace

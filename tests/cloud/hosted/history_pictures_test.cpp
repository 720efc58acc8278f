/*
 * Checks how HistoryPictures uploads, finds and deletes the pictures of form checks and draw
 * cycles. The fixture signs a device in, keeps an in-memory database and gives HistoryPictures a
 * temporary support folder; files beside that folder show what must be left alone. Uploads start
 * either from a scheduled wait, which a test lets pass by advancing the device's timers, or from a
 * direct syncPending(). Results are read from the disk, from the backend's log and by downloading
 * the stored objects.
 */
#include "cloud/auth_service.h"
#include "cloud/history_pictures.h"
#include "data/app_database.h"
#include "data/form_check_repository.h"

#include "cloud/hosted/hosted_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString uuidA = QStringLiteral("0f8e2a4c-1b2d-4e5f-8a9b-0c1d2e3f4a5b");
const QString uuidB = QStringLiteral("1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");

class HostedPictures : public ::testing::Test
{
protected:
    // The initializers rely on the order of the fields: device needs backend, and forms needs both
    // db and clock. pictures is declared last, so it is destroyed before the client and timers it
    // holds pointers to.
    HostedPictures() : device(backend), db(AppDatabase::openFile(QStringLiteral(":memory:"))), forms(*db, clock)
    {
        device.device.signUp(backend, QStringLiteral("pictures@example.test"));
        archer = db->db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("A")}, {QStringLiteral("created_at"), 0}});
        support = dir.file(QStringLiteral("support"));
        QDir().mkpath(support);
        HistoryPictures::Options options;
        options.client = &device.client();
        options.timers = &device.timers;
        options.folder = QDir(support).filePath(QStringLiteral("history_pictures"));
        options.supportRoot = support;
        pictures = std::make_unique<HistoryPictures>(options);
    }

    // Creates the parent folders as well and hands the path back, so a call can sit inside
    // addForm() or a phase list.
    QString photo(const QString &path, const QByteArray &bytes = "jpeg-bytes")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    FormCheckEntry addForm(const std::optional<QString> &thumbnail)
    {
        FormCheckEntry e;
        e.archerId = archer;
        e.recordedAt = clock.now();
        e.thumbnailPath = thumbnail;
        return forms.add(e);
    }
    int uploads()
    {
        return backend.countRequests([](const QJsonObject &r) {
            return r.value("method").toString() == QStringLiteral("POST")
                   && r.value("path").toString().startsWith(QStringLiteral("/storage/v1/object/history-pictures/"));
        });
    }
    // Turns the callback into a return value by running the event loop until the callback has set
    // answered. An empty optional is a valid answer: no file was found.
    std::optional<QString> resolve(const std::optional<QString> &local, const QString &name, qint64 version)
    {
        std::optional<QString> result;
        bool answered = false;
        pictures->resolve(local, name, version, nullptr, [&](std::optional<QString> file) {
            result = file;
            answered = true;
        });
        waitUntil([&] { return answered; });
        return result;
    }

    DevBackend backend;
    HostedDevice device;
    TempDataDir dir;
    QString support;
    FakeClock clock;
    std::unique_ptr<AppDatabase> db;
    FormCheckRepository forms;
    qint64 archer = 0;
    std::unique_ptr<HistoryPictures> pictures;
};

TEST_F(HostedPictures, PassUploadsOnceAndOnlyFilesOfTheSupportFolder)
{
    // Of the five entries only this one may be uploaded. The others have no thumbnail, a file that
    // does not exist, a file outside the support folder, and a path that starts inside the folder
    // but climbs out through "..".
    const FormCheckEntry kept = addForm(photo(QDir(support).filePath(QStringLiteral("thumbs/a.jpg"))));
    addForm(std::nullopt);
    addForm(QDir(support).filePath(QStringLiteral("thumbs/deleted.jpg")));
    addForm(photo(dir.file(QStringLiteral("elsewhere/secret.jpg"))));
    addForm(photo(QDir(support).filePath(QStringLiteral("thumbs/../../elsewhere/secret.jpg"))));
    AuthService auth(device.client());
    pictures->attach(auth, forms);
    backend.clearLog();
    device.timers.advance(HistoryPictures::delayMs);
    waitUntil([&] { return uploads() == 1; });
    // The scheduled pass has already uploaded the picture; this further pass gives any wrong
    // upload a chance to appear before the count is checked again.
    awaitResult(pictures->syncPending());
    EXPECT_EQ(uploads(), 1);
    const QString object = device.device.userId() + QLatin1Char('/') + HistoryPictures::formName(*kept.uuid);
    EXPECT_EQ(awaitResult(device.client().download(QStringLiteral("history-pictures"), object)), QByteArray("jpeg-bytes"));
    QFile list(QDir(support).filePath(QStringLiteral("history_pictures/_uploaded.txt")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list of uploaded pictures holds one line for each upload, so the skipped entries must
    // leave no line behind.
    EXPECT_EQ(list.readAll().count('\n'), 1);

    // A second pass uploads nothing.
    backend.clearLog();
    awaitResult(pictures->syncPending());
    EXPECT_EQ(uploads(), 0);

    // Resolving: the local file first, then one cache file per version.
    EXPECT_EQ(resolve(*kept.thumbnailPath, HistoryPictures::formName(*kept.uuid), 0), kept.thumbnailPath);
    // With no local file the picture comes from the backend. The version is part of the cache
    // file's name, so version 1 ends in _1.jpg and cannot be answered with the file of version 0.
    const auto v0 = resolve(std::nullopt, HistoryPictures::formName(*kept.uuid), 0);
    const auto v1 = resolve(std::nullopt, HistoryPictures::formName(*kept.uuid), 1);
    ASSERT_TRUE(v0 && v1);
    EXPECT_NE(*v0, *v1);
    EXPECT_TRUE(v1->endsWith(QStringLiteral("form_") + *kept.uuid + QStringLiteral("_1.jpg")));
    EXPECT_FALSE(resolve(std::nullopt, QStringLiteral("form_../../x.jpg"), 0));
    // This name is well formed but nothing was uploaded under it, so the answer is empty, as it is
    // for the malformed name above.
    EXPECT_FALSE(resolve(std::nullopt, HistoryPictures::formName(uuidB), 0));
}

TEST_F(HostedPictures, DeletesTouchOwnFilesAndWellFormedNamesOnly)
{
    const QString outside = photo(dir.file(QStringLiteral("elsewhere/keep.jpg")));
    DrawCycleEntry draw;
    draw.uuid = uuidA;
    // Each phase tests another rule. "Draw start" has a known label and a file in the support
    // folder, "Follow-through" has such a file but an unknown label, and "Release" has a known
    // label but a file outside the folder.
    draw.phases = {{QStringLiteral("Draw start"), 80, {}, 0, {}, photo(QDir(support).filePath(QStringLiteral("frames/0.jpg")))},
                   {QStringLiteral("Follow-through"), 80, {}, 0, {}, photo(QDir(support).filePath(QStringLiteral("frames/9.jpg")))},
                   {QStringLiteral("Release"), 80, {}, 0, {}, outside}};
    const QString user = device.device.userId();
    for (const QString &name : {HistoryPictures::drawName(uuidA, 0), HistoryPictures::drawName(uuidA, 3)})
        awaitResult(device.client().upload(QStringLiteral("history-pictures"), user + QLatin1Char('/') + name, "x"));

    // Signed out: local files only.
    awaitResult(device.client().signOut());
    backend.clearLog();
    pictures->deleteForDraw(draw);
    EXPECT_FALSE(QFile::exists(*draw.phases[0].imagePath));
    EXPECT_FALSE(QFile::exists(*draw.phases[1].imagePath));
    EXPECT_TRUE(QFile::exists(outside));
    // The condition never holds, so this just runs the event loop for 200 ms, time for an unwanted
    // request to reach the log.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(backend.log().size(), 0);

    device.device.signUp(backend, QStringLiteral("pictures2@example.test"));
    HostedDevice owner(backend);
    // The remote names: two phases with known labels, one request.
    awaitResult(owner.client().signInWithPassword(QStringLiteral("pictures@example.test"), QStringLiteral("archery-123")));
    HistoryPictures::Options options;
    options.client = &owner.client();
    options.timers = &owner.timers;
    options.supportRoot = support;
    HistoryPictures ownersPictures(options);
    backend.clearLog();
    // The local files inside the folder are already gone, yet the remote pictures must still be
    // deleted. The indices are 0 for "Draw start" and 3 for "Release", whose remote copy goes even
    // though its local file is kept.
    ownersPictures.deleteForDraw(draw);
    waitUntil([&] { return backend.log().size() == 1; });
    EXPECT_EQ(backend.log().size(), 1);
    waitUntil([] { return false; }, 200);
    EXPECT_THROW(awaitResult(owner.client().download(QStringLiteral("history-pictures"), user + QLatin1Char('/') + HistoryPictures::drawName(uuidA, 0))), TableError);
    EXPECT_THROW(awaitResult(owner.client().download(QStringLiteral("history-pictures"), user + QLatin1Char('/') + HistoryPictures::drawName(uuidA, 3))), TableError);

    // A malformed uuid names nothing.
    draw.uuid = QStringLiteral("../../other-user");
    backend.clearLog();
    ownersPictures.deleteForDraw(draw);
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(backend.log().size(), 0);
    EXPECT_EQ(HistoryPictures::phaseIndex(QStringLiteral("Anchor")), 2);
    EXPECT_EQ(HistoryPictures::phaseIndex(QStringLiteral("anchor")), -1);
    EXPECT_FALSE(HistoryPictures::isUuid(QStringLiteral("0f8e2a4c1b2d4e5f8a9b0c1d2e3f4a5b")));
}

} // namespace

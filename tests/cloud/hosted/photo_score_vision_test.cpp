// Hosted arrow detection and round share links against the stand-in backend.

#include "cloud/round_share_repository.h"
#include "common/test_support.h"
#include "features/scoring/arrow_detection/arrow_vision_service.h"
#include "cloud/hosted/hosted_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QJsonArray>

namespace {

// Packs one scripted answer for backend.queueAi: "mode" carries the same word the request body is
// checked for below, "status" the HTTP status and "body" the JSON the service reads.
QJsonObject visionReply(int status, const QJsonObject &body)
{
    return {{"mode", "arrow-detect"}, {"status", status}, {"body", body}};
}

// Gives each test its own backend, a device that is already signed in and a temporary folder, so
// neither queued replies nor photos carry over from one test to the next.
class PhotoScoreVision : public ::testing::Test
{
protected:
    PhotoScoreVision() : device(backend) { device.device.signUp(backend, QStringLiteral("archer@example.test")); }

    // The counter goes up before it is used, so the first file is photo1.jpg and a second photo in
    // the same test cannot overwrite it. The QFile closes as the function returns, so the bytes
    // are on disk before detect reads them.
    QString writePhoto(const QByteArray &bytes)
    {
        const QString path = dir.file(QStringLiteral("photo%1.jpg").arg(++files));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The centre, the size and both radii must be in the same photo pixels. An ArrowVisionError
    // leaves through driveUntilDone, which is what lets failure() catch it.
    QList<QPointF> detect(QPointF centre, QSize size, const QString &file, double rx, double ry)
    {
        return driveUntilDone(ArrowVisionService::detect(centre, size, file, rx, ry, &device.client()), device);
    }
    // Reads the newest "ai-coaching" record, so it must follow a detect call, and a further detect
    // call changes what it returns. last() needs a non-empty list.
    QJsonObject lastBody()
    {
        return backend.records(QStringLiteral("ai-coaching")).last().toObject().value("body").toObject();
    }
    QString sentText() { return lastBody()["turns"].toArray()[0].toObject()["text"].toString(); }
    // Undecodable data gives a null image of size 0 x 0, so a broken upload fails the size checks.
    QImage sentImage()
    {
        return QImage::fromData(QByteArray::fromBase64(lastBody()["images"].toArray()[0].toString().toLatin1()));
    }
    // Only ArrowVisionError becomes text; another exception type passes through and fails the
    // test. If nothing is thrown, the fixed text makes the comparison fail readably.
    QString failure(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const ArrowVisionError &e) {
            return e.message();
        }
        return QStringLiteral("no failure");
    }

    // Must stay above device: members are built in declaration order and device takes backend in
    // the constructor. It is also destroyed after device.
    DevBackend backend;
    HostedDevice device;
    TempDataDir dir;
    int files = 0;
};

} // namespace

TEST_F(PhotoScoreVision, LargePhotoIsSentAt1024AndPointsComeBackInPhotoPixels)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::white);
    const QString file = writePhoto(jpegBytes(photo));
    // The second arrow has text for its x, so it is left out while the first one is kept.
    backend.queueAi(visionReply(200, {{"text", "{\"arrows\": [{\"x\": 512, \"y\": 384}, {\"x\": \"a\", \"y\": 1}]}"}}));
    const QList<QPointF> points = detect(QPointF(2000, 1500), QSize(4000, 3000), file, 1000, 1000);
    // The scale is 1024 / 4000 = 0.256, so 3000 becomes 768, the centre (2000, 1500) becomes (512,
    // 384) and a radius of 1000 becomes 256.
    EXPECT_EQ(sentText(), QStringLiteral("Photo size: 1024x768 pixels. Calibration: target centre at (512, 384), "
                                         "outer scoring-ring horizontal radius 256 px, vertical radius 256 px."));
    EXPECT_EQ(sentImage().size(), QSize(1024, 768));
    EXPECT_EQ(lastBody()["mode"].toString(), QStringLiteral("arrow-detect"));
    // The way back divides by the same scale: 512 / 0.256 = 2000 and 384 / 0.256 = 1500.
    EXPECT_EQ(points, QList<QPointF>{QPointF(2000, 1500)});

    // A small photo goes byte for byte with its own numbers.
    QImage small(800, 600, QImage::Format_RGB32);
    small.fill(Qt::gray);
    const QByteArray bytes = jpegBytes(small);
    // The JSON sits in a Markdown code fence here, which the parser has to accept. With no
    // scaling, 10.5 and 20 come back unchanged.
    backend.queueAi(visionReply(200, {{"text", "```json\n{\"arrows\": [{\"x\": 10.5, \"y\": 20}]}\n```"}}));
    EXPECT_EQ(detect(QPointF(400, 300), QSize(800, 600), writePhoto(bytes), 200, 190),
              QList<QPointF>{QPointF(10.5, 20)});
    EXPECT_EQ(QByteArray::fromBase64(lastBody()["images"].toArray()[0].toString().toLatin1()), bytes);
    EXPECT_TRUE(sentText().startsWith(QStringLiteral("Photo size: 800x600 pixels. Calibration: target centre at (400, 300)")));
}

TEST_F(PhotoScoreVision, QuarterTurnedPhotoIsSentUprightInTheCallersFrame)
{
    // Stored 1600 x 1200 and tagged to be turned: upright it is 1200 x 1600.
    QImage stored(1600, 1200, QImage::Format_RGB32);
    stored.fill(Qt::white);
    const QString file = writePhoto(withOrientationSix(jpegBytes(stored)));
    backend.queueAi(visionReply(200, {{"text", "{\"arrows\": [{\"x\": 512, \"y\": 100}]}"}}));
    // The caller gives the upright size and centre, not those of the stored pixels.
    const QList<QPointF> points = detect(QPointF(600, 800), QSize(1200, 1600), file, 500, 500);
    // The limit applies to the width, not to the longer side: 1200 becomes 1024, and 1600 * 1024 /
    // 1200 = 1365.3 becomes 1365. The centre's 800 becomes 682.7, sent as 683.
    EXPECT_EQ(sentImage().size(), QSize(1024, 1365));
    EXPECT_TRUE(sentText().startsWith(QStringLiteral("Photo size: 1024x1365 pixels. Calibration: target centre at (512, 683)")));
    ASSERT_EQ(points.size(), 1);
    EXPECT_NEAR(points[0].x(), 600.0, 1e-9);
}

TEST_F(PhotoScoreVision, RepliesThatFail)
{
    // An empty list and a missing "arrows" key both mean no arrows; only text that is not JSON
    // throws.
    EXPECT_TRUE(ArrowVisionService::_parseArrows(QStringLiteral("{\"arrows\": []}")).isEmpty());
    EXPECT_TRUE(ArrowVisionService::_parseArrows(QStringLiteral("{}")).isEmpty());
    EXPECT_TRUE(failure([] { ArrowVisionService::_parseArrows(QStringLiteral("I see three arrows.")); })
                    .startsWith(QStringLiteral("That model's answer wasn't valid JSON: ")));
    QImage small(100, 100, QImage::Format_RGB32);
    small.fill(Qt::gray);
    const QString file = writePhoto(jpegBytes(small));
    backend.queueAi(visionReply(500, {{"error", "Model overloaded"}}));
    EXPECT_EQ(failure([&] { detect(QPointF(50, 50), QSize(100, 100), file, 40, 40); }), QStringLiteral("Model overloaded"));
    // Without an "error" entry the text falls back to the status number; "message" is not used.
    backend.queueAi(visionReply(500, {{"message", "nope"}}));
    EXPECT_EQ(failure([&] { detect(QPointF(50, 50), QSize(100, 100), file, 40, 40); }),
              QStringLiteral("Server declined the request (500)."));
    // A 200 reply still fails when it has no "text".
    backend.queueAi(visionReply(200, {{"answer", "x"}}));
    EXPECT_EQ(failure([&] { detect(QPointF(50, 50), QSize(100, 100), file, 40, 40); }),
              QStringLiteral("Unexpected response from server."));
}

TEST_F(PhotoScoreVision, ShareLinksNeedASessionAndMapRefusals)
{
    RoundShareRepository shares(device.client());
    // A round the backend does not hold is refused with the backend's message.
    try {
        // share() has to throw here; going on to the next line means it was not refused.
        driveUntilDone(shares.share(QStringLiteral("no-such-round")), device);
        ADD_FAILURE() << "no refusal";
    } catch (const RoundShareException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Round not found"));
    }
    // Only the next call to this path fails, with status 400, and its "message" is what the user
    // is to read.
    backend.failNext(QStringLiteral("/rest/v1/rpc/revoke_round_share"), 1, 400,
                     QJsonObject{{"message", "Revoke refused"}, {"code", "P0001"}});
    try {
        driveUntilDone(shares.revoke(QStringLiteral("r")), device);
        ADD_FAILURE() << "no refusal";
    } catch (const RoundShareException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Revoke refused"));
    }
    // Signed out: the sign-in text and no call.
    driveUntilDone(device.client().signOut(), device);
    // Cleared after the sign-out, so that the empty log at the end speaks for share() alone: the
    // refusal is made on the device.
    backend.clearLog();
    try {
        driveUntilDone(shares.share(QStringLiteral("r")), device);
        ADD_FAILURE() << "no refusal";
    } catch (const RoundShareException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sign in first to share a live link."));
    }
    EXPECT_EQ(backend.log().size(), 0);
}

/*
 * Checks coaching requests against a local backend that can be given prepared replies, and the
 * images that go with them. Each call goes through run(), which clears the request log, drives the
 * hand-held timers until the future ends, and turns the answer or the exception into one Outcome
 * with the number of requests made. The retries, the failure kinds and the prompts are read from
 * that and from the body logged last. The image test at the end needs no backend: it encodes
 * pictures itself and looks at what the preparation returns.
 */
#include "cloud/coaching_service.h"
#include "cloud/connectivity_service.h"
#include "cloud/vision_image.h"
#include "platform/network_status.h"

#include "cloud/hosted/hosted_test_support.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

QJsonObject aiReply(int status, const QJsonObject &body, int delayMs = 0)
{
    // The delay is added only when asked for, so a plain reply carries no such key.
    QJsonObject entry{{QStringLiteral("status"), status}, {QStringLiteral("body"), body}};
    if (delayMs)
        entry.insert(QStringLiteral("delay_ms"), delayMs);
    return entry;
}

QJsonObject error(const QString &text)
{
    return {{QStringLiteral("error"), text}};
}

struct Outcome
{
    // Either this or failure is set after a run, never both: an exception leaves the text empty.
    std::optional<QString> text;
    std::optional<CoachingFailure> failure;
    QString error;
    int calls = 0;
};

class HostedCoaching : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration, so the backend exists before the device
    // that connects to it, and the network before the service that watches it.
    HostedCoaching() : device(backend), connectivity(network)
    {
        device.device.signUp(backend, QStringLiteral("coach@example.test"));
        connectivity.init();
    }

    // Holds plain pointers into the fixture, so a line must not outlive the test, nor be used once
    // the client is gone.
    CoachingLine line() { return CoachingLine{&device.client(), &connectivity, &device.timers}; }

    Outcome run(const std::function<QFuture<QString>()> &call, qint64 stepMs = 1000,
                HeldReplies held = HeldReplies::none)
    {
        // The call comes in as a function, not as a running future, so that its first request
        // starts after the log is emptied and is counted.
        backend.clearLog();
        Outcome outcome;
        try {
            // Only coaching failures are caught below; another exception type leaves run() and
            // fails the test.
            outcome.text = driveUntilDone(call(), device, stepMs, held);
        } catch (const CoachingException &e) {
            outcome.failure = e.failure();
            outcome.error = e.error();
        }
        // Counts requests, not calls of the service, so a retry shows up as 2.
        outcome.calls = backend.countRequests(
            [](const QJsonObject &r) { return r.value("path").toString() == QStringLiteral("/functions/v1/ai-coaching"); });
        return outcome;
    }

    QJsonObject lastBody()
    {
        const QJsonArray records = backend.records(QStringLiteral("ai-coaching"));
        // Needs at least one logged request; after a run that sent none there is no last record to
        // read.
        return records.last().toObject().value(QStringLiteral("body")).toObject();
    }

    DevBackend backend;
    HostedDevice device;
    MemoryNetworkStatus network;
    ConnectivityService connectivity;
};

TEST_F(HostedCoaching, RepliesAndFailuresMapToTheirKinds)
{
    struct Case
    {
        const char *name;
        std::vector<QJsonObject> replies;
        std::optional<CoachingFailure> failure;
        QString text;
        int calls;
    };
    // The rows give the retry rule: 500 and 504 are tried twice, while 403, 418 and a 200 without
    // the expected text field end at once. When the body has no error text, the status stands in,
    // as in "HTTP 403".
    const std::vector<Case> cases = {
        {"answer", {aiReply(200, {{"text", "Keep the bow arm soft."}})}, std::nullopt, "Keep the bow arm soft.", 1},
        {"500 twice", {aiReply(500, error("model down")), aiReply(500, error("model down"))}, CoachingFailure::server,
         "model down", 2},
        {"500 then answer", {aiReply(500, error("model down")), aiReply(200, {{"text", "ok"}})}, std::nullopt, "ok", 2},
        {"403", {aiReply(403, error("no"))}, CoachingFailure::signedOut, "no", 1},
        {"403 without error", {aiReply(403, {})}, CoachingFailure::signedOut, "HTTP 403", 1},
        {"504 twice", {aiReply(504, {}), aiReply(504, {})}, CoachingFailure::timeout, "HTTP 504", 2},
        {"418", {aiReply(418, error("teapot"))}, CoachingFailure::server, "teapot", 1},
        {"answer field", {aiReply(200, {{"answer", "x"}})}, CoachingFailure::server, "Unexpected response from server.", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case queues exactly as many replies as it expects calls. A reply left over would be
        // served to the next case and shift the results after it.
        for (const QJsonObject &reply : c.replies)
            backend.queueAi(reply);
        const Outcome outcome = run([&] { return invokeCoaching(QJsonObject{{"turns", QJsonArray()}}, 50, line()); });
        EXPECT_EQ(outcome.failure, c.failure);
        // One column serves both outcomes: the error text when a failure is expected, the answer
        // otherwise.
        EXPECT_EQ(c.failure ? outcome.error : outcome.text.value_or(QString()), c.text);
        EXPECT_EQ(outcome.calls, c.calls);
    }
    EXPECT_EQ(CoachingException(CoachingFailure::signedOut, "x").text(), QStringLiteral("CoachingException(signedOut): x"));
}

TEST_F(HostedCoaching, TimeOutPerAttemptIsTimeoutOnlineAndOfflineWhenTheDeviceIsOffline)
{
    // Both attempts are held by the backend far past the bound.
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline);
        network.report(offline ? QStringList{QStringLiteral("none")} : QStringList{QStringLiteral("wifi")});
        // Two late replies are needed, one for each attempt; otherwise the retry would find no
        // held answer to time out on.
        backend.queueAi(aiReply(200, {{"text", "late"}}, 4000));
        backend.queueAi(aiReply(200, {{"text", "late"}}, 4000));
        // Steps of 25 seconds on the hand-driven timer reach the bound of 50 in two steps, without
        // waiting that long in real time.
        const Outcome outcome = run([&] { return invokeCoaching({}, 50, line()); }, 25000, HeldReplies::outwait);
        EXPECT_EQ(outcome.failure, offline ? CoachingFailure::offline : CoachingFailure::timeout);
        // The message is the same in both rounds; only the kind tells a dead connection from a
        // slow backend.
        EXPECT_EQ(outcome.error, QStringLiteral("timed out after 50s"));
        EXPECT_EQ(outcome.calls, 2);
    }
}

class FinishCoachingRetry : public HostedCoaching
{
};

// A retry waits on a timer: when the client went meanwhile (signed out, the program
// closing), the call ends with a failure instead of reaching the client that is gone.
TEST_F(FinishCoachingRetry, ARetryAfterTheClientWentEndsTheCall)
{
    // A scheduler of its own lets the test see the waiting retry and decide when it fires, apart
    // from the timers of the device.
    ManualScheduler retries;
    backend.queueAi(aiReply(500, error("model down")));
    const QFuture<QString> call =
        invokeCoaching({}, 50, CoachingLine{&device.client(), &connectivity, &retries});
    ASSERT_TRUE(waitUntil([&] { return retries.active() == 1; })) << "the retry is set after the first failure";
    // The client goes while the retry is still pending, which is the moment under test. The retry
    // must notice this when it fires and not use the old pointer.
    device.device.client.reset();
    retries.advance(2000);
    ASSERT_TRUE(waitUntil([&] { return call.isFinished(); }));
    try {
        // result() rethrows the stored exception, so the line after it is reached only if the call
        // gave an answer.
        call.result();
        ADD_FAILURE() << "the call answered";
    } catch (const CoachingException &e) {
        EXPECT_EQ(e.failure(), CoachingFailure::server);
        EXPECT_EQ(e.error(), QStringLiteral("The backend is not available."));
    }
}

TEST_F(HostedCoaching, RequestsCarryTheirPromptsTurnsAndImages)
{
    TempDataDir dir;
    QStringList frames;
    // Seven frames are one more than a request carries, so the limit of six can be seen below.
    for (int i = 0; i < 7; ++i) {
        frames << dir.file(QStringLiteral("f%1.jpg").arg(i));
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(QColor(20 * i, 40, 60));
        QFile file(frames.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpegBytes(image));
    }
    CoachingService service(line());

    EXPECT_TRUE(run([&] { return service.coach(frames.mid(0, 1), true, QStringLiteral("elbow 170")); }).text);
    QJsonObject body = lastBody();
    QString prompt = body["turns"].toArray()[0].toObject()["text"].toString();
    // One frame makes the prompt speak of a photo, several of a video. The flag passed after the
    // frames chooses the hand: true gives right-handed, false left-handed.
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("These are frames from a photo of a compound-bow archer at full draw, right-handed")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("ground truth:\n\nelbow 170\n\nBefore you answer")));
    EXPECT_EQ(body["images"].toArray().size(), 1);
    EXPECT_FALSE(body.contains(QStringLiteral("mode")));

    EXPECT_TRUE(run([&] { return service.coach(frames, false, QStringLiteral("m")); }).text);
    body = lastBody();
    prompt = body["turns"].toArray()[0].toObject()["text"].toString();
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("These are frames from a video of a compound-bow archer at full draw, left-handed")));
    // The seventh frame is left out and the call still succeeds.
    EXPECT_EQ(body["images"].toArray().size(), 6);

    const Outcome none = run([&] { return service.coach({}, true, QString()); });
    EXPECT_EQ(none.failure, CoachingFailure::server);
    EXPECT_EQ(none.error, QStringLiteral("No frames to analyse."));
    // An empty list is refused before anything is sent.
    EXPECT_EQ(none.calls, 0);

    // Context turns only when the history is empty.
    EXPECT_TRUE(run([&] { return service.coachChat({}, QStringLiteral("What next?"), QStringLiteral("avg 9.1")); }).text);
    QJsonArray turns = lastBody()["turns"].toArray();
    // With no history the three turns are the practice data, a ready-made reply in the coach's
    // name, and the question.
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[0].toObject()["text"].toString(), QStringLiteral("For context, here is my recent practice data:\n\navg 9.1"));
    EXPECT_EQ(turns[1].toObject()["fromUser"].toBool(), false);
    EXPECT_EQ(turns[1].toObject()["text"].toString(), QStringLiteral("Got it -- I'll keep that in mind."));
    EXPECT_EQ(lastBody()["images"].toArray().size(), 0);
    EXPECT_TRUE(run([&] { return service.coachChat({{true, QStringLiteral("hi")}, {false, QStringLiteral("hello")}},
                                      QStringLiteral("What next?"), QStringLiteral("avg 9.1")); }).text);
    turns = lastBody()["turns"].toArray();
    // Again three, but made up differently: two from the history plus the question. The practice
    // data is left out, so the first turn is "hi".
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[0].toObject()["text"].toString(), QStringLiteral("hi"));
    EXPECT_EQ(turns[2].toObject()["text"].toString(), QStringLiteral("What next?"));

    EXPECT_TRUE(run([&] { return service.coachNote(QStringLiteral("S")); }).text);
    EXPECT_EQ(lastBody()["turns"].toArray()[0].toObject()["text"].toString(),
              QStringLiteral("Here is what this archer's own app data shows about their recent practice:\n\nS\n\nGive a short, "
                             "friendly coaching note of just a few sentences: one thing that is going well, the one thing "
                             "most worth working on next, and one easy step for their next session."));
}

QImage decoded(const QString &base64)
{
    // The format is named, so bytes in another format give a null image and the size checks fail.
    return QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG");
}

TEST(HostedVisionImage, ScalesOrientsAndPassesNonImagesThrough)
{
    TempDataDir dir;
    // The file object ends with the lambda, which closes it, so the bytes are on disk before the
    // returned path is read.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    QImage wide(4000, 300, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    const QImage big = decoded(awaitResult(prepareVisionImage(write("wide.jpg", jpegBytes(wide)))));
    // The longer side is brought to 1024 and the other follows: 300 * 1024 / 4000 is 76.8, rounded
    // to 77.
    EXPECT_EQ(big.size(), QSize(1024, 77));

    QImage small(800, 200, QImage::Format_ARGB32);
    small.fill(Qt::yellow);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    const QString smallText = awaitResult(prepareVisionImage(write("small.png", png)));
    // FF D8 opens every JPEG file, so the PNG was encoded anew. At 800 pixels it is under the
    // limit and is not enlarged.
    EXPECT_TRUE(QByteArray::fromBase64(smallText.toLatin1()).startsWith("\xFF\xD8"));
    EXPECT_EQ(decoded(smallText).width(), 800);

    // Left half red, right half blue; turned upright the red half is on top.
    QImage halves(40, 20, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    // Orientation six in EXIF means a quarter turn clockwise for display, which brings the left
    // edge to the top and makes 40 x 20 into 20 x 40.
    const QImage upright = decoded(awaitResult(prepareVisionImage(write("tag.jpg", withOrientationSix(jpegBytes(halves, 100))))));
    ASSERT_EQ(upright.size(), QSize(20, 40));
    // The samples lie well away from the colour border at y = 20, and the bound of 200 instead of
    // 255 allows for JPEG losses.
    EXPECT_GT(qRed(upright.pixel(10, 5)), 200);
    EXPECT_GT(qBlue(upright.pixel(10, 35)), 200);

    const QString text = awaitResult(prepareVisionImage(write("notes.txt", "not a picture")));
    // Bytes that are no picture go through unchanged, only encoded as base64.
    EXPECT_EQ(QByteArray::fromBase64(text.toLatin1()), QByteArray("not a picture"));

    // A file that cannot be read is an error and does not pass as empty content.
    EXPECT_ANY_THROW(awaitResult(prepareVisionImage(dir.file(QStringLiteral("missing.jpg")))));
}

} // namespace

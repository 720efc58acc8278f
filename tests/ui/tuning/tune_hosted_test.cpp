// The hosted photo reads against the stand-in backend: what is sent, how replies and
// refusals are read, the time limit, and what the step page makes of them.

#include "cloud/hosted/hosted_test_support.h"
#include "cloud/feedback_service.h"
#include "common/tear_image_generator.h"
#include "features/tuning/tear_vision_service.h"
#include "features/tuning/tuning_photo_vision_service.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "ui/tuning/tune_fixture.h"

#include <QJsonArray>

namespace {

// Runs the photo readers against a DevBackend whose AI replies are queued in advance, so a test
// fixes the answer, starts a read and checks both the outcome and what was sent. The fixture signs
// a device up and writes one generated tear photo that the tests share. A reply has to be queued
// before its read starts, and the returned future must then be driven until it finishes or throws.
// The last test goes through the session page instead and looks at the draft and the message bar.
QJsonObject reply(const QString &mode, int status, const QJsonObject &body)
{
    return {{"mode", mode}, {"status", status}, {"body", body}};
}

class TuneScreensHosted : public TuneFixture
{
protected:
    TuneScreensHosted() : device(backend)
    {
        device.device.signUp(backend, QStringLiteral("archer@example.test"));
        photo = dir.file(QStringLiteral("tear.jpg"));
        generateTearImage(randomTearSpec(3, QStringLiteral("Nock left"), 3, 3.0, 3.4), 3).save(photo, "JPEG", 90);
    }
    // Takes the newest recorded request, so call it only after a read has reached the backend:
    // last() needs a non-empty list.
    QJsonObject lastBody()
    {
        return backend.records(QStringLiteral("ai-coaching")).last().toObject().value("body").toObject();
    }
    int requests() { return int(backend.records(QStringLiteral("ai-coaching")).size()); }
    template<class T>
    QString failure(QFuture<T> future)
    {
        // Driving the future rethrows the reader's exception here. Both known kinds become plain
        // strings, so a test can compare any outcome in one line; another exception type would
        // pass through and fail the test.
        try {
            driveUntilDone(future, device, 10000);
        } catch (const PhotoReadError &e) {
            return e.message();
        } catch (const FunctionError &e) {
            return QStringLiteral("function error %1").arg(e.status());
        }
        return QStringLiteral("no failure");
    }

    // Declared before device because members are built in this order and the device's constructor
    // takes the backend.
    DevBackend backend;
    HostedDevice device;
    QString photo;
};

} // namespace

TEST_F(TuneScreensHosted, TearReadSendsOneTurnWithTheImage)
{
    // The label object arrives inside a Markdown code fence, so the read succeeds only if the
    // fence is removed before the JSON is parsed.
    backend.queueAi(reply("tear-read", 200,
                          {{"text", "```json\n{\"label\": \"Nock left\", \"confidence\": 0.92, \"reasoning\": \"Slit left.\"}\n```"}}));
    Fletching three;
    three.vaneCount = 3;
    three.vaneStyle = "straight";
    const auto read = driveUntilDone(TearVisionService::read(photo, three, &device.client()), device);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->label, "Nock left");
    EXPECT_DOUBLE_EQ(read->confidence, 0.92);
    const QJsonObject body = lastBody();
    EXPECT_EQ(body["mode"].toString(), "tear-read");
    EXPECT_EQ(body["turns"].toArray().size(), 1);
    EXPECT_TRUE(body["turns"].toArray()[0].toObject()["fromUser"].toBool());
    // Compared with the prompt built from the same fletching, so rewording the prompt does not
    // break the test but ignoring the vanes would.
    EXPECT_EQ(body["turns"].toArray()[0].toObject()["text"].toString(), TearVisionService::prompt(three));
    EXPECT_EQ(body["images"].toArray().size(), 1);
}

TEST_F(TuneScreensHosted, RefusalsAndEnvelopes)
{
    const TuningStep far = *TuningWorkflow::byId("paper")->step("far");
    // A 200 whose body has no "text" is still a failure, with a general message.
    backend.queueAi(reply("tuning-photo", 200, {{"answer", "x"}}));
    EXPECT_EQ(failure(TuningPhotoVisionService::read(photo, "", true, far, &device.client())),
              "Unexpected response from server.");
    backend.queueAi(reply("tuning-photo", 503, {{"error", "The coach is resting."}}));
    EXPECT_EQ(failure(TuningPhotoVisionService::read(photo, "", true, far, &device.client())), "The coach is resting.");
    // Without an "error" entry in the body there is nothing to quote, so the message falls back to
    // the status number.
    backend.queueAi(reply("tear-read", 503, {{"detail", "busy"}}));
    EXPECT_EQ(failure(TearVisionService::read(photo, Fletching{}, &device.client())),
              "Server declined the request (503).");
    // Exactly one request each: no retry.
    EXPECT_EQ(requests(), 3);

    // For this step the read ends with an empty result instead of an exception, and the count
    // stays at 3, so nothing was sent.
    const TuningStep noHint = *TuningWorkflow::byId("paper")->step("form");
    EXPECT_FALSE(driveUntilDone(TuningPhotoVisionService::read(photo, "", true, noHint, &device.client()), device));
    EXPECT_EQ(requests(), 3);
}

TEST_F(TuneScreensHosted, GivesUpAfterFortySeconds)
{
    EXPECT_EQ(hostedread::timeoutMs, 40000);
    // The delayed reply keeps the read pending while the test moves the client's timers by hand.
    backend.queueAi(QJsonObject{{"mode", "tear-read"}, {"status", 200}, {"body", QJsonObject{{"text", "{}"}}},
                                {"delay_ms", 3000}});
    auto future = TearVisionService::read(photo, Fletching{}, &device.client());
    // 39 s of the client's clock: still waiting.
    waitUntil([&] { return requests() > 0 || future.isFinished(); });
    device.timers.advance(39000);
    // Gives a timeout that fired too early the chance to show before the future is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(future.isFinished());
    // 39000 + 1000 reaches the 40000 ms limit exactly. The timeout surfaces as a FunctionError
    // with status 0, since no HTTP status was received.
    device.timers.advance(1000);
    EXPECT_EQ(failure(future), "function error 0");
}

TEST_F(TuneScreensHosted, StepPageSaysWhatCameBack)
{
    addArcher();
    const BowProfile bow = addBow();
    // Clears the global client even when an ASSERT returns early. Locals are destroyed in reverse
    // order, so host and feedback go before the instance is reset.
    struct Installed
    {
        explicit Installed(BackendClient &client) { BackendClient::setInstance(&client); }
        ~Installed() { BackendClient::setInstance(nullptr); }
    } installed(device.client());
    FeedbackService feedback(&device.client());
    registry.addExternal(feedback);
    TuningSession s;
    s.bowId = *bow.id;
    s.workflow = "paper";
    s.startedAt = clock.now();
    auto *screen = new TuningSessionScreen(registry, s);
    Host host(screen);
    const TuningStep far = *TuningWorkflow::byId("paper")->step("far");

    // An "Unclear" label is treated as no reading: the model's reasoning goes into the message and
    // the draft gets no entry for the step.
    backend.queueAi(reply("tuning-photo", 200, {{"text", "{\"label\": \"Unclear\", \"reasoning\": \"Too dark.\"}"}}));
    screen->_readStepPhoto(far, photo);
    ASSERT_TRUE(waitUntil([&] { return !screen->readingStep(); }));
    EXPECT_EQ(barTexts(screen).last(), "Couldn't read that photo. Too dark. Retake it, or pick what you see below.");
    EXPECT_FALSE(screen->draft().steps.contains("far"));

    // The lower-case label is matched to the step's own "Holds", and 0.85 is written out as 85%.
    backend.queueAi(reply("tuning-photo", 200, {{"text", "{\"label\": \"holds\", \"confidence\": 0.85}"}}));
    screen->_readStepPhoto(far, photo);
    ASSERT_TRUE(waitUntil([&] { return !screen->readingStep(); }));
    EXPECT_EQ(screen->draft().steps["far"]["result"], "Holds");
    EXPECT_EQ(screen->draft().steps["far"]["reading"], "Holds -- Confidence 85%.");

    // A refused read must leave the earlier answer standing, and the page shows its own wording
    // instead of the server's "Bad image".
    backend.queueAi(reply("tuning-photo", 400, {{"error", "Bad image"}}));
    screen->_readStepPhoto(far, photo);
    ASSERT_TRUE(waitUntil([&] { return !screen->readingStep(); }));
    EXPECT_EQ(barTexts(screen).last(), "Couldn't analyse the photo right now -- pick what you see below.");
    EXPECT_EQ(screen->draft().steps["far"]["result"], "Holds");
    // Lets the send-feedback request reach the backend before the local service and client
    // instance are torn down.
    waitUntil([&] { return backend.countRequests([](const QJsonObject &r) {
        return r.value("path").toString().contains("send-feedback");
    }) > 0; });
}

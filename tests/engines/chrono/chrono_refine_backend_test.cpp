/*
 * Runs the AI refinement of release and impact over the real backend client against a local dev
 * backend. Each run queues one reply, asks the service to refine two candidates found in a
 * synthetic shot, and sorts the result into a refinement, an unavailable message or a failure
 * message. Timeouts run on a manual scheduler, so they pass only when the test advances it.
 */
#include "cloud/backend_client.h"
#include "features/chrono/vision/backend_function_call.h"
#include "features/chrono/vision/chrono_vision_service.h"
#include "platform/memory_secure_storage.h"

#include "common/chrono_shot_generator.h"
#include "common/dev_backend.h"
#include "common/test_support.h"
#include "frame/manual_scheduler.h"

#include <gtest/gtest.h>

namespace {

// The outer object tells the dev backend what to send and for which mode; only the inner body
// reaches the client.
QJsonObject answer(const QString &text)
{
    return {{QStringLiteral("status"), 200}, {QStringLiteral("body"), QJsonObject{{QStringLiteral("text"), text}}},
            {QStringLiteral("mode"), QStringLiteral("chrono-refine")}};
}

QJsonObject reply(int status, const QJsonObject &body, int delayMs = 0)
{
    return {{QStringLiteral("status"), status}, {QStringLiteral("body"), body},
            {QStringLiteral("mode"), QStringLiteral("chrono-refine")}, {QStringLiteral("delay_ms"), delayMs}};
}

// An empty string means that kind of error did not occur, so a case can compare all the fields at
// once.
struct Outcome
{
    std::optional<ChronoRefinement> refinement;
    std::string unavailable;
    std::string failed;
};

// The refinement through the backend client against the stand-in, replies queued per mode.
TEST(ChronoEngineRefineBackend, RepliesFromTheStandIn)
{
    // Declaration order matters: the client is given pointers to the storage and scheduler, and
    // the service's call a pointer to the client. Locals are destroyed in reverse, so each
    // outlives its user.
    DevBackend backend;
    ManualScheduler timers;
    MemorySecureStorage storage;
    BackendClient::Options options;
    options.baseUrl = backend.baseUrl();
    options.publishableKey = backend.key();
    options.storage = &storage;
    options.scheduler = &timers;
    BackendClient client(options);
    const ChronoVisionService service(backendFunctionCall(&client));

    ChronoShotGenerator gen;
    gen.addShot(2.6, 18.288, 20, 300);
    const Envelope env = OnsetDetector().envelope(44100, gen.samples());
    std::vector<OnsetCandidate> candidates = OnsetDetector::findAllOnsets(env);
    ASSERT_GE(candidates.size(), 2u);
    // With exactly two candidates, 1 and 2 are the only valid numbers in a reply, and 3 is already
    // past the end.
    candidates.resize(2);

    // The lambda waits for the callback before returning, because the callback writes to its
    // locals by reference.
    auto run = [&](const QJsonObject &queued, qint64 advanceMs = 0) {
        backend.queueAi(queued);
        Outcome outcome;
        bool finished = false;
        service.refine(candidates, env, 18.288, 20, [&](std::optional<ChronoRefinement> r, std::exception_ptr e) {
            finished = true;
            outcome.refinement = r;
            if (!e)
                return;
            try {
                // Rethrowing is the way to get at the type held in an exception_ptr, which here
                // separates a declined service from an unusable answer.
                std::rethrow_exception(e);
            } catch (const ChronoAiUnavailable &u) {
                outcome.unavailable = u.what();
            } catch (const ChronoRefineError &f) {
                outcome.failed = f.what();
            }
        });
        // The clock moves only once the request has been logged, so the timeout strikes a call in
        // progress.
        if (advanceMs) {
            // The stand-in holds the reply; the bound passes first.
            waitUntil([&] { return backend.countRequests([](const QJsonObject &r) {
                                return r.value("path").toString() == QStringLiteral("/functions/v1/ai-coaching");
                            }) > 0; });
            timers.advance(advanceMs);
        }
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        // The next timed run must not count an old request. The records read further down are
        // still needed after this call.
        backend.clearLog();
        return outcome;
    };

    Outcome o = run(answer(QStringLiteral("```json\n{\"release\": 1, \"impact\": 2, \"confidence\": 0.9}\n```")));
    ASSERT_TRUE(o.refinement && o.refinement->release && o.refinement->impact);
    // Numbers in a reply count from 1, so release 1 is candidates[0].
    EXPECT_EQ(o.refinement->release->timeSec, candidates[0].timeSec);
    EXPECT_EQ(o.refinement->confidence, 0.9);
    const QJsonObject sent = backend.records(QStringLiteral("ai-coaching")).last().toObject()["body"].toObject();
    EXPECT_EQ(sent["mode"].toString(), QStringLiteral("chrono-refine"));
    EXPECT_EQ(sent["images"].toArray().size(), 1);

    struct Case
    {
        const char *name;
        QJsonObject queued;
        bool release, impact;
        std::string unavailable, failed;
    };
    // A number that names no candidate drops only its own side: 2.6 rounds to 3, which is past the
    // end. A reversed pair drops both sides yet is still an answer, not an error. A 503 counts as
    // unavailable and passes on the server's text when there is one.
    const std::vector<Case> cases = {
        {"2.6 names nothing usable", answer(R"({"release": 2.6, "impact": 2})"), false, true, "", ""},
        {"zero", answer(R"({"release": 0, "impact": 2})"), false, true, "", ""},
        {"1e300", answer(R"({"release": 1e300, "impact": 1})"), false, true, "", ""},
        {"release after impact", answer(R"({"release": 2, "impact": 1})"), false, false, "", ""},
        {"text confidence", answer(R"({"release": 1, "impact": 2, "confidence": "high"})"), false, false, "",
         "The reply's confidence is not a number."},
        {"503 with error", reply(503, {{"error", "AI is resting"}}), false, false, "AI is resting", ""},
        {"503 without error", reply(503, {}), false, false, "Server declined the request (503).", ""},
        {"no text", reply(200, {{"answer", "{}"}}), false, false, "", "Unexpected response from server."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        o = run(c.queued);
        // False covers both a missing refinement and one without a release; the two message checks
        // tell them apart.
        EXPECT_EQ(o.refinement && o.refinement->release.has_value(), c.release);
        EXPECT_EQ(o.refinement && o.refinement->impact.has_value(), c.impact);
        EXPECT_EQ(o.unavailable, c.unavailable);
        EXPECT_EQ(o.failed, c.failed);
    }

    // Held past the 10 s bound: a failure, not an answer.
    o = run(reply(200, {{"text", R"({"release": 1, "impact": 2})"}}, 3000), ChronoVisionService::timeoutMs);
    // The reply is held for just 3 s of real time, while the 10 s bound passes at once on the
    // manual clock.
    EXPECT_FALSE(o.refinement);
    EXPECT_EQ(o.failed, "timed out after 10s");
}

} // namespace

/*
 * Checks the vision refinement without a network, and the pictures drawn from an envelope. Replies
 * are parsed into candidates, status codes are turned into answers or typed errors, and a fake
 * function call captures what the service would send. The drawing tests render to images and
 * sample single pixels at positions worked out from time and level. Both images are also saved as
 * test artifacts for viewing.
 */
#include "common/chrono_shot_generator.h"
#include "common/test_support.h"
#include "features/chrono/vision/chrono_vision_service.h"
#include "features/chrono/vision/envelope_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
// Replies number these from 1, so 1, 2 and 3 stand for 2.6, 2.8 and 2.85 s.
std::vector<OnsetCandidate> threeCandidates() { return {{2.6, 0.9}, {2.8, 0.5}, {2.85, 0.3}}; }

// The candidates are found in the same envelope that is returned, so their times and its frames
// belong together. Pass no pointer when only the envelope is needed.
Envelope shotEnvelope(std::vector<OnsetCandidate> *candidates = nullptr)
{
    ChronoShotGenerator gen;
    gen.addShot(2.6, 18.288, 20, 300);
    const Envelope env = OnsetDetector().envelope(44100, gen.samples());
    if (candidates)
        *candidates = OnsetDetector::findAllOnsets(env);
    return env;
}

TEST(ChronoEngineVision, ParsesAnswers)
{
    struct Case
    {
        const char *name;
        QString answer;
        std::optional<double> release, impact;
        double confidence;
    };
    // Numbers are rounded to the nearest candidate: 2.6 becomes 3, the one at 2.85 s. As a release
    // it then lies after impact 1, so both sides are dropped. Naming the same candidate twice
    // drops both as well, while the confidence is kept. A missing or null confidence reads as 0,
    // and a number written as text names nothing.
    const Case cases[] = {
        {"fenced with tag", "```json\n{\"release\": 1, \"impact\": 2, \"confidence\": 0.8}\n```", 2.6, 2.8, 0.8},
        {"plain", "  {\"release\": 1, \"impact\": 3}  ", 2.6, 2.85, 0.0},
        {"2.6 names the third", "{\"release\": 2.6, \"impact\": 1}", std::nullopt, std::nullopt, 0.0},
        {"2.6 as impact", "{\"release\": 1, \"impact\": 2.6}", 2.6, 2.85, 0.0},
        {"zero", "{\"release\": 0, \"impact\": 2, \"confidence\": null}", std::nullopt, 2.8, 0.0},
        {"huge", "{\"release\": 1e300, \"impact\": 2}", std::nullopt, 2.8, 0.0},
        {"past the end", "{\"release\": 1, \"impact\": 4}", 2.6, std::nullopt, 0.0},
        {"not a number", "{\"release\": \"1\", \"impact\": 2}", std::nullopt, 2.8, 0.0},
        {"same candidate", "{\"release\": 2, \"impact\": 2, \"confidence\": 0.5}", std::nullopt, std::nullopt, 0.5},
    };
    for (const Case &c : cases) {
        const ChronoRefinement r = ChronoVisionService::parse(c.answer, threeCandidates());
        EXPECT_EQ(r.release.has_value(), c.release.has_value()) << c.name;
        EXPECT_EQ(r.impact.has_value(), c.impact.has_value()) << c.name;
        // Times are compared only where both sides exist; a mismatch in presence has already been
        // reported above.
        if (r.release && c.release) {
            EXPECT_EQ(r.release->timeSec, *c.release) << c.name;
        }
        if (r.impact && c.impact) {
            EXPECT_EQ(r.impact->timeSec, *c.impact) << c.name;
        }
        EXPECT_EQ(r.confidence, c.confidence) << c.name;
    }
    // A confidence given as text makes the whole reply unusable, unlike null, and so does valid
    // JSON that is not an object.
    for (const QString bad : {"{\"release\": 1, \"impact\": 2, \"confidence\": \"high\"}", "not json", "[1, 2]"})
        EXPECT_THROW(ChronoVisionService::parse(bad, threeCandidates()), ChronoRefineError) << bad.toStdString();
    try {
        ChronoVisionService::parse("nope", threeCandidates());
    } catch (const ChronoRefineError &e) {
        // Only the prefix is compared, since the rest of the message carries the parser's own
        // details.
        EXPECT_TRUE(QString(e.what()).startsWith("The reply could not be read: "));
    }
}

TEST(ChronoEngineVision, RepliesAndRequests)
{
    // Folds the three outcomes into one string, with a prefix for the error type, so that each
    // reply needs a single comparison.
    auto message = [](const ChronoFunctionReply &reply) -> std::string {
        try {
            return ChronoVisionService::answerOf(reply).toStdString();
        } catch (const ChronoAiUnavailable &e) {
            return std::string("unavailable: ") + e.what();
        } catch (const ChronoRefineError &e) {
            return std::string("failed: ") + e.what();
        }
    };
    EXPECT_EQ(message({200, QJsonObject{{"text", "{}"}}, {}}), "{}");
    EXPECT_EQ(message({200, QJsonObject{{"reply", "{}"}}, {}}), "failed: Unexpected response from server.");
    // A success status is not enough: the body has to be an object with a text field.
    EXPECT_EQ(message({204, QJsonValue("text"), {}}), "failed: Unexpected response from server.");
    EXPECT_EQ(message({503, QJsonObject{{"error", "AI is resting"}}, {}}), "unavailable: AI is resting");
    EXPECT_EQ(message({503, QJsonValue(), {}}), "unavailable: Server declined the request (503).");
    // Status 0 goes with a call that got no response, and the transport's own error text is passed
    // on.
    EXPECT_EQ(message({0, QJsonValue(), QString("timed out")}), "failed: timed out");

    std::vector<OnsetCandidate> candidates;
    const Envelope env = shotEnvelope(&candidates);
    ASSERT_GE(candidates.size(), 2u);
    QString sentName;
    QJsonObject sent;
    int sentTimeout = 0;
    int calls = 0;
    // The fake answers before it returns, so the results can be checked right after refine()
    // without waiting.
    ChronoVisionService service([&](const QString &name, const QJsonObject &body, int timeout, auto reply) {
        ++calls;
        sentName = name;
        sent = body;
        sentTimeout = timeout;
        reply({200, QJsonObject{{"text", "```json\n{\"release\": 1, \"impact\": 2}\n```"}}, {}});
    });
    std::optional<ChronoRefinement> got;
    std::exception_ptr failure;
    // One candidate cannot form a release and impact pair, so no request may be sent.
    service.refine({candidates.front()}, env, 18.288, 20, [&](auto r, auto e) { got = r, failure = e; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(got);
    service.refine(candidates, env, 18.288, 20, [&](auto r, auto e) { got = r, failure = e; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(failure);
    ASSERT_TRUE(got && got->release && got->impact);
    EXPECT_EQ(got->release->timeSec, candidates[0].timeSec);
    EXPECT_EQ(sentName, "ai-coaching");
    EXPECT_EQ(sentTimeout, 10000);
    EXPECT_EQ(sent.value("mode").toString(), "chrono-refine");
    // QJsonObject returns its keys sorted, so this list must be alphabetical. It also proves that
    // nothing else is sent.
    EXPECT_EQ(sent.keys(), (QStringList{"images", "mode", "turns"}));
    const QString prompt = sent.value("turns").toArray().at(0).toObject().value("text").toString();
    EXPECT_TRUE(prompt.startsWith("Recording is 5.00s long, shooter-to-target distance 18.3m, air temperature 20C."));
    // Candidates are listed from 1 with whole milliseconds, the same numbering the reply uses; an
    // onset at 2.6 s gives a line that starts with "1: 2600ms, ".
    EXPECT_TRUE(prompt.contains(QString("\n1: %1ms, ").arg(std::llround(candidates[0].timeSec * 1000))));
    EXPECT_TRUE(sent.value("turns").toArray().at(0).toObject().value("fromUser").toBool());

    ChronoVisionService declining([](const QString &, const QJsonObject &, int, auto reply) {
        reply({503, QJsonObject{{"error", "busy"}}, {}});
    });
    declining.refine(candidates, env, 18.288, 20, [&](auto r, auto e) { got = r, failure = e; });
    // got still held the earlier answer, so finding it empty shows that the callback ran and
    // delivered no refinement.
    EXPECT_FALSE(got);
    EXPECT_THROW(std::rethrow_exception(failure), ChronoAiUnavailable);
}

TEST(ChronoEngineVision, PictureAndPainter)
{
    std::vector<OnsetCandidate> candidates;
    const Envelope env = shotEnvelope(&candidates);
    const QByteArray png = ChronoVisionService::rasterize(candidates, env);
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(png, "PNG"));
    EXPECT_EQ(picture.size(), QSize(1400, 360));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white));
    // The plot area is 300 px high and starts 40 px below the top edge, so the offset is added to
    // the level's own row.
    const int floorRow = static_cast<int>(40 + ChronoVisionService::y(env.floor, 300));
    // Column 700 is the middle of the picture, 2.5 s into a 5 s recording and so ahead of the shot
    // at 2.6 s, where no onset mark should hide the floor line.
    const QColor floorPixel = picture.pixelColor(700, floorRow);
    EXPECT_GT(floorPixel.blue(), 200) << floorRow;
    EXPECT_LT(floorPixel.red(), 80);
    // Time maps linearly to the full width: 2.6 s of 5 s lands on column 728.
    const int x = static_cast<int>(candidates[0].timeSec / (env.frames() * env.stepSec) * 1400);
    const QColor mark = picture.pixelColor(x, 60);
    EXPECT_GT(mark.red(), 200);
    EXPECT_LT(mark.green(), 150);
    picture.save(testArtifactDir() + "/chrono_refine_picture.png");

    auto shared = std::make_shared<Envelope>(env);
    auto reading = std::make_shared<ChronoReading>(2.6, 2.85, 0.2, 300, 0.3, 10);
    EnvelopePainter painter;
    painter.envelope = shared;
    painter.reading = reading;
    painter.fillColor = QColor(60, 60, 60);
    painter.releaseColor = QColor(0, 90, 200);
    painter.impactColor = QColor(0, 160, 80);
    painter.thresholdColor = QColor(200, 0, 0);
    // One second of five covers the first 160 of 800 columns, so the pixel sampled at column 10
    // lies in the shaded part.
    painter.trimStart = 1.0;
    QImage chart(800, 200, QImage::Format_ARGB32);
    chart.fill(Qt::white);
    QPainter p(&chart);
    painter.paint(p, chart.size());
    // Painting has to end before the image is saved and its pixels are read.
    p.end();
    chart.save(testArtifactDir() + "/chrono_envelope_chart.png");
    EXPECT_LT(chart.pixelColor(10, 5).red(), 200);   // trimmed start shaded
    EXPECT_EQ(chart.pixelColor(790, 5), QColor(Qt::white)); // no trim end, no right shade
    // 2.6 / 5.0 * 800 gives column 416, well clear of the shaded start.
    const int releaseX = static_cast<int>(2.6 / 5.0 * 800);
    EXPECT_GT(chart.pixelColor(releaseX, 5).blue(), 150);
    const int thresholdY = static_cast<int>(EnvelopePainter::y(0.3, 200));
    EXPECT_GT(chart.pixelColor(100, thresholdY).red(), 180);

    EnvelopePainter same = painter;
    EXPECT_FALSE(same.shouldRepaint(painter));
    same.trimEnd = 4.0;
    EXPECT_TRUE(same.shouldRepaint(painter));
    same = painter;
    // Envelopes are compared by pointer, not by content: an equal copy still asks for a repaint.
    // Sharing one object is what lets an unchanged chart skip the work.
    same.envelope = std::make_shared<Envelope>(env);
    EXPECT_TRUE(same.shouldRepaint(painter));

    // A single level fills the whole width; no levels draw nothing.
    Envelope one;
    one.levels = {1.0f};
    one.stepSec = 0.001;
    EnvelopePainter flat;
    flat.envelope = std::make_shared<Envelope>(one);
    flat.fillColor = Qt::black;
    QImage small(50, 20, QImage::Format_ARGB32);
    small.fill(Qt::white);
    QPainter q(&small);
    flat.paint(q, small.size());
    // The second paint goes onto the same image, so an empty envelope must leave the earlier
    // drawing in place.
    flat.envelope = std::make_shared<Envelope>();
    flat.paint(q, small.size());
    q.end();
    // Column 45 of 50 is dark only if the single level was stretched almost to the right edge.
    EXPECT_LT(small.pixelColor(45, 10).red(), 200);
}
} // namespace

/*
 * Checks the maps that MetricCapture and ChronoCapture build from results, mostly by comparing
 * their JSON text. Comparing text fixes the key order and the number format as well as the values,
 * so moving a key or dropping a null breaks a test. The helper frame() supplies form results with
 * chosen raw values and two fixed scores. The chrono test also covers how sound levels become
 * bytes and which stretch of the envelope is kept.
 */
#include "feedback/chrono_capture.h"
#include "feedback/metric_capture.h"

#include <gtest/gtest.h>

namespace {

FormResult frame(std::initializer_list<QPair<QString, double>> raw, double confidence = 80.0)
{
    FormResult r;
    r.raw = raw;
    r.confidence = confidence;
    r.metrics = {{QStringLiteral("Bow arm"), 90.0, {}, {}}, {QStringLiteral("Stance"), 70.0, {}, {}}};
    return r;
}

TEST(HostedMetricCapture, DrawCycleQuartersSplitTheFrames)
{
    struct Case
    {
        int frames;
        QList<QPair<int, int>> quarters; // frame ranges [start, end) per quarter, start == end for none
    };
    // A quarter takes the frame count divided by four, rounded up, and the last ones get what is
    // left. Ten frames give 3, 3, 3 and 1; nine give 3, 3, 3 and none.
    const std::vector<Case> cases = {
        {9, {{0, 3}, {3, 6}, {6, 9}, {9, 9}}},
        {10, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
        {1, {{0, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frames);
        QList<FormResult> frames;
        for (int i = 0; i < c.frames; ++i)
            frames << frame({{QStringLiteral("i"), double(i)}});
        const QList<MetricMap> quarters = MetricCapture::quarters(frames);
        for (int q = 0; q < 4; ++q) {
            const auto [start, end] = c.quarters[q];
            if (start == end) {
                EXPECT_TRUE(quarters[q].isEmpty());
                continue;
            }
            // Each frame's raw value is its own index, so the mean shows which frames were used:
            // frames 3, 4 and 5 of the range [3, 6) average (3 + 6 - 1) / 2 = 4.
            EXPECT_DOUBLE_EQ(quarters[q].value(QStringLiteral("i")).toDouble(), (start + end - 1) / 2.0);
        }
    }
    // A frame without a key counts 0 for that key; keys in first-seen order.
    const QList<MetricMap> mixed = MetricCapture::quarters(
        {frame({{QStringLiteral("b"), 4.0}}), frame({{QStringLiteral("a"), 2.0}, {QStringLiteral("b"), 2.0}})});
    EXPECT_EQ(metric_json::text(mixed[0]), QStringLiteral(R"({"b":4.0})"));
    EXPECT_EQ(metric_json::text(mixed[1]), QStringLiteral(R"({"a":2.0,"b":2.0})"));
    const QList<MetricMap> halves = MetricCapture::quarters(
        {frame({{QStringLiteral("b"), 4.0}}), frame({{QStringLiteral("a"), 2.0}}), frame({}), frame({}), frame({}),
         frame({})});
    // Six frames put two in the first quarter. b is (4 + 0) / 2 = 2 and a is (0 + 2) / 2 = 1, and
    // b leads because the first frame brought it.
    EXPECT_EQ(metric_json::text(halves[0]), QStringLiteral(R"({"b":2.0,"a":1.0})"));

    DrawCycleEntry entry;
    entry.overall = 77.5;
    for (const char *label : {"Draw start", "Mid-draw", "Anchor", "Release", "Extra"})
        entry.phases << DrawPhaseResult{QString::fromLatin1(label), 70.0, QStringLiteral("Stance"), 60.0,
                                        {{QStringLiteral("Stance"), 60.0, {}, {}}}, std::nullopt};
    // One frame fills only the first quarter, so just the first phase gets raw values. The clip
    // length goes in as 2500 milliseconds and comes out as 2.5 seconds.
    const MetricMap map = MetricCapture::drawCycle(entry, {frame({{QStringLiteral("k"), 1.0}})}, 200, 1, 0,
                                                   QStringLiteral("beginner"), true, 2500, std::nullopt, 1200);
    EXPECT_EQ(map.keys().size(), 12);
    const QCborArray phases = map.value(QStringLiteral("phases")).toArray();
    ASSERT_EQ(phases.size(), 5);
    EXPECT_EQ(metric_json::text(phases[0]),
              QStringLiteral(R"({"phase":"Draw start","avg_score":70.0,"weakest_metric":"Stance","weakest_score":60.0,"scores":{"Stance":60.0},"raw":{"k":1.0}})"));
    // There are four quarters but five phases; the fifth has no quarter to draw on and gets an
    // empty raw map.
    EXPECT_TRUE(phases[4].toMap().value(QStringLiteral("raw")).toMap().isEmpty());
    EXPECT_EQ(map.value(QStringLiteral("clip_s")).toDouble(), 2.5);
    EXPECT_TRUE(map.value(QStringLiteral("window_start_s")).isNull());
    EXPECT_TRUE(map.value(QStringLiteral("grip_stability_score")).isNull());
}

TEST(HostedMetricCapture, MapsKeepTheirKeyOrder)
{
    FormResult device = frame({{QStringLiteral("bow_arm_deg"), 171.0}}, 64.0);
    const MetricMap form = MetricCapture::formCheck(device, device, false, QSize(640, 480), QStringLiteral("expert"), false);
    // The overall of 80.0 equals the mean of the two scores, 90 and 70. on_device_scores is
    // written as null rather than left out.
    EXPECT_EQ(metric_json::text(form),
              QStringLiteral(R"({"overall":80.0,"confidence_pct":64.0,"rescued":false,"experience":"expert","right_handed":false,"image_w":640,"image_h":480,"scores":{"Bow arm":90.0,"Stance":70.0},"on_device_scores":null,"raw":{"bow_arm_deg":171.0}})"));

    MetricMap extra;
    extra.insert(QStringLiteral("method"), QStringLiteral("final"));
    extra.insert(QStringLiteral("parent_id"), QCborValue(nullptr));
    MetricCapture::GroupValues values;
    values.format = QStringLiteral("wa18");
    values.method = QStringLiteral("ai");
    values.arrowsFound = 3;
    values.hits = {QPointF(0.5, -0.25)};
    const MetricMap group = MetricCapture::group(values, extra);
    // extra is merged over the finished map. Its method replaces "ai" with "final" but stays in
    // second place, while the new key parent_id goes to the end. Unset values appear as null, so
    // the set of keys does not shrink.
    EXPECT_EQ(metric_json::text(group),
              QStringLiteral(R"({"format":"wa18","method":"final","arrows_found":3,"arrows_expected":null,"mean_confidence":null,"face_radius_x":0.0,"face_radius_y":0.0,"face_center_x":null,"face_center_y":null,"offline":false,"image_w":null,"image_h":null,"hits":[[0.5,-0.25]],"parent_id":null})"));

    // Only the length of the reasoning is kept, not its text: "four words of text" has 18
    // characters.
    EXPECT_EQ(metric_json::text(MetricCapture::tear(QStringLiteral("Nock high"), QStringLiteral("vision"), 0.8, 3,
                                                    QStringLiteral("parabolic"), std::nullopt, std::nullopt,
                                                    QStringLiteral("four words of text"))),
              QStringLiteral(R"({"label":"Nock high","source":"vision","confidence":0.8,"length_dia":null,"angle_deg":null,"vanes":3,"vane_style":"parabolic","reasoning_len":18})"));
    EXPECT_EQ(metric_json::text(MetricCapture::tuningPhoto(QStringLiteral("w"), QStringLiteral("s"), QStringLiteral("Unclear"),
                                                           0.2, true, {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("abc"))),
              QStringLiteral(R"({"workflow":"w","step":"s","label":"Unclear","confidence":0.2,"unclear":true,"options":["A","B"],"reasoning_len":3})"));
}

TEST(HostedMetricCapture, ChronoExcerptAndLevelEncoding)
{
    struct Level
    {
        double level;
        int byte;
    };
    // The bytes fit a logarithmic scale with four decades spread over 0 to 255. 0.01 is two
    // decades above 0.0001, so it gives 255 * 2 / 4 = 127.5, rounded to 128. Levels above 1.0 stay
    // at 255, and zero or negative ones become 0.
    for (const Level &c : std::vector<Level>{{0.01, 128}, {0.001, 64}, {10.0, 255}, {1.0, 255}, {0.0001, 0}, {0.0, 0}, {-1.0, 0}}) {
        SCOPED_TRACE(c.level);
        const QByteArray bytes = QByteArray::fromBase64(ChronoCapture::encodeLevels({c.level}, 0, 1, 1).toLatin1());
        ASSERT_EQ(bytes.size(), 1);
        // The elements of a QByteArray are char, which may be signed; without the cast 128 could
        // read as -128.
        EXPECT_EQ(quint8(bytes[0]), c.byte);
    }

    Envelope envelope;
    envelope.stepSec = 0.001;
    envelope.levels.assign(25000, 0.01f);
    ChronoReading reading(12.0, 12.2, 0.2, 300.0, 0.1, 20.0);
    // The envelope lasts 25000 * 0.001 = 25 seconds. The window is 10 seconds long, centred on
    // 12.1, the midpoint of the reading's first two values, so it starts at 7.1.
    auto [from, length] = ChronoCapture::window(reading, envelope);
    EXPECT_NEAR(from, 7.1, 1e-9);
    EXPECT_DOUBLE_EQ(length, 10.0);
    ChronoCapture::ScreenValues screen;
    screen.distanceM = 18.288;
    MetricMap extra;
    extra.insert(QStringLiteral("source"), QStringLiteral("multiband"));
    const MetricMap map = ChronoCapture::metrics(reading, envelope, screen, extra);
    // One byte per level: 10 seconds at 0.001 seconds a step make 10000 bytes once the Base64 is
    // decoded.
    EXPECT_EQ(QByteArray::fromBase64(map.value(QStringLiteral("env_levels")).toString().toLatin1()).size(), 10000);
    EXPECT_NEAR(map.value(QStringLiteral("env_from_s")).toDouble(), 7.1, 1e-9);
    EXPECT_EQ(map.value(QStringLiteral("stop_reason")).toString(), QStringLiteral("none"));
    const QStringList keys = [&] {
        QStringList k;
        for (const QCborValue &key : map.keys())
            k << key.toString();
        return k;
    }();
    EXPECT_EQ(keys.first(), QStringLiteral("release_s"));
    EXPECT_EQ(keys.at(24), QStringLiteral("env_levels"));
    EXPECT_EQ(keys.last(), QStringLiteral("source"));

    // Now the envelope lasts only 6 seconds, less than the window and ending before the reading's
    // times. The window then covers all of it, from 0.
    envelope.levels.assign(6000, 0.01f);
    std::tie(from, length) = ChronoCapture::window(reading, envelope);
    EXPECT_EQ(from, 0.0);
    EXPECT_NEAR(length, 6.0, 1e-9);
}

} // namespace

// Form scoring, the blend of many frames and the pose quality gate.

#include "data/models/form_result.h"
#include "features/form/pose/pose_quality.h"

#include "engines/form/pose_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An upright right-handed archer at full draw: bow arm straight out to the left of the
// picture, draw hand at the face, feet 1.1 shoulder widths apart. Offsets move joints.
Pose archer(std::initializer_list<std::pair<Joint, QPointF>> moved = {}, double score = 0.9)
{
    // The shoulders are 200 px apart with their midpoint at (200, 100), which the tests below use
    // as the unit and origin of their offsets. The ears and the hip midpoint share x = 200, so
    // head and torso start without any lean, and the ankles are 220 px apart, giving 220 / 200 =
    // 1.1.
    Pose pose = poseAt({{Joint::nose, {205, 55}},
                        {Joint::leftEye, {203, 50}},
                        {Joint::rightEye, {207, 50}},
                        {Joint::leftEar, {200, 52}},
                        {Joint::rightEar, {200, 52}},
                        {Joint::leftShoulder, {100, 100}},
                        {Joint::rightShoulder, {300, 100}},
                        {Joint::leftElbow, {160, 100}},
                        {Joint::leftWrist, {220, 100}},
                        {Joint::rightElbow, {380, 100}},
                        {Joint::rightWrist, {250, 100}},
                        {Joint::leftHip, {150, 300}},
                        {Joint::rightHip, {250, 300}},
                        {Joint::leftKnee, {150, 400}},
                        {Joint::rightKnee, {250, 400}},
                        {Joint::leftAnkle, {90, 500}},
                        {Joint::rightAnkle, {310, 500}}},
                       score);
    // Only the position is replaced; a moved joint keeps the common score.
    for (const auto &[joint, p] : moved) {
        pose[joint].x = p.x();
        pose[joint].y = p.y();
    }
    return pose;
}

// The reference points into the given result. A temporary result is fine only while the metric is
// used within the same expression.
const FormMetric &metric(const FormResult &r, const char *name)
{
    for (const FormMetric &m : r.metrics) {
        if (m.name == QLatin1String(name))
            return m;
    }
    // Static, so the returned reference stays valid; the failure is recorded and the test goes on
    // with an empty metric.
    static const FormMetric none;
    ADD_FAILURE() << "no metric " << name;
    return none;
}

} // namespace

TEST(FormEngineScoring, ScoreCurveAndAngle)
{
    // The score falls by 40 for each tolerance of deviation: 25 / 25 gives 60, and 62.5 / 25 = 2.5
    // tolerances reach 0. Both ends are clamped, so -5 gives 100 and not 108.
    const struct
    {
        double deviation, tolerance, expected;
    } curve[] = {{0, 25, 100}, {25, 25, 60}, {62.5, 25, 0}, {100, 25, 0}, {-5, 25, 100}};
    for (const auto &c : curve)
        EXPECT_DOUBLE_EQ(FormResult::score(c.deviation, c.tolerance), c.expected) << c.deviation;

    // The middle point is the vertex. In the last case the first point lies on it, so that arm has
    // no length and the angle is not a number.
    EXPECT_DOUBLE_EQ(FormResult::angle({0, 0}, {1, 0}, {2, 0}), 180);
    EXPECT_NEAR(FormResult::angle({0, 1}, {0, 0}, {1, 0}), 90, 1e-12);
    EXPECT_TRUE(std::isnan(FormResult::angle({1, 1}, {1, 1}, {2, 0})));
}

TEST(FormEngineScoring, WorkedExampleAndEdgeCases)
{
    // The straight bow arm scores 100 and says 180.
    const FormResult straight = FormResult::from(archer(), QStringLiteral("intermediate"), true);
    // Asserted, because the loop below indexes six metrics.
    ASSERT_EQ(straight.metrics.size(), 6);
    const QStringList order{"Bow arm", "Shoulders level", "Draw elbow", "Head position", "Stance", "Torso lean"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(straight.metrics[i].name, order[i]);
    // The deviation counts down from 175°, as the cases below show, so 180° gives -5 and keeps the
    // full score.
    EXPECT_DOUBLE_EQ(metric(straight, "Bow arm").score, 100);
    EXPECT_EQ(metric(straight, "Bow arm").measured, QStringLiteral("Elbow angle 180° (straight = 180°)"));
    EXPECT_DOUBLE_EQ(metric(straight, "Stance").score, 100);
    EXPECT_EQ(metric(straight, "Stance").measured, QStringLiteral("Feet 1.1× shoulder width apart"));
    EXPECT_DOUBLE_EQ(metric(straight, "Shoulders level").score, 100);

    // Elbow at (160, 130): 126.87°, deviation 48.13, score 22.99.
    const FormResult bent = FormResult::from(archer({{Joint::leftElbow, {160, 130}}}), "intermediate", true);
    // From the elbow the arms run (-60, -30) to the shoulder and (60, -30) to the wrist: the
    // cosine is -2700 / 4500 = -0.6. The deviation is 175 - 126.87, and 48.13 / 25 × 40 takes
    // 77.01 off.
    EXPECT_NEAR(bent.rawValue("bow_arm_deg"), 126.87, 0.01);
    EXPECT_NEAR(metric(bent, "Bow arm").score, 22.99, 0.01);
    EXPECT_EQ(metric(bent, "Bow arm").note,
              QStringLiteral("A little more length in the bow arm would help -- push the shoulder toward the target "
                             "and let the elbow settle (about 170-180°) so bone, not muscle, holds the weight."));

    // Elbow angles 160 (extended, 76) and 159.9 (bent): elbow straight out, wrist swung down.
    const auto atAngle = [](double degrees) {
        // The wrist swings on a 60 px circle around the elbow at (160, 100), and r is how far it
        // has left the straight line. For 160° that is 20°.
        const double r = (180 - degrees) * M_PI / 180;
        return archer({{Joint::leftWrist, {160 + 60 * std::cos(r), 100 + 60 * std::sin(r)}}});
    };
    const FormResult at160 = FormResult::from(atAngle(160), "beginner", true);
    // 175 - 160 = 15, and 15 / 25 × 40 takes 24 off. The note changes just below this angle, so
    // 160 itself still counts as extended.
    EXPECT_NEAR(metric(at160, "Bow arm").score, 76, 1e-9);
    EXPECT_TRUE(metric(at160, "Bow arm").note.startsWith("Bow arm is well extended"));
    EXPECT_TRUE(metric(FormResult::from(atAngle(159.9), "beginner", true), "Bow arm").note.startsWith("Bow arm is bent"));

    // A shoulder line pointing left reads 0°, not 180°.
    const FormResult mirrored = FormResult::from(archer(), "advanced", false);
    EXPECT_DOUBLE_EQ(mirrored.rawValue("shoulder_tilt_deg"), 0);

    // Draw elbow rise of +30, -30 and 0 % of a 200 px shoulder width.
    const struct
    {
        // Picture y grows downward, so 160 is 60 px below the line at y = 100, and 60 / 200 is
        // 30%.
        double elbowY;
        const char *measured;
        const char *notePrefix;
        double score;
    } rises[] = {
        {160, "Elbow below the arrow line by 30% of shoulder width", "Draw elbow is a little low", 65.714285714},
        {40, "Elbow above the arrow line by 30% of shoulder width", "Draw elbow is a little high", 65.714285714},
        {100, "Elbow above the arrow line by 0% of shoulder width", "Draw elbow is right in line", 100},
    };
    // Above and below cost the same: 100 - 40 × 30 / 35 = 65.71. A rise of exactly 0 is worded as
    // above.
    for (const auto &c : rises) {
        const FormResult r = FormResult::from(archer({{Joint::rightElbow, {380, c.elbowY}}}), "advanced", true);
        EXPECT_EQ(metric(r, "Draw elbow").measured, QLatin1String(c.measured));
        EXPECT_TRUE(metric(r, "Draw elbow").note.startsWith(QLatin1String(c.notePrefix))) << c.elbowY;
        EXPECT_NEAR(metric(r, "Draw elbow").score, c.score, 1e-6);
    }

    // Stance ratios: 0.7 good at 74.4, 0.69 narrow, 1.6 good at 68.
    const struct
    {
        // Both scores follow from a best ratio of 1.1 and a tolerance of 0.625: 0.4 / 0.625 × 40
        // takes 25.6 off, 0.5 / 0.625 × 40 takes 32 off. A score of -1 means that only the note is
        // checked. The pairs 0.7 / 0.69 and 1.6 / 1.61 show that both limits belong to the good
        // range.
        double ratio, score;
        const char *notePrefix;
    } stances[] = {{0.7, 74.4, "Steady, shoulder-width base"},
                   {0.69, -1, "Feet are a bit close together"},
                   {1.6, 68, "Steady, shoulder-width base"},
                   {1.61, -1, "Stance is on the wide side"}};
    for (const auto &c : stances) {
        // Half the ankle distance, set out on both sides of x = 200. A ratio of 0.7 puts the
        // ankles at 130 and 270.
        const double half = c.ratio * 200 / 2;
        const FormResult r =
            FormResult::from(archer({{Joint::leftAnkle, {200 - half, 500}}, {Joint::rightAnkle, {200 + half, 500}}}),
                             "advanced", true);
        if (c.score >= 0) {
            EXPECT_NEAR(metric(r, "Stance").score, c.score, 1e-9) << c.ratio;
        }
        EXPECT_TRUE(metric(r, "Stance").note.startsWith(QLatin1String(c.notePrefix))) << c.ratio;
    }

    // Shoulders half a pixel apart measure against one pixel.
    const FormResult narrow = FormResult::from(
        archer({{Joint::leftShoulder, {100, 100}}, {Joint::rightShoulder, {100.5, 100}}}), "advanced", true);
    // The floor of one pixel keeps the ratios that divide by the shoulder width from blowing up
    // when the shoulders nearly coincide.
    EXPECT_DOUBLE_EQ(narrow.rawValue("shoulder_width_px"), 1);
}

TEST(FormEngineScoring, HeadEarsAndConfidence)
{
    // Head tilt: the ear straight above the shoulder midpoint (200, 100), moved sideways.
    const auto headAt = [](double tiltDegrees) {
        // Both ears sit 100 px above the shoulder line and move together, so the choice of ear
        // cannot change the tilt. The sideways shift is tan(tilt) × 100.
        const double v = 100;
        const double h = std::tan(tiltDegrees * M_PI / 180) * v;
        return archer({{Joint::leftEar, {200 + h, 100 - v}}, {Joint::rightEar, {200 + h, 100 - v}}});
    };
    EXPECT_NEAR(metric(FormResult::from(headAt(10), "advanced", true), "Head position").score, 100, 1e-9);
    const FormResult at25 = FormResult::from(headAt(25), "advanced", true);
    // These values fit 10° without cost and a tolerance of 20: 15 / 20 × 40 takes 30 off. The note
    // still says upright at exactly 25° and turns at 25.1°.
    EXPECT_NEAR(metric(at25, "Head position").score, 70, 1e-9);
    EXPECT_TRUE(metric(at25, "Head position").note.startsWith("Head is upright"));
    EXPECT_TRUE(metric(FormResult::from(headAt(25.1), "advanced", true), "Head position").note.startsWith("Head is leaning"));

    // Ear choice for a right-handed archer (bow side: left ear), with the right ear placed apart.
    const struct
    {
        // Two well-seen ears are averaged. Otherwise the bow-side ear is kept unless the other is
        // clearly better: a lead of 0.15 does not move the choice, a lead of 0.25 does. A left
        // score that is not a number loses even to 0.2.
        double left, right;
        int earsUsed;      // 2 both, 0 left alone, 1 right alone
        // The mean over twelve other joints and the ears in use, as a percentage. An ear that is
        // not used drops out of both the sum and the count.
        double confidence; // of the used joints, scores of 0.9 elsewhere
    } ears[] = {{0.5, 0.45, 2, (12 * 0.9 + 0.5 + 0.45) / 14 * 100},
                {0.35, 0.6, 1, (12 * 0.9 + 0.6) / 13 * 100},
                {0.35, 0.5, 0, (12 * 0.9 + 0.35) / 13 * 100},
                {std::nan(""), 0.2, 1, (12 * 0.9 + 0.2) / 13 * 100}};
    for (const auto &c : ears) {
        // The ears stand at x = 200 and x = 300, 100 px above the shoulder line, so the tilt tells
        // which was used: 0° for the left, 45° for the right, about 26.6° for their mean at 250.
        Pose pose = archer({{Joint::leftEar, {200, 0}}, {Joint::rightEar, {300, 0}}});
        pose[Joint::leftEar].score = c.left;
        pose[Joint::rightEar].score = c.right;
        const FormResult r = FormResult::from(pose, "advanced", true);
        const double earX = c.earsUsed == 2 ? 250 : c.earsUsed == 0 ? 200 : 300;
        EXPECT_NEAR(r.rawValue("head_tilt_deg"), std::atan2(std::abs(earX - 200), 100) * 180 / M_PI, 1e-9)
            << c.left << ' ' << c.right;
        EXPECT_NEAR(r.confidence, c.confidence, 1e-9);
        EXPECT_TRUE(std::isfinite(r.confidence));
    }

    // Landmarks hold the joints seen at 0.3 or more; a not-a-number score is not seen.
    Pose pose = archer();
    pose[Joint::nose].score = 0.29;
    pose[Joint::leftEye].score = std::nan("");
    const FormResult r = FormResult::from(pose, "advanced", true);
    // The pose has 17 joints, and two fall away here. Any comparison with a not-a-number score is
    // false, so a test for at least 0.3 leaves it out by itself.
    EXPECT_EQ(r.landmarks.size(), 15u);
    EXPECT_FALSE(r.landmarks.contains(Joint::nose));
}

TEST(FormEngineScoring, NotesByLevelAndFailures)
{
    // The same 126.87° elbow as in the worked example, so only the level changes the wording.
    const Pose pose = archer({{Joint::leftElbow, {160, 130}}});
    EXPECT_TRUE(metric(FormResult::from(pose, "youth", true), "Bow arm").note.startsWith("Straighten that front arm!"));
    EXPECT_TRUE(metric(FormResult::from(pose, "beginner", true), "Bow arm").note.startsWith("Bow arm is bent"));
    // Levels are matched by exact case: the capital B misses the beginner wording and gets the one
    // the intermediate level has.
    EXPECT_TRUE(metric(FormResult::from(pose, "Beginner", true), "Bow arm").note.startsWith("A little more length"));
    EXPECT_EQ(metric(FormResult::from(archer(), "youth", true), "Torso lean").note,
              QStringLiteral("You're standing up nice and tall -- good posture."));

    // The wrist on the elbow: no elbow angle, and a missing joint, both refuse to score.
    EXPECT_THROW(FormResult::from(archer({{Joint::leftWrist, {160, 100}}}), "advanced", true), FormScoringError);
    // An erased joint has no position at all, unlike a poorly seen ear or nose, with which a pose
    // is still scored.
    Pose missing = archer();
    missing.erase(Joint::rightAnkle);
    EXPECT_THROW(FormResult::from(missing, "advanced", true), FormScoringError);
}

TEST(FormEngineScoring, BlendTakesTheMedianFrame)
{
    // Only the bow arm differs between frames. The letter marks which frame the blended text was
    // taken from.
    const auto frame = [](double bowArm, const char *measured) {
        FormResult r;
        r.metrics = {{"Bow arm", bowArm, QString::fromLatin1(measured), QStringLiteral("note ") + measured},
                     {"Stance", 50, "s", "n"}};
        return r;
    };
    const QList<FormMetric> four =
        blendMetrics({frame(80, "a"), frame(60, "b"), frame(90, "c"), frame(70, "d")});
    ASSERT_EQ(four.size(), 2);
    EXPECT_EQ(four[0].name, QStringLiteral("Bow arm"));
    // Sorted, the scores are 60, 70, 80, 90. With an even count the upper of the two middle ones
    // is taken instead of their mean of 75, so the text and the score come from one real frame.
    EXPECT_DOUBLE_EQ(four[0].score, 80);
    EXPECT_EQ(four[0].measured, QStringLiteral("a (median across 4 frames)"));
    EXPECT_EQ(four[0].note, QStringLiteral("note a"));

    const QList<FormMetric> three = blendMetrics({frame(70, "a"), frame(90, "b"), frame(70, "c")});
    // Frames a and c both hold the median of 70, and the text comes from the first of them.
    EXPECT_DOUBLE_EQ(three[0].score, 70);
    EXPECT_EQ(three[0].measured, QStringLiteral("a (median across 3 frames)"));
    EXPECT_TRUE(blendMetrics({}).isEmpty());
    // Without metrics there is nothing to average, and the result must not pass for a real score
    // such as 0.
    EXPECT_TRUE(std::isnan(FormResult{}.overall()));
}

TEST(FormEngineGate, GroupsAndEdges)
{
    // Large enough to hold every joint of the unmoved archer, so the first cases depend on the
    // scores alone.
    const QSizeF size(400, 600);
    EXPECT_EQ(poseQualityIssue(std::nullopt, size), QStringLiteral("Could not read that photo."));
    EXPECT_FALSE(poseQualityIssue(archer(), size));

    // The joints keep their places inside the picture and lose only their score, so a refusal here
    // cannot come from the edge rule.
    const auto without = [](std::initializer_list<Joint> unseen) {
        Pose pose = archer();
        for (const Joint j : unseen)
            pose[j].score = 0.1;
        return pose;
    };
    EXPECT_EQ(poseQualityIssue(without({Joint::leftAnkle, Joint::rightAnkle}), size),
              QStringLiteral("Couldn't find your feet and stance clearly enough in this shot -- make sure your full "
                             "body is in frame, side-on, in good light."));
    // The right wrist is the only elbow or wrist left, one of four, so the draw arm is missing
    // along with the shoulders, and both are named in one message.
    EXPECT_EQ(poseQualityIssue(without({Joint::leftShoulder, Joint::rightShoulder, Joint::leftElbow,
                                        Joint::rightElbow, Joint::leftWrist}),
                               size),
              QStringLiteral("Couldn't find your shoulders and draw arm clearly enough in this shot -- make sure "
                             "your full body is in frame, side-on, in good light."));
    // With the feet gone too, listing the groups gives way to the general message about the
    // archer.
    EXPECT_EQ(poseQualityIssue(without({Joint::leftShoulder, Joint::rightShoulder, Joint::leftElbow,
                                        Joint::rightElbow, Joint::leftWrist, Joint::leftAnkle, Joint::rightAnkle}),
                               size),
              QStringLiteral("Couldn't find an archer clearly enough in this shot. Frame the whole body side-on at "
                             "full draw, in good light."));
    // Two of four draw-arm joints seen is enough; one is not.
    EXPECT_FALSE(poseQualityIssue(without({Joint::leftElbow, Joint::rightElbow}), size));

    // Four pixels of grace at the edges; without a size only scores count; NaN counts as 0.
    const auto shouldersAtX = [](double x) {
        return archer({{Joint::leftShoulder, {x, 100}}, {Joint::rightShoulder, {x, 110}}});
    };
    // The grace includes its limit: -4 passes and -4.01 does not.
    EXPECT_FALSE(poseQualityIssue(shouldersAtX(-4), size));
    EXPECT_TRUE(poseQualityIssue(shouldersAtX(-4.01), size));
    // Far outside the picture, yet accepted, because without a size there is no edge to measure
    // from.
    EXPECT_FALSE(poseQualityIssue(shouldersAtX(-400), std::nullopt));
    Pose nan = archer();
    // A plain check for a score below the limit would be false for these ankles and let them pass
    // as seen.
    nan[Joint::leftAnkle].score = std::nan("");
    nan[Joint::rightAnkle].score = std::nan("");
    EXPECT_TRUE(poseQualityIssue(nan, size));
}

namespace {

// Counts the debug lines written while it lives.
class DebugLineCounter
{
public:
    // Qt has one message handler for the whole process and returns the one it replaces, which is
    // kept for the destructor. The count is reset because it outlives each counter.
    DebugLineCounter() : _previous(qInstallMessageHandler(&DebugLineCounter::handle)) { lines() = 0; }
    ~DebugLineCounter() { qInstallMessageHandler(_previous); }
    int count() const { return lines(); }

private:
    // Shared by all instances, since the handler is a plain function without an object. Two
    // counters alive at once would therefore disturb each other.
    static int &lines()
    {
        static int count = 0;
        return count;
    }
    // Nothing is passed on to the previous handler, so messages of the other types are silenced as
    // well while a counter lives.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &)
    {
        if (type == QtDebugMsg)
            ++lines();
    }
    QtMessageHandler _previous;
};

} // namespace

TEST(FirstContactQuiet, ScoringAFormWritesNoDebugLines)
{
    // Must exist before the scoring runs, or lines written by it would go uncounted.
    const DebugLineCounter debug;
    const FormResult result = FormResult::from(archer(), QStringLiteral("intermediate"), true);
    // Shows that the scoring really produced something, so that a count of 0 means quiet and not
    // idle.
    EXPECT_FALSE(result.metrics.isEmpty());
    EXPECT_EQ(debug.count(), 0);
}

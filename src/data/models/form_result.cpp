/*
 * Scores an archer's form from the joint positions of a pose and words the advice for the archer's
 * level. FormResult::from measures angles and distances, turns each deviation into a score from 0
 * to 100 and picks a note by separate thresholds. It also keeps the raw measures, a confidence and
 * the clearly seen joints. blendMetrics then merges the results of several frames into one list by
 * taking medians. Positions are in picture coordinates, where y grows downward, and several signs
 * below depend on that.
 */
#include "data/models/form_result.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Selects which wording of a note is used; the level has no effect on scores or thresholds.
enum class Level { youth, beginner, other };

// The match is exact, so an empty, unknown or differently capitalised text gets the general
// wording.
Level levelOf(const QString &experience)
{
    if (experience == QLatin1String("youth"))
        return Level::youth;
    if (experience == QLatin1String("beginner"))
        return Level::beginner;
    return Level::other;
}

// The note of one metric state in its three wordings: youth, beginner, any other level.
struct Note
{
    const char *youth;
    const char *beginner;
    const char *other;

    QString forLevel(Level level) const
    {
        // The texts are decoded as UTF-8 because some hold characters such as the degree sign,
        // which a Latin-1 reading would garble.
        switch (level) {
        case Level::youth: return QString::fromUtf8(youth);
        case Level::beginner: return QString::fromUtf8(beginner);
        case Level::other: break;
        }
        return QString::fromUtf8(other);
    }
};

const Note kBowArmExtended{
    "Nice straight bow arm -- that's exactly what holds the bow steady.",
    "Bow arm is well extended -- a good, straight line that lets your bones (not your muscles) hold the bow steady.",
    "Bow arm looks nicely extended -- a long, steady line from shoulder to grip."};
const Note kBowArmBent{
    "Straighten that front arm! Push your shoulder toward the target and let your elbow relax and lock -- a straight arm holds the bow steadier than a bent one.",
    "Bow arm is bent -- straighten it out by pushing the shoulder toward the target and letting the elbow lock, close to (but not past) straight. A straighter arm lets your bones hold the weight instead of your muscles, which tires out fast.",
    "A little more length in the bow arm would help -- push the shoulder toward the target and let the elbow settle (about 170-180°) so bone, not muscle, holds the weight."};
const Note kShouldersHigh{
    "One shoulder is riding up -- drop it down and back before you start pulling, like you're tucking it into your back pocket.",
    "One shoulder is higher than the other -- usually the bow-arm shoulder creeping up as you pull. Set it down and back before you start the draw, and try to keep it there the whole shot.",
    "One shoulder is sitting a bit high, often the bow shoulder. Try setting it down and back before the draw and keeping it there through the shot."};
const Note kShouldersLevel{
    "Shoulders are nice and level -- good, steady base.",
    "Shoulders are square and level -- a solid base for the rest of the shot.",
    "Shoulders look square and level -- a solid, repeatable base for the shot."};
const Note kElbowLow{
    "Your draw elbow has dropped a little low -- lift it up to line up with the arrow.",
    "Draw elbow is low -- raise it up to the arrow line. A low elbow makes it hard to hold steady at full draw, so you end up jerking the release instead of a smooth one.",
    "Draw elbow is a little low -- try lifting it to the arrow line so your back can hold and release the shot."};
const Note kElbowHigh{
    "Your draw elbow is a bit high -- try to bring it down in line with the arrow so your back does the work, not just your arm.",
    "Draw elbow is high -- bring it down in line with the arrow. That lets your back muscles do the pulling instead of just your arm, which is stronger and steadier.",
    "Draw elbow is a little high -- try bringing it in line with the arrow so the pull comes from your back."};
const Note kElbowInLine{
    "Draw elbow is right in line -- good, that lets your back do the pulling.",
    "Draw elbow is in line with the arrow -- in a good position to let the back muscles, not just the arm, hold and release the shot.",
    "Draw elbow is right in line with the arrow -- your back can do the work."};
const Note kHeadLeaning{
    "Your head is leaning over to meet the string -- instead, keep your head still and bring the string to your face.",
    "Head is leaning in to meet the string -- bring the string to the face instead, not the face to the string, and keep the head upright and still all the way through the shot.",
    "Head is leaning toward the string a bit -- try bringing the string to your face and keeping your head tall and still through the shot."};
const Note kHeadUpright{
    "Your head is nice and steady -- good anchor.",
    "Head is upright over the shoulders -- a steady reference point that won't drift shot to shot.",
    "Head is upright and steady over your shoulders -- a consistent anchor reference."};
const Note kStanceNarrow{
    "Your feet are close together -- spread them out to about shoulder width so you're nice and steady.",
    "Feet are close together -- open up to about shoulder width apart for a steadier base to shoot from.",
    "Feet are a bit close together -- opening to about shoulder width will give you a steadier base."};
const Note kStanceWide{
    "Your feet are spread pretty wide -- bring them in closer to shoulder width.",
    "Stance is quite wide -- bring the feet in closer to shoulder width. Too wide throws off your balance just like too narrow does.",
    "Stance is on the wide side -- bringing the feet in toward shoulder width will help your balance."};
const Note kStanceGood{
    "Good, steady stance -- feet about shoulder width apart.",
    "Stable, shoulder-width stance -- a good, repeatable base to build the rest of the shot on.",
    "Steady, shoulder-width base -- the same footing every shot makes everything above it easier to repeat."};
const Note kTorsoLeaning{
    "You're leaning your body a bit -- try to stand up tall, with your hips right under your shoulders.",
    "Torso is leaning off vertical -- usually leaning back away from the bow as the pull comes on. Stack your hips under your shoulders and stand tall so your skeleton, not your lower back, holds the weight.",
    "There's a little lean in the torso -- often back as the draw weight comes on. Try stacking your hips under your shoulders and standing tall."};
const Note kTorsoUpright{
    "You're standing up nice and tall -- good posture.",
    "Torso is stacked vertically over the hips -- your skeleton is holding the weight, not your lower back.",
    "Torso is stacked nicely over the hips -- your skeleton is carrying the weight."};

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// A joint's score for choosing and averaging: missing or not a finite number counts as 0.
double usableScore(const Pose &pose, Joint joint)
{
    const auto it = pose.find(joint);
    // A single NaN would otherwise turn the whole confidence average into NaN.
    if (it == pose.end() || !std::isfinite(it->second.score))
        return 0;
    return it->second.score;
}

// Halves round away from zero, so 2.5 becomes "3".
QString whole(double value) { return QString::number(std::round(value), 'f', 0); }

// Scaling by ten before rounding makes 1.25 into 12.5, then 13, and so "1.3".
QString oneDecimal(double value) { return QString::number(std::round(value * 10) / 10, 'f', 1); }

} // namespace

// Falls in a straight line from 100 at no deviation to 60 at the tolerance and 0 at two and a half
// times the tolerance. With a tolerance of 15, a deviation of 7.5 scores 80. The tolerance must
// not be zero.
double FormResult::score(double deviation, double tolerance)
{
    return std::clamp(100 - deviation / tolerance * 40, 0.0, 100.0);
}

// Gives the angle at b, in degrees from 0 to 180, from the dot product of the directions to a and
// c. A straight line through b gives 180.
double FormResult::angle(QPointF a, QPointF b, QPointF c)
{
    const QPointF ba = a - b;
    const QPointF bc = c - b;
    const double lengths = std::hypot(ba.x(), ba.y()) * std::hypot(bc.x(), bc.y());
    // If a or c coincides with b there is no angle, and the division below would fail. The caller
    // must test for NaN.
    if (lengths == 0)
        return std::nan("");
    const double cosine = (ba.x() * bc.x() + ba.y() * bc.y()) / lengths;
    // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN.
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * kDegreesPerRadian;
}

double FormResult::overall() const
{
    if (metrics.isEmpty())
        return std::nan("");
    double sum = 0;
    for (const FormMetric &m : metrics)
        sum += m.score;
    return sum / double(metrics.size());
}

// Searches in order and returns the first match. An unknown key gives NaN, not an error, so a
// misspelt key has to be caught with isnan.
double FormResult::rawValue(const QString &key) const
{
    for (const auto &[k, v] : raw) {
        if (k == key)
            return v;
    }
    return std::nan("");
}

// Throws FormScoringError if a joint it needs is absent from the pose or the bow arm has no
// defined angle. Joint positions are used however low their score is; the scores only affect the
// choice of ear, the confidence and the landmarks.
FormResult FormResult::from(const Pose &pose, const QString &experience, bool rightHanded)
{
    const auto point = [&pose](Joint joint) {
        const auto it = pose.find(joint);
        if (it == pose.end())
            throw FormScoringError(("The pose has no " + jointText(joint) + '.').toStdString());
        return QPointF(it->second.x, it->second.y);
    };
    const auto distance = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };

    const Level level = levelOf(experience);
    // A right-handed archer holds the bow in the left hand and draws with the right. Sorting the
    // joints into bow and draw sides here lets the measurements below work for both kinds of
    // archer.
    const Joint bowShoulder = rightHanded ? Joint::leftShoulder : Joint::rightShoulder;
    const Joint bowElbow = rightHanded ? Joint::leftElbow : Joint::rightElbow;
    const Joint bowWrist = rightHanded ? Joint::leftWrist : Joint::rightWrist;
    const Joint drawShoulder = rightHanded ? Joint::rightShoulder : Joint::leftShoulder;
    const Joint drawElbow = rightHanded ? Joint::rightElbow : Joint::leftElbow;
    const Joint drawWrist = rightHanded ? Joint::rightWrist : Joint::leftWrist;

    const QPointF leftShoulder = point(Joint::leftShoulder);
    const QPointF rightShoulder = point(Joint::rightShoulder);
    // Shoulder width is the yardstick that makes the elbow and stance measures independent of
    // picture size. The minimum of 1 prevents a division by zero when both shoulders fall on the
    // same spot.
    const double sw = std::max(1.0, distance(leftShoulder, rightShoulder));

    FormResult result;

    // Bow arm.
    const double elbowAngle = angle(point(bowShoulder), point(bowElbow), point(bowWrist));
    // A NaN must stop here: it would pass through the clamp into the score, and since its
    // comparison with 160 is false, the note would praise the arm.
    if (std::isnan(elbowAngle))
        throw FormScoringError("The bow arm's elbow angle is undefined.");
    // From 175° upward the arm gets full marks, so a completely straight arm loses nothing. At
    // 160° the deviation is 15 and the score is 100 - 15 / 25 * 40 = 76.
    const double bowArmScore = score(std::clamp(175 - elbowAngle, 0.0, 90.0), 25);
    result.metrics.append({QStringLiteral("Bow arm"), bowArmScore,
                           QStringLiteral("Elbow angle ") + whole(elbowAngle) + QStringLiteral("° (straight = 180°)"),
                           (elbowAngle < 160 ? kBowArmBent : kBowArmExtended).forLevel(level)});

    // Shoulders level.
    const QPointF shoulderLine = point(drawShoulder) - point(bowShoulder);
    // The direction of the line depends on which shoulder lies further left, so a level line can
    // come out near 0° or near 180°. Folding at 90 treats both alike: 172° becomes 8° off level.
    double tilt = std::abs(std::atan2(shoulderLine.y(), shoulderLine.x()) * kDegreesPerRadian);
    if (tilt > 90)
        tilt = 180 - tilt;
    // The note changes above 10°, where the score is still about 73.
    result.metrics.append({QStringLiteral("Shoulders level"), score(tilt, 15),
                           QStringLiteral("Shoulder line ") + whole(tilt) + QStringLiteral("° off level"),
                           (tilt > 10 ? kShouldersHigh : kShouldersLevel).forLevel(level)});

    // Draw elbow: positive when the elbow sits lower in the picture than the draw hand.
    const double rise = (point(drawElbow).y() - point(drawWrist).y()) / sw * 100;
    // Too high and too low cost the same. An elbow 20 pixels below the hand with shoulders 100
    // pixels apart gives a rise of 20 and a score of about 77.
    const double elbowScore = score(std::abs(rise), 35);
    // Up to 24 percent either way counts as in line; beyond that the sign decides between low and
    // high.
    const Note &elbowNote = std::abs(rise) > 24 ? (rise >= 0 ? kElbowLow : kElbowHigh) : kElbowInLine;
    result.metrics.append({QStringLiteral("Draw elbow"), elbowScore,
                           QStringLiteral("Elbow ") + (rise > 0 ? QStringLiteral("below") : QStringLiteral("above")) +
                               QStringLiteral(" the arrow line by ") + whole(std::abs(rise)) +
                               QStringLiteral("% of shoulder width"),
                           elbowNote.forLevel(level)});

    // Head position, from both ears when both are clear, else the better-placed one.
    const double leftEarScore = usableScore(pose, Joint::leftEar);
    const double rightEarScore = usableScore(pose, Joint::rightEar);
    std::vector<Joint> ears;
    // An ear missing from the pose has score 0 here, so the averaging branch never asks for an
    // absent joint.
    if (leftEarScore >= 0.4 && rightEarScore >= 0.4) {
        ears = {Joint::leftEar, Joint::rightEar};
    } else {
        const Joint bowEar = rightHanded ? Joint::leftEar : Joint::rightEar;
        const Joint otherEar = rightHanded ? Joint::rightEar : Joint::leftEar;
        // The bow-side ear is preferred unless the other beats it by more than 0.15: 0.30 against
        // 0.40 keeps the bow side, 0.30 against 0.50 switches. When both are missing the bow-side
        // ear is chosen, and point then throws.
        ears = {usableScore(pose, otherEar) > usableScore(pose, bowEar) + 0.15 ? otherEar : bowEar};
    }
    QPointF earPoint;
    for (const Joint ear : ears)
        earPoint += point(ear);
    // The list holds one or two ears, so this never divides by zero.
    earPoint /= double(ears.size());
    const QPointF shoulderMid = (leftShoulder + rightShoulder) / 2;
    // Measures the angle from vertical between the middle of the shoulders and the ears. The
    // height is at least 1, so ears at or below shoulder level give a large tilt that stays under
    // 90°.
    const double headTilt = std::atan2(std::abs(earPoint.x() - shoulderMid.x()),
                                       std::max(1.0, shoulderMid.y() - earPoint.y())) * kDegreesPerRadian;
    // The first 10° are free. Ears 30 pixels to the side and 60 above give about 26.6°, so the
    // score is about 67 and the note speaks of leaning.
    const double headScore = score(std::max(0.0, headTilt - 10), 20);
    result.metrics.append({QStringLiteral("Head position"), headScore,
                           QStringLiteral("Head ") + whole(headTilt) + QStringLiteral("° off upright over the shoulders"),
                           (headTilt > 25 ? kHeadLeaning : kHeadUpright).forLevel(level)});

    // Stance.
    const double ratio = distance(point(Joint::leftAnkle), point(Joint::rightAnkle)) / sw;
    // Ratios of exactly 0.7 and 1.6 still count as a good stance.
    const Note &stanceNote = ratio < 0.7 ? kStanceNarrow : ratio > 1.6 ? kStanceWide : kStanceGood;
    // The best ratio is 1.1. The factor 40 brings the small difference up to the scale of the
    // tolerance: a ratio of 1.6 gives a deviation of 20 and a score of 68.
    result.metrics.append({QStringLiteral("Stance"), score(std::abs(ratio - 1.1) * 40, 25),
                           QStringLiteral("Feet ") + oneDecimal(ratio) + QStringLiteral("× shoulder width apart"),
                           stanceNote.forLevel(level)});

    // Torso lean, hips to shoulders.
    const QPointF hipMid = (point(Joint::leftHip) + point(Joint::rightHip)) / 2;
    const QPointF torso = shoulderMid - hipMid;
    // Shoulders above the hips make torso.y() negative, so it is negated to have an upright body
    // read as 0°. A shift of 10 pixels over a height of 100 gives about 5.7° and a score of about
    // 81.
    const double lean = std::atan2(std::abs(torso.x()), -torso.y()) * kDegreesPerRadian;
    result.metrics.append({QStringLiteral("Torso lean"), score(lean, 12),
                           whole(lean) + QStringLiteral("° off vertical, hips to shoulders"),
                           (lean > 8 ? kTorsoLeaning : kTorsoUpright).forLevel(level)});

    // These values are unrounded, and the elbow rise keeps the sign that the metric's text
    // expresses in words. The keys are what rawValue looks up, so renaming one makes such lookups
    // return NaN.
    result.raw = {{QStringLiteral("bow_arm_deg"), elbowAngle},
                  {QStringLiteral("shoulder_tilt_deg"), tilt},
                  {QStringLiteral("draw_elbow_rise_pct"), rise},
                  {QStringLiteral("head_tilt_deg"), headTilt},
                  {QStringLiteral("stance_ratio"), ratio},
                  {QStringLiteral("torso_lean_deg"), lean},
                  {QStringLiteral("shoulder_width_px"), sw}};

    // Both shoulders enter this list twice, once by role and once by side, and so weigh double in
    // the confidence. Dropping the repeats would change the result for the same pose.
    std::vector<Joint> used{bowShoulder, bowElbow, bowWrist, drawShoulder, drawElbow, drawWrist};
    used.insert(used.end(), ears.begin(), ears.end());
    used.insert(used.end(), {Joint::leftShoulder, Joint::rightShoulder, Joint::leftHip, Joint::rightHip,
                             Joint::leftAnkle, Joint::rightAnkle});
    double scoreSum = 0;
    for (const Joint joint : used)
        scoreSum += usableScore(pose, joint);
    // Divides by 13 entries with one ear or 14 with two, so the confidence stays comparable
    // between the two cases.
    result.confidence = scoreSum / double(used.size()) * 100;

    // Goes through the whole pose, not just the joints used above. A joint can therefore be scored
    // yet missing from the landmarks, or the reverse.
    for (const auto &[joint, keypoint] : pose) {
        if (usableScore(pose, joint) >= kJointSeenScore)
            result.landmarks.emplace(joint, QPointF(keypoint.x, keypoint.y));
    }

    return result;
}

// Combines the metrics of several frames by name, with one median metric for each name. No results
// give an empty list.
QList<FormMetric> blendMetrics(const QList<FormResult> &results)
{
    // A vector rather than a map, so the blended metrics keep the order in which their names first
    // appear.
    std::vector<std::pair<QString, QList<FormMetric>>> groups;
    for (const FormResult &result : results) {
        for (const FormMetric &metric : result.metrics) {
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&metric](const auto &g) { return g.first == metric.name; });
            // A group is created only when a metric is about to be added to it, so no group is
            // empty and the indexing and front() below always have an element.
            if (group == groups.end())
                group = groups.insert(groups.end(), {metric.name, {}});
            group->second.append(metric);
        }
    }

    QList<FormMetric> blended;
    for (const auto &[name, metrics] : groups) {
        std::vector<double> scores;
        for (const FormMetric &m : metrics)
            scores.push_back(m.score);
        std::sort(scores.begin(), scores.end());
        // With an even count this takes the upper of the two middle scores: 60, 70, 80 and 90 give
        // 80. The median is therefore always a score that some frame really had.
        const double median = scores[scores.size() / 2];
        const FormMetric *representative = &metrics.front();
        for (const FormMetric &m : metrics) {
            // Finds the first frame that has the median score, so that the measurement and note
            // shown belong to that score and not to a different frame.
            if (std::abs(m.score - median) < std::abs(representative->score - median))
                representative = &m;
        }
        // The number in the text counts the frames that supplied this metric, which can be fewer
        // than the results passed in.
        blended.append({name, median,
                        representative->measured + QStringLiteral(" (median across ") +
                            QString::number(metrics.size()) + QStringLiteral(" frames)"),
                        representative->note});
    }
    return blended;
}

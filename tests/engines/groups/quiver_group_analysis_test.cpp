/*
 * Checks the path from stored rounds and photo groups to the advice an archer reads. Gathering
 * turns them into dated sessions, newest first, each with its native points and the same points
 * scaled to a standard face. A window then takes the newest sessions and pools them for the trend
 * and the reading text. The sight advice is tested apart from this, on hand-made group centres,
 * together with the search for a logged sight mark near the shooting distance. Many expectations
 * compare whole sentences, so a change of wording or rounding shows up here.
 */
#include "features/tools/groups/group_analysis.h"
#include "features/tools/groups/group_scale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace groups;

namespace {

// A fixed date keeps the order of sessions independent of the clock; the builders below add whole
// days to it.
const QDateTime start(QDate(2026, 3, 5), QTime(9, 30));

// The arrow index runs on across ends and does not restart: hits in ends 0, 0 and 6 are stored as
// arrows 0, 1 and 2. Every arrow scores the same value, so a session's score is that value times
// its arrows.
RoundArcher archerWith(qint64 profileId, const QList<std::pair<int, QPointF>> &endHits, int value = 8)
{
    RoundArcher archer;
    archer.id = profileId * 10;
    archer.profileId = profileId;
    int arrowIndex = 0;
    for (const auto &[end, hit] : endHits)
        archer.ends.set(end, arrowIndex++, ArrowShot{value, false, std::nullopt, hit});
    return archer;
}

ShootRound ringRound(qint64 id, const QString &format, QList<RoundArcher> archers, int dayOffset = 0)
{
    ShootRound round;
    round.id = id;
    round.name = QStringLiteral("Round %1").arg(id);
    round.format = format;
    round.startedAt = start.addDays(dayOffset);
    round.archers = std::move(archers);
    return round;
}

QList<GroupSession> gather(const QList<ShootRound> &rounds, std::optional<qint64> profileId,
                           const QList<PhotoGroupSession> &photos = {}, bool thisRoundOnly = false,
                           std::optional<qint64> roundId = std::nullopt, YardsLookup yards = {})
{
    return gatherSessions(GatherInput{rounds, std::move(yards), profileId, thisRoundOnly, roundId, photos});
}

// The group always belongs to archer 1, so a test has to gather for profile 1 to see it.
PhotoGroupSession photoGroup(qint64 id, const QString &format, int hits, int dayOffset,
                             std::optional<double> distance = std::nullopt)
{
    PhotoGroupSession group;
    group.id = id;
    group.archerId = 1;
    group.formatId = format;
    // The hits step outward along a line, which gives any group of two or more a spread. Hit 0
    // lies at the exact centre, where scaling has no effect, so scale checks read hit 1.
    for (int i = 0; i < hits; ++i)
        group.hits.append({QPointF(0.1 * i, -0.05 * i), 8});
    group.recordedAt = start.addDays(dayOffset);
    group.distanceYd = distance;
    return group;
}

// Positive x is right of the middle and positive y is above it, both as fractions of the face
// radius. No spread is set, since the sight advice is tested on the centre alone.
GroupStats centredAt(double x, double y, int count = 6)
{
    GroupStats s;
    s.count = count;
    s.centreX = x;
    s.centreY = y;
    return s;
}

} // namespace

TEST(QuiverGroupAnalysis, ScalesEachFaceToTheStandardFace)
{
    const QPointF hit(0.5, -0.25);
    struct Case
    {
        QString format;
        double factor;
    };
    // The 18 m face is itself the standard, hence the factor 1. On the other face the hit at x 0.5
    // moves to about 0.247, and y shrinks by the same factor.
    const Case cases[] = {
        {QStringLiteral("wa18"), 1.0},
        {QStringLiteral("vegas"), 0.49312579415501906},
    };
    for (const Case &c : cases) {
        const QList<GroupSession> sessions = gather({ringRound(1, c.format, {archerWith(1, {{0, hit}})})}, 1);
        ASSERT_EQ(sessions.size(), 1) << c.format.toStdString();
        EXPECT_NEAR(sessions[0].standardPoints[0].x(), 0.5 * c.factor, 1e-12);
        EXPECT_NEAR(sessions[0].standardPoints[0].y(), -0.25 * c.factor, 1e-12);
        // The native point stays as it was shot; only the standard copy is scaled.
        EXPECT_EQ(sessions[0].nativePoints[0], hit);
    }

    // A 3D hit at 40 yd from the course; a target without yardage takes 20 yd.
    ShootRound threeD;
    threeD.id = 7;
    threeD.name = QStringLiteral("Club 3D");
    threeD.courseId = 3;
    threeD.startedAt = start;
    RoundArcher archer;
    archer.profileId = 1;
    archer.hits = {{0, QPointF(0.5, 0.5)}, {1, QPointF(0.5, 0.5)}};
    threeD.archers = {archer};
    // One target with a yardage and one without make the round a mixed case, which is what
    // CourseDistances::some reports.
    const YardsLookup yards = [](std::optional<qint64> course, int target) -> std::optional<double> {
        if (course == 3 && target == 0)
            return 40.0;
        return std::nullopt;
    };
    const QList<GroupSession> sessions = gather({threeD}, 1, {}, false, std::nullopt, yards);
    ASSERT_EQ(sessions.size(), 1);
    // Equal hits at 40 and 20 yd differ by a factor of two on the standard face, because the same
    // offset is twice the angle at half the distance.
    EXPECT_NEAR(sessions[0].standardPoints[0].x(), 0.5 * 4.25 / 40 * standardScale, 1e-12);
    EXPECT_NEAR(sessions[0].standardPoints[1].x(), 0.5 * 4.25 / 20 * standardScale, 1e-12);
    EXPECT_EQ(sessions[0].courseDistances, CourseDistances::some);
    EXPECT_TRUE(sessions[0].isThreeD());
    // The percentage is taken from the session's own radius, so this pins the wording and not the
    // figure. The second percent sign is literal text after the placeholder.
    EXPECT_EQ(sessions[0].trendNote(),
              QStringLiteral("Shown on the 3D target it was shot at. It counts in your trends as a %1% group on the "
                             "standard face, using your course yardages where it has them, and 20 yd where it does not.")
                  .arg(percentText(sessions[0].stats.rmsRadius)));
}

TEST(QuiverGroupAnalysis, MultiDistanceRoundGivesOneGroupPerLeg)
{
    // WA 900: three legs of five ends. Arrows in ends 0 and 6 (legs 0 and 1) only.
    const RoundArcher archer = archerWith(1, {{0, QPointF(0.1, 0)}, {0, QPointF(0.2, 0)}, {6, QPointF(0.3, 0)}}, 9);
    const QList<GroupSession> sessions = gather({ringRound(1, QStringLiteral("wa900"), {archer})}, 1);
    // The third leg has no arrows and gives no session, not an empty one.
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].label, QStringLiteral("Round 1 · 60 m"));
    // Each leg scores only its own arrows: 9 + 9 for the first and 9 for the second.
    EXPECT_EQ(sessions[0].score, QStringLiteral("18"));
    EXPECT_EQ(sessions[0].nativePoints.size(), 2);
    EXPECT_EQ(sessions[1].label, QStringLiteral("Round 1 · 50 m"));
    EXPECT_EQ(sessions[1].score, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(sessions[1].format->distanceYd(), 54.7);
    // The leg's own 54.7 yd is used here, not the distance of the first leg.
    EXPECT_NEAR(sessions[1].standardPoints[0].x(), 0.3 * 24.0 / 54.7 * standardScale, 1e-12);
}

TEST(QuiverGroupAnalysis, ThisRoundLeavesOutOtherRoundsAndPhotoGroups)
{
    const QList<ShootRound> rounds = {ringRound(2, QStringLiteral("wa18"), {archerWith(1, {{0, QPointF(0.1, 0.1)}})}, 1),
                                      ringRound(1, QStringLiteral("wa18"), {archerWith(1, {{0, QPointF(0.2, 0.1)}})})};
    const QList<PhotoGroupSession> photos = {photoGroup(5, QStringLiteral("wa18"), 3, 2)};
    // Restricting to round 1 drops both round 2 and the photo group, although all belong to the
    // same archer.
    EXPECT_EQ(gather(rounds, 1, photos, true, 1).size(), 1);
    // With the restriction off, the round id passed here no longer filters anything.
    const QList<GroupSession> all = gather(rounds, 1, photos, false, 1);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].photoId, 5); // newest first
    EXPECT_EQ(all[0].label, QStringLiteral("WA 18 m (40 cm) group"));
    // Without an archer the rounds of every archer are read and photo groups are not.
    EXPECT_EQ(gather(rounds, std::nullopt, photos).size(), 2);
}

TEST(QuiverGroupAnalysis, ThreeDPhotoGroupUsesItsDistance)
{
    const QList<GroupSession> sessions = gather({}, 1, {photoGroup(9, QStringLiteral("3d"), 4, 0, 30.0)});
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].label, QStringLiteral("3D target group"));
    // The 30 yd entered with the photo replaces the 20 yd that a 3D target without a distance
    // gets.
    EXPECT_NEAR(sessions[0].standardPoints[1].x(), 0.1 * 4.25 / 30 * standardScale, 1e-12);
    EXPECT_TRUE(sessions[0].trendNote().contains(QStringLiteral("using the 30 yd you entered.")));
}

TEST(QuiverGroupAnalysis, OneSmallGroupReadsWithoutTrendOrCentre)
{
    // Three arrows are one short of the four a group needs to qualify.
    const QList<GroupSession> sessions = gather({}, 1, {photoGroup(1, QStringLiteral("wa18"), 3, 0)});
    const GroupWindow window = windowOf(sessions, Window::all);
    EXPECT_EQ(window.qualifying, 0);
    // With no qualifying group the typical size falls back to the pooled radius, so there is still
    // a value to show.
    EXPECT_DOUBLE_EQ(window.typical, window.pooled.rmsRadius);
    EXPECT_TRUE(window.trendPoints().isEmpty());
    EXPECT_EQ(readingText(window),
              QStringLiteral("Only 3 arrows marked so far. Mark a few full groups before reading much into the "
                             "pattern.\n\nMark at least four groups of four or more arrows to see whether your grouping "
                             "is getting tighter."));
}

TEST(QuiverGroupAnalysis, WindowPicksTheNewestGroups)
{
    QList<PhotoGroupSession> photos;
    // Ids and days rise together: id 1 is shot on day 0 and id 12 on day 11, so the newest group
    // must be id 12.
    for (int i = 0; i < 12; ++i)
        photos.append(photoGroup(i + 1, QStringLiteral("wa18"), 6, i));
    const QList<GroupSession> sessions = gather({}, 1, photos);
    EXPECT_EQ(windowOf(sessions, Window::last5).groups.size(), 5);
    EXPECT_EQ(windowOf(sessions, Window::last10).groups.size(), 10);
    const GroupWindow all = windowOf(sessions, Window::all);
    EXPECT_EQ(all.groups.size(), 12);
    EXPECT_EQ(all.latest()->photoId, 12);
    // Twelve groups of six arrows pool to 72.
    EXPECT_EQ(all.pooled.count, 72);
    EXPECT_EQ(all.trendPoints().first().date, start); // oldest first
    // All twelve groups hold the same hits, so only the start of the sentence is checked and not
    // which group it names.
    EXPECT_TRUE(readingText(all).contains(QStringLiteral("Your tightest group was ")));
}

TEST(QuiverGroupAnalysis, SightMoveWording)
{
    const RoundFormat &wa18 = RoundFormat::byId(u"wa18");
    // 0.07 right and 0.03 high on a 7.87 in face: 0.599 in off, below 0.630 in.
    EXPECT_EQ(sightMove(centredAt(0.07, 0.03), wa18, 6, std::nullopt, {}).advice,
              QStringLiteral("Your latest group centres within 0.6 in of the middle over 6 arrows. Leave the sight alone."));

    // 0.3 of 7.87 in is 2.36 in high. Over 19.7 yd, or 709.2 in, a 7.0 in sight radius turns that
    // into 2.36 * 7.0 / 709.2 = 0.023 in, about 1.5 clicks of 1/64 in, and just under the half, so
    // it rounds to 1.
    const SightSuggestion bare = sightMove(centredAt(0.0, 0.3), wa18, 6, std::nullopt, {});
    EXPECT_EQ(bare.advice,
              QStringLiteral("Sight suggestion from your latest group (WA 18 m (40 cm), 20 yd, sight radius 7.0 in "
                             "assumed,  assumed 1/64 in clicks -- set this sight's real click value under Profile > "
                             "Gear for exact counts): it averages high 2.4 in → move the pin UP 0.023 in (~1 clicks). "
                             "Follow the arrows -- move the pin toward the group. Shoot a couple more ends after the "
                             "move."));
    // The text rounds the distance to 20 yd, but the suggestion keeps the face's exact value.
    EXPECT_DOUBLE_EQ(bare.distanceYd, 19.7);

    BowProfile bow;
    bow.id = 4;
    bow.sightRadiusIn = 32.5;
    bow.clickValueIn = 0.02;
    SightMarkEntry mark;
    mark.distance = 20;
    mark.markValue = 4.37;
    // The bow's own figures replace the assumed ones: 2.36 * 32.5 / 709.2 is 0.108 in, or 5.4
    // clicks of 0.020 in, and 1.57 in left gives 0.072 in, or 3.6 clicks. The 20 yd mark is close
    // enough to 19.7 yd to be quoted.
    const SightSuggestion withBow = sightMove(centredAt(-0.2, -0.3), wa18, 15, bow, {mark});
    EXPECT_EQ(withBow.advice,
              QStringLiteral("Sight suggestion from your latest group (WA 18 m (40 cm), 20 yd, sight radius 32.5 in, "
                             "0.020 in clicks): it averages low 2.4 in → move the pin DOWN 0.108 in (~5 clicks); left "
                             "1.6 in → move the pin LEFT 0.072 in (~4 clicks). Your logged 20 yd mark is 4.37 -- follow "
                             "the arrows from there and log whatever it reads once it groups where you want. Shoot one "
                             "confirming end after the move."));
}

TEST(QuiverGroupAnalysis, SightMoveNamesTheLargerAxisWhenNeitherReachesItsLimit)
{
    // 0.059 each way: 0.083 R off the middle, each axis below 0.06 R; a tie names the vertical.
    const SightSuggestion advice = sightMove(centredAt(0.059, 0.059), RoundFormat::byId(u"wa18"), 6, std::nullopt, {});
    // The full stop right after the clicks shows that no second axis follows. The move is 0.46 *
    // 7.0 / 709.2 = 0.005 in, a third of a click, hence 0 clicks.
    EXPECT_TRUE(advice.advice.contains(QStringLiteral("): it averages high 0.5 in → move the pin UP 0.005 in (~0 clicks).")))
        << advice.advice.toStdString();
    // The centre is 0.081 R off, just past the 0.08 R at which the sight is left alone, and the
    // horizontal offset is the larger one.
    const SightSuggestion left = sightMove(centredAt(-0.058, 0.056), RoundFormat::byId(u"wa18"), 6, std::nullopt, {});
    EXPECT_TRUE(left.advice.contains(QStringLiteral("): it averages left 0.5 in → move the pin LEFT")))
        << left.advice.toStdString();
}

TEST(QuiverGroupAnalysis, NearestMarkWithinFiveYards)
{
    // Each mark needs an id, because the check below tells a found mark from none by its id alone.
    const auto markAt = [](double distance, DistanceUnit unit, qint64 id) {
        SightMarkEntry m;
        m.id = id;
        m.distance = distance;
        m.unit = unit;
        return m;
    };
    struct Case
    {
        QList<SightMarkEntry> marks;
        double distance;
        std::optional<qint64> id;
    };
    // Five yards is still near and 5.1 is not. Marks in metres are converted first: taken as plain
    // 30, the one compared with 27.8 would be only 2.2 away and wrongly match. Of two marks
    // equally near, the first in the list wins.
    const Case cases[] = {
        {{markAt(25, DistanceUnit::yards, 1)}, 20, 1},
        {{markAt(25.1, DistanceUnit::yards, 1)}, 20, std::nullopt},
        {{markAt(30, DistanceUnit::meters, 2)}, 32.8, 2},
        {{markAt(30, DistanceUnit::meters, 2)}, 27.8, std::nullopt}, // 30 m is 32.81 yd
        {{markAt(18, DistanceUnit::yards, 3), markAt(22, DistanceUnit::yards, 4)}, 20, 3},
        {{}, 20, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<SightMarkEntry> found = nearestMark(c.marks, c.distance);
        EXPECT_EQ(found ? found->id : std::nullopt, c.id) << c.distance;
    }
}

TEST(QuiverGroupAnalysis, ThreeDSightMoveAssumesTwentyYards)
{
    // No format stands for a 3D target. The text names 20 yd twice, first in the label that says
    // it is assumed and then as the distance used.
    const SightSuggestion advice = sightMove(centredAt(0.0, 0.5), std::nullopt, 6, std::nullopt, {});
    EXPECT_DOUBLE_EQ(advice.distanceYd, 20.0);
    EXPECT_TRUE(advice.advice.startsWith(QStringLiteral("Sight suggestion from your latest group (3D, assuming 20 yd, 20 yd,")));
}

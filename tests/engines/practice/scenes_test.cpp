/*
 * Pins how a card's text, its routine's id and its position in the routine choose a scene, and how
 * a scene kind and a time become pose values. The helpers wrap sceneFor, so the scene tests state
 * a few words and an id, then read fields of the returned SceneSpec. The pose and sequence tests
 * use no cards: they sample poseAt and ShotSequenceTimeline at chosen times, mostly around points
 * where a value clamps, jumps or repeats.
 */
#include "data/practice/mental_routines.h"
#include "features/practice/scenes/archer_pose.h"
#include "features/practice/scenes/scene_selection.h"
#include "features/practice/scenes/shot_sequence_timeline.h"

#include <gtest/gtest.h>

namespace {

GuidedRoutine routine(const char *id, QList<GuidedCard> cards = {})
{
    GuidedRoutine r;
    r.id = QString::fromUtf8(id);
    r.cards = std::move(cards);
    return r;
}

// Reps 0 and one second per rep give the shape of a built-in drill card, so sceneFor judges these
// cards by words and routine, not as breathing reps.
GuidedCard card(const char *text)
{
    return GuidedCard{QString::fromUtf8(text), 5, 0, 1};
}

// The routine passed on holds no cards, so nothing can be carried over from an earlier one. Tests
// that need that build a full routine and call sceneFor themselves.
SceneSpec scene(const char *text, const char *id = "other", int index = 0)
{
    return sceneFor(card(text), routine(id), index);
}

} // namespace

TEST(DrillScenes, RuleOrderEdgeCases)
{
    // Many of these texts could fit several scenes, so a row records which rule wins. The first
    // mentions a breath yet must give done, and the same "look at your group" text gives target in
    // distance_progression but stand in other.
    const struct
    {
        const char *text;
        const char *routine;
        SceneKind kind;
    } cases[] = {
        {"Well done, that was finished with a slow breath", "bow_grip", SceneKind::done},
        {"Walk up and look at your group.", "distance_progression", SceneKind::target},
        {"Walk up and look at your group.", "other", SceneKind::stand},
        {"Walk up and pull your arrows.", "other", SceneKind::stand},
        {"Shoot.", "tournament_sim", SceneKind::clock},
        {"Shoot. Two minutes on the clock.", "tournament_sim", SceneKind::clock},
        {"Now shoot.", "other", SceneKind::release},
        {"Set your sight for the flat distance.", "other", SceneKind::stand},
        {"Judge the distance to the target.", "other", SceneKind::distance},
        {"Picture your aim settling.", "other", SceneKind::visualize},
        {"Stand tall with your feet shoulder width apart", "other", SceneKind::scan},
        {"Hold. Stand tall.", "bow_arm_hold", SceneKind::hold},
        {"Draw to anchor", "band_draws", SceneKind::drawCycle},
        {"", "other", SceneKind::stand},
        {"Read the wind from the right and aim off.", "wind_holdoff", SceneKind::wind},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scene(c.text, c.routine).kind, c.kind) << c.text << " in " << c.routine;

    // Both cards give the clock scene. The archer is shown for the bare "Shoot." and left out once
    // the text also talks about the clock.
    EXPECT_TRUE(scene("Shoot.", "tournament_sim").withArcher);
    EXPECT_FALSE(scene("Shoot. Two minutes on the clock.", "tournament_sim").withArcher);
    // The feet come from the words of the card, while in bow_arm_hold the back is highlighted
    // although the card does not name it.
    EXPECT_EQ(scene("Stand tall with your feet shoulder width apart").region, BodyRegion::feet);
    EXPECT_EQ(scene("Hold. Stand tall.", "bow_arm_hold").region, BodyRegion::back);
    // A visualize scene carries a second kind in inner, the thing being pictured; the word "aim"
    // selects it here.
    EXPECT_EQ(scene("Picture your aim settling.").inner, SceneKind::aim);
    const SceneSpec wind = scene("Read the wind from the right and aim off.", "wind_holdoff");
    EXPECT_FALSE(wind.windFromLeft);
    EXPECT_FALSE(wind.drawn);
}

TEST(DrillScenes, RepCardsBreatheAndDrillCardsDoNot)
{
    // Sixteen reps of four seconds make this a rep card, which outranks the words: the same text
    // without reps gives drawCycle below.
    GuidedCard box{QStringLiteral("Raise the bow"), 6, 16, 4};
    EXPECT_EQ(sceneFor(box, routine("mental_breathing"), 1).kind, SceneKind::breathe);
    // A built-in drill card (reps 0, secondsPerRep 1) is read by its words.
    GuidedCard drill{QStringLiteral("Raise the bow"), 6, 0, 1};
    EXPECT_EQ(sceneFor(drill, routine("other"), 0).kind, SceneKind::drawCycle);
    // Rule 1 still comes first.
    GuidedCard doneBox{QStringLiteral("Well done"), 6, 16, 4};
    EXPECT_EQ(sceneFor(doneBox, routine("other"), 0).kind, SceneKind::done);
}

TEST(DrillScenes, AngledShotsRememberThePosition)
{
    // Cards 1 and 3 have the same text, so a difference between their scenes can only come from
    // the position cards before them.
    const GuidedRoutine angled = routine("angled_shots", {card("Take a downhill position."), card("Check your feet."),
                                                          card("Now a kneeling position."), card("Check your feet.")});
    const SceneSpec downhill = sceneFor(angled.cards[1], angled, 1);
    EXPECT_EQ(downhill.kind, SceneKind::scan);
    EXPECT_DOUBLE_EQ(downhill.slope, -0.6);
    EXPECT_FALSE(downhill.kneel);
    // Card 2 names kneeling but no slope, and the result is 0.6 rather than -0.6, so the downhill
    // of card 0 does not reach past a newer position.
    const SceneSpec kneeling = sceneFor(angled.cards[3], angled, 3);
    EXPECT_DOUBLE_EQ(kneeling.slope, 0.6);
    EXPECT_TRUE(kneeling.kneel);
    // Only earlier cards count. The downhill position comes after card 0, which therefore gets an
    // upward 0.6 and no kneeling.
    const GuidedRoutine unnamed = routine("angled_shots", {card("Check your feet."), card("Take a downhill position.")});
    const SceneSpec first = sceneFor(unnamed.cards[0], unnamed, 0);
    EXPECT_DOUBLE_EQ(first.slope, 0.6);
    EXPECT_FALSE(first.kneel);
    // Index 9 lies beyond the four cards, and sceneFor must still return a usable scene.
    const SceneSpec outside = sceneFor(card("Check your feet."), angled, 9);
    EXPECT_DOUBLE_EQ(outside.slope, 0.6);
}

TEST(DrillScenes, RoutineOverrides)
{
    // The band takes the place of both bow and arrow, and the highlighted region is set to the
    // back.
    const SceneSpec band = scene("Draw to anchor", "band_draws");
    EXPECT_TRUE(band.band);
    EXPECT_FALSE(band.arrow);
    EXPECT_FALSE(band.bow);
    EXPECT_EQ(band.region, BodyRegion::back);
    // The bale depends on the routine: it appears even for text that describes no scene.
    EXPECT_TRUE(scene("Anything at all", "blank_bale").bale);
    EXPECT_TRUE(scene("Raise the bow", "mind_eye_form_scan").bale);
    EXPECT_FALSE(scene("Raise the bow", "bow_grip").arrow);
    EXPECT_TRUE(scene("Raise the bow", "bow_grip").bow);
}

TEST(DrillScenes, EveryBuiltInCardResolves)
{
    // Counted by hand so that the loop cannot pass on empty or shortened lists. Adding or removing
    // a built-in card means changing the expected total of 475.
    int cards = 0;
    for (const GuidedRoutine &r : guidedDrills() + mentalRoutines()) {
        for (int i = 0; i < r.cards.size(); ++i) {
            const SceneSpec spec = sceneFor(r.cards[i], r, i);
            EXPECT_GE(int(spec.kind), 0);
            EXPECT_LT(int(spec.kind), sceneKindCount);
            EXPECT_NE(spec.kind, SceneKind::sequence) << r.cards[i].text.toStdString();
            // Checked in one direction only: a drill card may show breathing only if its text says
            // so, but a text with "breath" in it may still give another scene, such as done.
            if (!r.cards[i].isRepCard() && spec.kind == SceneKind::breathe) {
                const QString t = r.cards[i].text.toLower();
                EXPECT_TRUE(t.contains(QLatin1String("breath"))) << t.toStdString();
            }
            ++cards;
        }
    }
    EXPECT_EQ(cards, 452 + 23);
}

TEST(DrillPoses, EaseMixAndTableValues)
{
    // Both helpers clamp their progress to 0..1. Without that, mix at 3 would run past the second
    // point to (6, 12).
    EXPECT_DOUBLE_EQ(ease(-0.5), 0);
    EXPECT_DOUBLE_EQ(ease(1.5), 1);
    EXPECT_DOUBLE_EQ(ease(0.5), 0.5);
    EXPECT_EQ(mix({0, 0}, {2, 4}, -1), QPointF(0, 0));
    EXPECT_EQ(mix({0, 0}, {2, 4}, 3), QPointF(2, 4));

    // Only the sign of the last argument matters: 0.01 already gives the full 0.7 and -0.1 the
    // full -0.7, while 0 stays level.
    EXPECT_DOUBLE_EQ(poseAt(SceneKind::slope, 1, false, 0).aimTilt, 0);
    EXPECT_DOUBLE_EQ(poseAt(SceneKind::slope, 1, false, 0.01).aimTilt, 0.7);
    EXPECT_DOUBLE_EQ(poseAt(SceneKind::slope, 1, false, -0.1).aimTilt, -0.7);
    // The third argument asks for kneeling, and a kneeling pose must not bend the standing knee as
    // well.
    const ArcherPose braced = poseAt(SceneKind::braceStance, 2, true);
    EXPECT_DOUBLE_EQ(braced.knee, 0);
    EXPECT_DOUBLE_EQ(braced.kneel, 1);
    const ArcherPose bandSet = poseAt(SceneKind::bandSet, 0);
    EXPECT_DOUBLE_EQ(bandSet.raise, 1);
    EXPECT_DOUBLE_EQ(bandSet.draw, 0);
    EXPECT_TRUE(bandSet.band && bandSet.bow);
    EXPECT_FALSE(poseAt(SceneKind::armCircle, 0).bow);
    // Breath is a sine of 1.1 times the seconds, so 2 seconds give sin(2.2).
    EXPECT_DOUBLE_EQ(poseAt(SceneKind::stand, 2).breath, std::sin(2.2));
}

TEST(DrillPoses, CrossBodyAlternatesEverySevenSeconds)
{
    const ArcherPose late = poseAt(SceneKind::crossBody, 6.9);
    // The arms are dereferenced next, so a missing value has to end the test here.
    ASSERT_TRUE(late.arms);
    EXPECT_NEAR(late.arms->rightHand.x(), -0.17, 1e-9); // fully across
    const ArcherPose next = poseAt(SceneKind::crossBody, 7);
    ASSERT_TRUE(next.arms);
    // The value -0.17 has two meanings: it is where the left hand hangs, and where the right hand
    // ends when it is fully across.
    EXPECT_NEAR(next.arms->leftHand.x(), -0.17, 1e-9);  // starts from hanging
    EXPECT_NEAR(next.arms->rightHand.x(), 0.17, 1e-9);  // dropped back at once
    EXPECT_NEAR(next.arms->rightHand.y(), 0.48, 1e-9);
}

TEST(DrillSequence, LabelsAndPosesOverTheLoop)
{
    // A phase owns its starting point: 0.7 already belongs to the release, and a hair less is
    // still Aim. A negative position falls back to the first label.
    EXPECT_EQ(ShotSequenceTimeline::labelAt(0.7), QStringLiteral("Expansion & release"));
    EXPECT_EQ(ShotSequenceTimeline::labelAt(0.6999), QStringLiteral("Aim"));
    EXPECT_EQ(ShotSequenceTimeline::labelAt(-1), QStringLiteral("Stance"));
    EXPECT_EQ(ShotSequenceTimeline::labelAt(0.05), QStringLiteral("Stance"));
    EXPECT_FALSE(ShotSequenceTimeline::poseAt(0.99, 9.9).arrow);
    // The second argument is running seconds, ten times the loop position in these calls. It does
    // not wrap with the loop, which is why the breath differs between the two ends.
    const ArcherPose inTarget = ShotSequenceTimeline::poseAt(0.9, 9);
    EXPECT_TRUE(inTarget.arrow);
    EXPECT_DOUBLE_EQ(inTarget.flight, 1);
    // Halfway through the return to the start pose, so raise, draw and release all pass through
    // 0.5 together.
    const ArcherPose half = ShotSequenceTimeline::poseAt(0.975, 9.75);
    EXPECT_NEAR(half.raise, 0.5, 1e-9);
    EXPECT_NEAR(half.draw, 0.5, 1e-9);
    EXPECT_NEAR(half.release, 0.5, 1e-9);
    // At t = 1 the visible pose is the start pose again; only the breath differs.
    const ArcherPose end = ShotSequenceTimeline::poseAt(1, 10);
    const ArcherPose start = ShotSequenceTimeline::poseAt(0, 0);
    EXPECT_EQ(end.raise, start.raise);
    EXPECT_EQ(end.draw, start.draw);
    EXPECT_EQ(end.release, start.release);
    EXPECT_EQ(end.shake, start.shake);
    EXPECT_EQ(end.arrow, start.arrow);
    EXPECT_NE(end.breath, start.breath);
}

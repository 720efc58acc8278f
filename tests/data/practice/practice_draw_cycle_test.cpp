/*
 * Follows a recorded draw from single frames to a stored entry. Frames are split into four phases,
 * each phase is condensed to an average and its weakest metric, and the bow wrist's movement over
 * all frames becomes a grip score. The first tests feed hand-made frames and poses to these
 * functions. The last one stores their results through DrawCycleRepository and edits them there.
 */
#include "data/analysis/draw_cycle_repository.h"
#include "data/analysis/draw_phases.h"

#include "data/store_test_db.h"

namespace {

FormResult frame(double score, bool withMetrics = true)
{
    FormResult result;
    if (withMetrics) {
        // Stance is always 10 below the bow arm, so it is the weakest metric and the frame
        // averages score - 5. Without metrics the score argument has no effect.
        result.metrics = {FormMetric{QStringLiteral("Bow arm"), score, QStringLiteral("m"), QStringLiteral("n")},
                          FormMetric{QStringLiteral("Stance"), score - 10, QStringLiteral("m"), QStringLiteral("n")}};
    }
    return result;
}

std::map<Joint, Keypoint> pose(double wx, double wy, double score = 0.9)
{
    // The shoulder stays 100 units from the wrist in each frame, so the arm length is 100 and a
    // wrist movement in units reads directly as a percentage. Only left-side joints are present.
    return {{Joint::leftWrist, {wx, wy, score}}, {Joint::leftShoulder, {wx, wy + 100, 0.9}}};
}

} // namespace

TEST(PracticeDrawPhases, RangesFromBoundariesOrQuarters)
{
    using Ranges = std::array<PhaseRange, 4>;
    struct Case
    {
        int frames;
        std::optional<QList<int>> boundaries;
        Ranges ranges;
    };
    // Ranges include their start and exclude their end. A boundary is the last frame of its phase,
    // so 1, 4, 9 give ends of 2, 5 and 10. Boundaries are dropped for equal parts when they leave
    // the last phase empty (11 of 12 frames), do not rise, are negative, or are not three. Part
    // size is rounded up: 10 frames give parts of 3 and a last part of 1, and 5 frames give parts
    // of 2 with nothing left for the fourth.
    const Case cases[] = {
        {12, QList<int>{1, 4, 9}, {{{0, 2}, {2, 5}, {5, 10}, {10, 12}}}},
        {12, QList<int>{2, 5, 11}, {{{0, 3}, {3, 6}, {6, 9}, {9, 12}}}},
        {12, QList<int>{5, 5, 8}, {{{0, 3}, {3, 6}, {6, 9}, {9, 12}}}},
        {12, QList<int>{-1, 4, 9}, {{{0, 3}, {3, 6}, {6, 9}, {9, 12}}}},
        {12, QList<int>{4, 9}, {{{0, 3}, {3, 6}, {6, 9}, {9, 12}}}},
        {10, std::nullopt, {{{0, 3}, {3, 6}, {6, 9}, {9, 10}}}},
        {5, std::nullopt, {{{0, 2}, {2, 4}, {4, 5}, {5, 5}}}},
        {0, std::nullopt, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(drawPhaseRanges(c.frames, c.boundaries), c.ranges) << c.frames;
    EXPECT_EQ(phaseNameForFrame(9, 10), QStringLiteral("Release"));
    // An index just past the end falls in no range and is still given the last phase.
    EXPECT_EQ(phaseNameForFrame(10, 10), QStringLiteral("Release"));
    EXPECT_EQ(phaseNameForFrame(0, 10), QStringLiteral("Draw start"));
    // Frame 4 is itself a boundary and belongs to the phase that it closes.
    EXPECT_EQ(phaseNameForFrame(4, 12, QList<int>{1, 4, 9}), QStringLiteral("Mid-draw"));
}

TEST(PracticeDrawPhases, PhasesBlendTheirFramesAndNameTheWeakestMetric)
{
    const QList<DrawPhaseResult> phases = computeDrawPhases({frame(80), frame(90), frame(70), frame(60), frame(50)});
    // Five frames split as 2, 2, 1 and 0. The empty release phase is left out instead of appearing
    // with a made-up score.
    ASSERT_EQ(phases.size(), 3);
    EXPECT_EQ(phases.at(0).phase, QStringLiteral("Draw start"));
    EXPECT_EQ(phases.at(2).phase, QStringLiteral("Anchor"));
    EXPECT_DOUBLE_EQ(phases.at(0).avgScore, 80); // (75 + 85) / 2
    EXPECT_EQ(phases.at(0).weakestMetric, QStringLiteral("Stance"));
    EXPECT_DOUBLE_EQ(phases.at(0).weakestScore, 80); // upper median of 70 and 80
    EXPECT_FALSE(phases.at(0).imagePath);

    // Frames without metrics: no weakest metric, and no crash.
    const QList<DrawPhaseResult> bare = computeDrawPhases({frame(0, false), frame(0, false)});
    ASSERT_EQ(bare.size(), 2);
    EXPECT_EQ(bare.at(0).weakestMetric, QString());
    // With no metric to name, the weakest score falls back to the phase average.
    EXPECT_DOUBLE_EQ(bare.at(0).weakestScore, bare.at(0).avgScore);

    DrawCycleEntry entry;
    // Each phase is named by its index at the time it is appended. Phases 1 and 2 tie at 62, and
    // the earlier one must win.
    for (double score : {70.0, 62.0, 62.0, 80.0})
        entry.phases.append(DrawPhaseResult{QString::number(entry.phases.size()), score, {}, 0, {}, {}});
    EXPECT_EQ(entry.weakestPhase()->phase, QStringLiteral("1"));
    EXPECT_FALSE(DrawCycleEntry().weakestPhase());
}

TEST(PracticeDrawPhases, GripStability)
{
    // Two frames are too few for a judgement; three steady ones are accepted below.
    EXPECT_FALSE(computeGripStability({pose(0, 0), pose(1, 0)}, true));
    // A wrist scored 0.29 is skipped, leaving two usable frames.
    EXPECT_FALSE(computeGripStability({pose(0, 0), pose(1, 0), pose(2, 0, 0.29)}, true));
    EXPECT_FALSE(computeGripStability({pose(0, 0), pose(1, 0), pose(2, 0)}, false)) << "right arm joints missing";

    const auto steady = computeGripStability({pose(5, 5), pose(5, 5), pose(5, 5)}, true);
    ASSERT_TRUE(steady);
    EXPECT_EQ(steady->name, QStringLiteral("Grip stability"));
    EXPECT_DOUBLE_EQ(steady->score, 100);
    EXPECT_TRUE(steady->note.startsWith(QStringLiteral("Bow hand stayed steady")));

    // The mean position is 0 and each frame lies 16 away, which is 16.0% of the arm length of 100.
    // Standing still scores 100 and this scores 68, in line with two points lost per percent. The
    // wording still calls the hand steady at this value.
    const auto edge = computeGripStability({pose(-16, 0), pose(16, 0), pose(-16, 0), pose(16, 0)}, true);
    ASSERT_TRUE(edge);
    EXPECT_DOUBLE_EQ(edge->score, 68);
    EXPECT_EQ(edge->measured, QStringLiteral("Bow wrist moved an average of 16.0% of the bow-arm length across the "
                                             "draw and hold"));
    EXPECT_TRUE(edge->note.startsWith(QStringLiteral("Bow hand stayed steady")));

    // The mean is -10, so the distances are 20, 40 and 20, about 26.7% on average, which is enough
    // to change the advice.
    const auto moving = computeGripStability({pose(-30, 0), pose(30, 0), pose(-30, 0)}, true);
    EXPECT_TRUE(moving->note.startsWith(QStringLiteral("Your bow hand is moving")));
}

class PracticeDrawStore : public StoreTestDb
{
};

TEST_F(PracticeDrawStore, StoredEntriesReadBackWhole)
{
    const qint64 archer = addArcher();
    DrawCycleRepository draws(*db, clock);
    draws.load();
    DrawCycleEntry entry;
    entry.archerId = archer;
    entry.recordedAt = clock.now();
    entry.overall = 71.5;
    // Four frames give one frame per phase, so all four phases are present and index 1 exists for
    // the image path set next.
    entry.phases = computeDrawPhases({frame(80), frame(70), frame(60), frame(90)});
    entry.phases[1].imagePath = QStringLiteral("/tmp/mid.jpg");
    entry.gripMetric = computeGripStability({pose(5, 5), pose(5, 5), pose(5, 5)}, true);
    const DrawCycleEntry stored = draws.add(entry);
    ASSERT_TRUE(stored.id && stored.uuid);
    EXPECT_EQ(stored.phases, entry.phases);
    EXPECT_EQ(stored.gripMetric, entry.gripMetric);
    // The two updates touch different parts of the entry. The checks after both show that saving
    // the note does not bring back the phases removed here.
    draws.updatePhases(*stored.id, entry.phases.mid(0, 2), 50);
    draws.updateCoachingNote(*stored.id, QStringLiteral("Relax the hand."));
    EXPECT_EQ(draws.forArcher(archer).first().phases.size(), 2);
    EXPECT_EQ(draws.forArcher(archer).first().coachingNote, QStringLiteral("Relax the hand."));
    draws.remove(*stored.id);
    EXPECT_TRUE(draws.all().isEmpty());
}

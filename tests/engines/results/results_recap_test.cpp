/*
 * Pins the wording of the prose recap and of the short summary texts made from a round. Rounds
 * come from fixtures, go through the recap writer or the summary helpers, and are compared with
 * exact strings, so a changed word, rounding or paragraph order fails here. Where the whole
 * paragraph list is compared, a note that does not apply must also be absent. Earlier rounds
 * passed beside the round feed the personal best and average sentences.
 */
#include "features/scoring/results/round_summary.h"
#include "features/scoring/results/shoot_recap.h"
#include "engines/results/results_fixtures.h"

#include <gtest/gtest.h>

using namespace results_fixtures;

namespace {

// A blank line parts the paragraphs, so each list entry is one paragraph. The second argument is
// the history searched for earlier scores.
QStringList paragraphs(const ShootRound &round, const QList<ShootRound> &all = {})
{
    return ShootRecap::write(round, all).split(QStringLiteral("\n\n"));
}

TEST(ResultsRecap, LongestRunTakesTheFirstOfEqualRuns)
{
    // The result is the run's length and its start index. No match gives (0, 0), the same start as
    // a run at the front, so only the length tells them apart. A later run wins only when it is
    // longer.
    const auto positive = [](int v) { return v > 0; };
    EXPECT_EQ(ShootRecap::longestRun({}, positive), std::make_pair(0, 0));
    EXPECT_EQ(ShootRecap::longestRun({0, 0}, positive), std::make_pair(0, 0));
    EXPECT_EQ(ShootRecap::longestRun({1, 1, 0, 1, 1}, positive), std::make_pair(2, 0));
    EXPECT_EQ(ShootRecap::longestRun({0, 1, 0, 1, 1, 1}, positive), std::make_pair(3, 3));
}

TEST(ResultsRecap, ThreeDRoundWithEveryParagraph)
{
    // Ann makes 60 on the first five targets and 28 on the last five, 88 against Bob's 100. She
    // wins targets 1 to 4, he wins 6 to 9, and 5 and 10 are level.
    ShootRound round = round3d(1, {archer3dList("Ann", {14, 12, 12, 12, 10, 5, 5, 0, 8, 10}, 7),
                                   archer3dList("Bob", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10})});
    // No wind direction is set, and the sentence then reads N.
    WeatherSnapshot w;
    w.windMph = 12;
    w.gustMph = 20;
    w.tempF = 40;
    w.precipIn = 0.1;
    round.weather = w;
    // Ann carries the same 7 in every round, while Bob has no such number and gets no personal
    // best sentence. Round 3 with 85 is the previous best: round 4 (140, built with false) and
    // round 5 (126 over nine targets) are higher but must not count.
    const QList<ShootRound> all{round,
                                round3d(2, {archer3dList("Ann", {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, 7)}),
                                round3d(3, {archer3dList("Ann", {10, 10, 10, 10, 10, 10, 10, 10, 5, 0}, 7)}),
                                round3d(4, {archer3dList("Ann", {14, 14, 14, 14, 14, 14, 14, 14, 14, 14}, 7)}, 10,
                                        "asa", false),
                                round3d(5, {archer3dList("Ann", {14, 14, 14, 14, 14, 14, 14, 14, 14}, 7)}, 9)};
    // Ann's spread divides by all ten scores: the squared deviations from 8.8 add up to 167.6, and
    // the root of 16.76 is 4.1. Her 22 dropped points are 5 + 5 + 10 + 2; scores above 10 do not
    // offset them.
    EXPECT_EQ(paragraphs(round, all),
              QStringList({"Bob took it with 100, 12 ahead of Ann over 10 targets.",
                           "Ann hit the most 14s with 1; Ann had the most 12s at 3.",
                           "Ann scored 12 or more on 4 targets in a row (targets 1\u20134), cooled off with 3 in a row "
                           "scoring 5 or less (targets 6\u20138), 1 miss, faded on the back half (60 \u2192 28).",
                           "Bob won 4 targets, Ann 4, 2 tied; the biggest swing was target 8 (10\u20130).",
                           "Bob: 100% of targets scored 10 or more; very steady (\u00b10.0 a target).",
                           "Ann: 60% of targets scored 10 or more; swingy (\u00b14.1 a target); 22 points dropped "
                           "below a 10 across the round.",
                           "Ann's 88 is a personal best for a 10-target ASA round (previous best 85).",
                           "Conditions were a factor: 12 mph N wind gusting to 20, 40\u00b0F cold, rain."}));
}

TEST(ResultsRecap, ThreeDCases)
{
    struct Case
    {
        ShootRound round;
        QStringList expected;
    };
    // The winner's sentence names the runner-up and counts the others. The zone paragraph is
    // missing when nobody hit either of the top two zones, as with C, D and E; under IBO those
    // zones are 11 and 10, so P's 10s keep it. R's three low targets in a row are reported as a
    // run, while T's two unscored ones appear only as misses.
    const QList<Case> cases{
        {round3d(1, {}), {"Nobody scored this round."}},
        // No targets: the average is 0.0, not a division by zero.
        {round3d(1, {archer3d("Zoe", {})}, 0), {"Zoe shot 0 over 0 targets, averaging 0.0 a target."}},
        {round3d(1, {archer3dList("C", {10, 10, 10, 10, 10}), archer3dList("D", {8, 8, 8, 8, 8}),
                     archer3dList("E", {5, 5, 5, 5, 5})}, 5),
         {"C took it with 50, 10 ahead of D and 1 other over 5 targets.",
          "E cooled off with 5 in a row scoring 5 or less (targets 1\u20135)."}},
        {round3d(1, {archer3dList("P", {10, 10, 8}), archer3dList("Q", {8, 8, 8}), archer3dList("R", {5, 5, 5}),
                     archer3dList("S", {0, 0, 0})}, 3, "ibo"),
         {"P took it with 28, 4 ahead of Q and 2 others over 3 targets.", "Nobody found a 11. P led the 10s with 2.",
          "R cooled off with 3 in a row scoring 5 or less (targets 1\u20133).",
          "S cooled off with 3 in a row scoring 5 or less (targets 1\u20133), 3 misses."}},
        // Unscored targets count as misses in the form notes, not in the top-zone counts.
        {round3d(1, {archer3d("T", {{0, 14}, {1, 14}}), archer3d("U", {{0, 14}, {1, 14}})}, 4),
         {"T and U tied at 28 over 4 targets.", "T and U hit the most 14s with 2 each.", "T 2 misses.", "U 2 misses.",
          "T won 0 targets, U 0, 4 tied."}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paragraphs(c.round), c.expected) << c.round.archers.size();
}

TEST(ResultsRecap, EndScoredCases)
{
    // 29 + 30 + 26 = 85 over nine arrows is 9.44 each, the 11 being an X worth 10.
    const QList<QList<int>> ann{{11, 10, 9}, {10, 10, 10}, {9, 9, 8}};
    ShootRound unknown = roundEnds(1, "future_format", {archerEnds("Ann", ann)});
    struct Case
    {
        ShootRound round;
        QList<ShootRound> all;
        QStringList expected;
    };
    const ShootRound vegas = roundEnds(1, "vegas", {archerEnds("Ann", ann, 7)});
    ShootRound equalBest = vegas;
    // The history decides the closing sentence. Against 80 and 70 the 85 is a personal best, even
    // though the list also holds the round itself. Against 85 and 70 it only equals the best, so
    // it is set against the average, 77.5 shown as 78. Xs settle an equal total when they differ,
    // and the archer who wins on them is named first.
    const QList<Case> cases{
        {roundEnds(1, "vegas", {}), {}, {"Nobody shot this round."}},
        {vegas,
         {vegas, roundEnds(2, "vegas", {archerEnds("Ann", {{10, 10, 10}, {10, 10, 10}, {10, 10, 0}}, 7)}),
          roundEnds(3, "vegas", {archerEnds("Ann", {{10, 10, 10}, {10, 10, 10}, {10, 0, 0}}, 7)})},
         {"Ann shot 85 of 300 with 1 X -- 9.44 per arrow.",
          "Ann: best end 30, low end 26; 1 arrow dropped 8 or less.",
          "Ann's 85 is a personal best for Vegas 3-spot (previous 80)."}},
        {vegas,
         {roundEnds(2, "vegas", {archerEnds("Ann", {{10, 10, 10}, {10, 10, 10}, {10, 10, 5}}, 7)}),
          roundEnds(3, "vegas", {archerEnds("Ann", {{10, 10, 10}, {10, 10, 10}, {10, 0, 0}}, 7)})},
         {"Ann shot 85 of 300 with 1 X -- 9.44 per arrow.",
          "Ann: best end 30, low end 26; 1 arrow dropped 8 or less.",
          "Ann shot above their Vegas 3-spot average of 78."}},
        // A format id no built-in format has: no possible score, no ring-based note.
        {unknown, {}, {"Ann shot 85 with 1 X -- 9.44 per arrow.", "Ann: best end 30, low end 26."}},
        {roundEnds(1, "vegas", {archerEnds("A", {{11, 10, 9}}), archerEnds("B", {{11, 10, 9}})}), {},
         {"A and B tied at 29 with 1 X each."}},
        {roundEnds(1, "vegas", {archerEnds("A", {{11, 10, 9}}), archerEnds("B", {{11, 11, 9}})}), {},
         {"B and A tied at 29; B takes it on Xs (2 to 1)."}},
        {roundEnds(1, "vegas", {archerEnds("A", {{11, 10, 9}}), archerEnds("B", {{9, 9, 8}})}), {},
         {"A won with 29 (1X), 3 ahead of B."}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paragraphs(c.round, c.all), c.expected);
}

// The halves of an odd number of ends differ in length: they compare by their average
// end, so the longer second half does not look stronger for its extra end.
TEST(SteadyRecap, HalvesCompareByTheirAverageEnd)
{
    struct Case
    {
        QList<int> endTotals; // each an end of three arrows
        QString note;         // the halves note, or empty for none
    };
    // The first half is the end count halved and rounded down, so {29, 17, 27} sets 29 against an
    // average of 22. A gap of 3 points an end earns the note and 2.5 does not: compare {27, 27,
    // 30, 30} with {27, 27, 29, 30}. Five ends of 27 would look stronger by sums, 81 to 54.
    const QList<Case> cases{
        {{27, 27, 27}, {}},
        {{29, 27, 27}, {}},
        {{29, 17, 27}, QStringLiteral("faded in the second half")},
        {{20, 27, 27}, QStringLiteral("stronger second half")},
        {{27, 27, 27, 27, 27}, {}},
        {{27, 27, 29, 29, 30}, {}},
        {{24, 24, 27, 27, 28}, QStringLiteral("stronger second half")},
        // Even halves compare as before: a difference of 2 × 3 arrows is enough.
        {{27, 27, 30, 30}, QStringLiteral("stronger second half")},
        {{27, 27, 29, 30}, {}},
    };
    // The remainder goes out one point an arrow, so 29 becomes 10, 10, 9. Totals up to 30 keep
    // each arrow at 10 or less, so none turns into an 11 and counts as an X.
    const auto end = [](int total) {
        // Three arrows adding up to `total`.
        QList<int> arrows{total / 3, total / 3, total / 3};
        for (int i = 0; i < total % 3; ++i)
            ++arrows[i];
        return arrows;
    };
    for (const Case &c : cases) {
        QList<QList<int>> ends;
        for (int total : c.endTotals)
            ends.append(end(total));
        const QStringList text = paragraphs(roundEnds(1, "vegas", {archerEnds("Ann", ends)}));
        SCOPED_TRACE(text.join(QStringLiteral(" | ")).toStdString());
        // The form note follows the opening result. value() gives an empty string if that
        // paragraph is missing, and then neither phrase is found.
        const QString form = text.value(1);
        const bool stronger = form.contains(QStringLiteral("stronger second half"));
        const bool faded = form.contains(QStringLiteral("faded in the second half"));
        EXPECT_EQ(stronger, c.note == QStringLiteral("stronger second half"));
        EXPECT_EQ(faded, c.note == QStringLiteral("faded in the second half"));
    }
}

// Archers who share the lead of a count, or the total, are all named.
TEST(SteadyRecap, ThreeDTiesNameEveryArcherInTheLead)
{
    struct Case
    {
        QList<RoundArcher> archers;
        int targets;
        QStringList expectedStart; // the first paragraphs
    };
    // B and C tie at 34 in the first case and the one listed first is named; in the second, C is
    // runner-up with 30 although listed last. Each zone has its own leaders, whatever the totals.
    const QList<Case> cases{
        {{archer3dList("A", {14, 12, 12}), archer3dList("B", {14, 12, 8}), archer3dList("C", {10, 12, 12})}, 3,
         {"A took it with 38, 4 ahead of B and 1 other over 3 targets.",
          "A and B hit the most 14s with 1 each; A and C had the most 12s at 2 each."}},
        {{archer3dList("A", {12, 12, 8}), archer3dList("B", {12, 12, 5}), archer3dList("C", {12, 10, 8})}, 3,
         {"A took it with 32, 2 ahead of C and 1 other over 3 targets.",
          "Nobody found a 14. A and B led the 12s with 2 each."}},
        {{archer3dList("A", {12, 12, 6}), archer3dList("B", {12, 12, 6}), archer3dList("C", {12, 12, 6}),
          archer3dList("D", {8, 8, 8})},
         3,
         {"A, B and C tied at 30 over 3 targets.", "Nobody found a 14. A, B and C led the 12s with 2 each."}},
        // One leader of each count: named once, as before.
        {{archer3dList("A", {14, 12, 12}), archer3dList("B", {10, 12, 8})}, 3,
         {"A took it with 38, 8 ahead of B over 3 targets.", "A hit the most 14s with 1; A had the most 12s at 2."}},
    };
    for (const Case &c : cases) {
        const QStringList text = paragraphs(round3d(1, c.archers, c.targets));
        SCOPED_TRACE(text.join(QStringLiteral(" | ")).toStdString());
        // Only the opening paragraphs are compared; the form notes after them are free to differ.
        EXPECT_EQ(text.mid(0, c.expectedStart.size()), c.expectedStart);
    }
}

TEST(ResultsRecap, SummaryLines)
{
    // The 40 points are divided by all 6 targets, giving 6.7. Unlike in the recap's form notes,
    // the two unscored targets are not misses here: only the recorded 0 is.
    const ShootRound r3d = round3d(1, {archer3d("Ann Lee", {{0, 14}, {1, 12}, {2, 0}, {3, 14}})}, 6);
    EXPECT_EQ(RoundSummary::line3d(r3d.archers[0], r3d, ScoringSystem::byId(u"asa")),
              QStringLiteral("6.7 avg \u00b7 2 \u00d7 14 \u00b7 1 \u00d7 12 \u00b7 1 miss"));
    // A round without targets averages 0.0 instead of dividing by zero, and the scoring system
    // decides which two zones are counted.
    EXPECT_EQ(RoundSummary::line3d(r3d.archers[0], round3d(1, {}, 0), ScoringSystem::byId(u"ibo")),
              QStringLiteral("0.0 avg \u00b7 0 \u00d7 11 \u00b7 0 \u00d7 10 \u00b7 1 miss"));
    // Ann's empty second end is skipped: 53 points over six arrows is 8.83, and the low end is 24,
    // not 0. Her table cell for that end shows a dash.
    const ShootRound ends = roundEnds(1, "vegas", {archerEnds("Ann", {{11, 10, 9}, {}, {8, 8, 8}}),
                                                   archerEnds("Bob", {{0, 0, 0}})});
    EXPECT_EQ(RoundSummary::endsLine(ends.archers[0], ends),
              QStringLiteral("1X \u00b7 8.83 per arrow \u00b7 best end 29 \u00b7 low end 24"));
    // An end of misses is the low end, never the possible score.
    EXPECT_EQ(RoundSummary::endsLine(ends.archers[1], ends),
              QStringLiteral("0X \u00b7 0.00 per arrow \u00b7 best end 0 \u00b7 low end 0"));
    EXPECT_EQ(RoundSummary::endCell(ends.archers[0], 0), QStringLiteral("29 (1X)"));
    EXPECT_EQ(RoundSummary::endCell(ends.archers[0], 1), QStringLiteral("\u2013"));
    EXPECT_EQ(RoundSummary::columnHead(QStringLiteral("Ann Lee")), QStringLiteral("Ann"));
    EXPECT_EQ(RoundSummary::columnHead(QString()), QString());
}

TEST(ResultsRecap, WeatherCardAndFileNames)
{
    WeatherSnapshot w;
    w.code = 61;
    w.tempF = 54.5;
    w.feelsLikeF = 50.4;
    w.windMph = 10;
    w.gustMph = 15;
    w.windDirDeg = 90;
    w.humidity = 80;
    w.cloudPct = 99.5;
    // Halves round up: 54.5 shows as 55 and, in the subtitle, 99.5 as 100. The gust of 15 over a
    // 10 mph wind is not mentioned.
    EXPECT_EQ(RoundSummary::weatherTitle(w), QStringLiteral("Rain \u00b7 55\u00b0F (feels 50\u00b0)"));
    EXPECT_EQ(RoundSummary::weatherSubtitle(w), QStringLiteral("Wind 10 mph E \u00b7 80% humidity \u00b7 100% cloud"));
    // At 15.1 the gust is more than 5 mph above the wind and appears, though it prints as 15. A
    // recorded 0.004 of rain is shown even as 0.00, while the unset amount above was left out.
    w.gustMph = 15.1;
    w.precipIn = 0.004;
    EXPECT_EQ(RoundSummary::weatherSubtitle(w),
              QStringLiteral("Wind 10 mph E, gusts 15 \u00b7 80% humidity \u00b7 100% cloud \u00b7 0.00 in precip"));
    // A code with no icon of its own, such as 1234, falls back to the cloud.
    const QList<std::pair<int, WeatherIcon>> icons{{0, WeatherIcon::sun}, {2, WeatherIcon::partlyCloudy},
                                                   {3, WeatherIcon::cloud}, {48, WeatherIcon::fog},
                                                   {81, WeatherIcon::umbrella}, {86, WeatherIcon::snowflake},
                                                   {99, WeatherIcon::thunderstorm}, {1234, WeatherIcon::cloud}};
    for (const auto &[code, icon] : icons)
        EXPECT_EQ(RoundSummary::weatherIcon(code), icon) << code;

    // A run of other characters becomes one underscore and none stays at either end, so "..a/b:c?"
    // loses its dots and separators. A name with nothing left becomes "round".
    EXPECT_EQ(RoundSummary::exportBaseName(QStringLiteral("Club shoot #3")), QStringLiteral("Club_shoot_3"));
    EXPECT_EQ(RoundSummary::pdfFileName(QStringLiteral("Club shoot #3")), QStringLiteral("Club_shoot_3-scorecard.pdf"));
    EXPECT_EQ(RoundSummary::pdfFileName(QStringLiteral("..a/b:c?")), QStringLiteral("a_b_c-scorecard.pdf"));
    // One style for every file of a round.
    EXPECT_EQ(RoundSummary::exportBaseName(QStringLiteral("WA 18 m (40 cm)")), QStringLiteral("WA_18_m_40_cm"));
    EXPECT_EQ(RoundSummary::pdfFileName(QStringLiteral("WA 18 m (40 cm)")), QStringLiteral("WA_18_m_40_cm-scorecard.pdf"));
    EXPECT_EQ(RoundSummary::exportBaseName(QStringLiteral("***")), QStringLiteral("round"));
}

TEST(ResultsRecap, ShareTextRanksWithoutXTiebreak)
{
    // Both archers total 29. B's two Xs would win in the recap, but the shared list ranks by total
    // alone and leaves A, listed first, in front.
    ShootRound round = roundEnds(1, "vegas", {archerEnds("A", {{10, 10, 9}}), archerEnds("B", {{11, 11, 9}})});
    round.name = QStringLiteral("Club night");
    round.location = QStringLiteral("Hall");
    const QString text = RoundSummary::shareText(round, std::nullopt, {});
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Asserted because the lines below are read by index.
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Club night \u00b7 ")));
    EXPECT_EQ(lines[1], QStringLiteral("Vegas 3-spot \u00b7 300 possible"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("1. A \u2014 29"));
    EXPECT_EQ(lines[4], QStringLiteral("2. B \u2014 29"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nScored with Quivora")));
    // The location is set on the round but must stay out of the shared text.
    EXPECT_FALSE(text.contains(QStringLiteral("Hall")));
    EXPECT_EQ(RoundSummary::shareSubject(round), QStringLiteral("Club night recap"));
}

} // namespace

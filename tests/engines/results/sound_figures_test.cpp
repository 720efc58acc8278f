// Figures of the results, Home and the coach's summary that describe what was shot:
// the 3D recap's halves, the results row's low end and a round's length.
#include "features/coaching/coach_summary.h"
#include "features/home/dashboard_rules.h"
#include "features/scoring/results/round_summary.h"
#include "features/scoring/results/shoot_recap.h"
#include "engines/results/results_fixtures.h"

#include <gtest/gtest.h>

using namespace results_fixtures;

namespace {

// The halves note of the archer's form paragraph, or empty when it has none.
QString halvesNote(const ShootRound &round, const QString &name)
{
    for (const QString &paragraph : ShootRecap::write(round, {}).split(QStringLiteral("\n\n"))) {
        if (!paragraph.startsWith(name + QLatin1Char(' ')))
            continue;
        for (const QString &note : paragraph.mid(name.size() + 1).chopped(1).split(QStringLiteral(", ")))
            if (note.startsWith(QStringLiteral("finished stronger")) || note.startsWith(QStringLiteral("faded")))
                return note;
    }
    return {};
}

QList<int> repeated(std::initializer_list<std::pair<int, int>> runs)
{
    QList<int> points;
    for (const auto &[count, value] : runs)
        points.append(QList<int>(count, value));
    return points;
}

// The halves of an odd number of targets differ in length: they compare by their
// average target, and the note's figures are written at the first half's length.
TEST(SoundRecapHalves, ThreeDHalvesCompareByTheirAverageTarget)
{
    struct Case
    {
        const char *what;
        QList<int> points; // per target, in order
        QString note;
    };
    const QList<Case> cases{
        {"11 targets of 10: level", repeated({{11, 10}}), {}},
        {"13 targets of 8: level", repeated({{13, 8}}), {}},
        {"11 targets, the longer second half 1 a target lower", repeated({{5, 10}, {6, 9}}),
         QStringLiteral("faded on the back half (50 \u2192 45)")},
        {"11 targets, the second half 2 a target higher", repeated({{5, 8}, {6, 10}}),
         QStringLiteral("finished stronger than they started (40 \u2192 50)")},
        {"11 targets, 0.8 a target higher: under the bar", repeated({{5, 10}, {1, 10}, {5, 11}}), {}},
        // Even halves compare by their sums, as before.
        {"10 targets, 1 a target higher", repeated({{5, 8}, {5, 9}}),
         QStringLiteral("finished stronger than they started (40 \u2192 45)")},
        {"10 targets, 4 points apart", repeated({{5, 8}, {4, 9}, {1, 8}}), {}},
        {"12 targets, 1 a target lower", repeated({{6, 10}, {6, 9}}),
         QStringLiteral("faded on the back half (60 \u2192 54)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ShootRound round = round3d(1, {archer3dList(QStringLiteral("Ann"), c.points)}, int(c.points.size()));
        EXPECT_EQ(halvesNote(round, QStringLiteral("Ann")), c.note);
    }
}

// The results row's low end: every end shot counts, whatever it scored; an end not
// shot does not.
TEST(SoundLowEnd, EveryEndShotCountsAndNoEndNotShot)
{
    struct Case
    {
        const char *what;
        QList<QList<int>> ends; // arrow values per end; an empty end is not shot
        QString best;
        QString low;
    };
    const QList<Case> cases{
        {"an end of misses", {{9, 9, 9}, {0, 0, 0}, {8, 8, 8}}, "27", "0"},
        {"only an end of misses", {{0, 0, 0}}, "0", "0"},
        {"an end not shot between", {{9, 9, 9}, {}, {8, 8, 8}}, "27", "24"},
        {"a partly shot last end", {{9, 9, 9}, {8, 8, 8}, {5}}, "27", "5"},
        {"a miss in a partly shot end", {{9, 9, 9}, {0}}, "27", "0"},
        {"no end shot", {}, "0", "\u2013"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ShootRound round = roundEnds(1, QStringLiteral("vegas"), {archerEnds(QStringLiteral("Ann"), c.ends)});
        const QStringList parts = RoundSummary::endsLine(round.archers[0], round).split(QStringLiteral(" \u00b7 "));
        ASSERT_EQ(parts.size(), 4);
        EXPECT_EQ(parts[2], QStringLiteral("best end ") + c.best);
        EXPECT_EQ(parts[3], QStringLiteral("low end ") + c.low);
    }
}

// Home's recent scores and the coach's summary describe a round by what the archer
// whose score they show shot: a ring round ended early by the ends shot, a 3D round
// by its targets, an unscored target counting 0.
TEST(SoundEndsShot, HomeAndTheCoachSayTheEndsShot)
{
    const QList<int> end{9, 9, 9};
    const qint64 me = 7;
    struct Case
    {
        const char *what;
        ShootRound round;
        QString length;
        int total;
    };
    const QList<QList<int>> three(3, end);
    const QList<QList<int>> twenty(20, end);
    QList<QList<int>> partly = three;
    partly.append(QList<int>{10});
    const QList<QList<int>> skipped{end, end, {}, {}, end};
    const ShootRound threeD = round3d(1, {archer3dList(QStringLiteral("Ann"), repeated({{3, 10}, {17, 0}}), me)}, 20);
    const QList<Case> cases{
        {"every end", roundEnds(1, QStringLiteral("wa18"), {archerEnds(QStringLiteral("Ann"), twenty, me)}),
         QStringLiteral("20 ends"), 540},
        {"ended after 3 ends", roundEnds(1, QStringLiteral("wa18"), {archerEnds(QStringLiteral("Ann"), three, me)}),
         QStringLiteral("3 ends"), 81},
        {"ended in the 4th end", roundEnds(1, QStringLiteral("wa18"), {archerEnds(QStringLiteral("Ann"), partly, me)}),
         QStringLiteral("4 ends"), 91},
        {"ends 3 and 4 skipped",
         roundEnds(1, QStringLiteral("wa18"), {archerEnds(QStringLiteral("Ann"), skipped, me)}),
         QStringLiteral("3 ends"), 81},
        {"one end: the word stays plural, as in the texts", roundEnds(1, QStringLiteral("wa18"), {archerEnds(QStringLiteral("Ann"), {end}, me)}),
         QStringLiteral("1 ends"), 27},
        {"no end shot", roundEnds(1, QStringLiteral("wa18"), {archerEnds(QStringLiteral("Ann"), {}, me)}),
         QStringLiteral("0 ends"), 0},
        {"the archer's own ends, not the partner's before them",
         roundEnds(1, QStringLiteral("wa18"),
                   {archerEnds(QStringLiteral("Bo"), twenty), archerEnds(QStringLiteral("Ann"), three, me)}),
         QStringLiteral("3 ends"), 81},
        {"a 3D round ended after 3 targets", threeD, QStringLiteral("20 targets"), 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString kind = c.round.isThreeD() ? QStringLiteral("ASA") : QStringLiteral("WA 18 m (40 cm)");
        EXPECT_EQ(home::roundSubtitle(c.round, me), QStringLiteral("Mar 5 \u00b7 ") + kind + QStringLiteral(" \u00b7 ")
                                                        + c.length);
        EXPECT_EQ(home::roundScore(c.round, me), c.total);

        CoachSummaryData data;
        data.now = QDateTime(QDate(2026, 3, 13), QTime(18, 0));
        ArcherProfile ann;
        ann.id = me;
        ann.name = QStringLiteral("Ann");
        ann.experience = QStringLiteral("beginner");
        data.archer = ann;
        data.rounds = {c.round};
        const QStringList lines = writeCoachSummary(data).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[2], QStringLiteral("- Mar 5: Round 1 (") + kind + QStringLiteral(", ") + c.length
                                + QStringLiteral(") -- total ") + QString::number(c.total) + QLatin1Char('.'));
    }
    // Without an archer of the user's, Home describes the first shooter's round.
    const ShootRound partners = roundEnds(1, QStringLiteral("wa18"),
                                          {archerEnds(QStringLiteral("Bo"), three), archerEnds(QStringLiteral("Cy"), twenty)});
    EXPECT_EQ(home::roundSubtitle(partners, std::nullopt), QStringLiteral("Mar 5 \u00b7 WA 18 m (40 cm) \u00b7 3 ends"));
    EXPECT_EQ(home::roundSubtitle(roundEnds(1, QStringLiteral("wa18"), {}), me),
              QStringLiteral("Mar 5 \u00b7 WA 18 m (40 cm) \u00b7 0 ends"));
}

} // namespace

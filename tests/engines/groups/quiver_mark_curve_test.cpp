/*
 * Checks the curve fitted through sight settings over distance, and the notes drawn from it about
 * marks that sit off the curve or have moved. Entries go through MarkCurveAnalysis::compute, and
 * the tests read back the scatter, the flagged ids and the note texts. The linear solver and the
 * unit conversion are also called directly.
 */
#include "features/tools/sight_marks/mark_curve_analysis.h"

#include <gtest/gtest.h>

namespace {

// Note texts spell out dates, so "Mar 5, 2026" and, with an offset of -3, "Mar 2, 2026" in the
// expected notes depend on this value.
const QDateTime logged(QDate(2026, 3, 5), QTime(10, 0));

// The id is optional because an unsaved entry has none, which changes how the analysis treats it.
SightMarkEntry mark(std::optional<qint64> id, double distance, double value, int dayOffset = 0,
                    DistanceUnit unit = DistanceUnit::yards)
{
    SightMarkEntry e;
    e.id = id;
    e.bowId = 1;
    e.distance = distance;
    e.unit = unit;
    e.markValue = value;
    e.loggedAt = logged.addDays(dayOffset);
    return e;
}

QStringList textsOf(const MarkCurveAnalysis &a)
{
    QStringList out;
    for (const AnalysisNote &n : a.notes())
        out << n.text;
    return out;
}

} // namespace

TEST(QuiverMarkCurve, TooFewMarksGiveTheEmptyAnalysis)
{
    for (const QList<SightMarkEntry> &entries : {QList<SightMarkEntry>{}, QList<SightMarkEntry>{mark(1, 20, 3)}}) {
        const MarkCurveAnalysis a = MarkCurveAnalysis::compute(entries);
        EXPECT_FALSE(a.hasFit());
        EXPECT_TRUE(a.notes().isEmpty());
        EXPECT_EQ(a.rms(), 0.0);
        EXPECT_FALSE(a.residualFor(std::nullopt));
    }
}

TEST(QuiverMarkCurve, WorkedExamples)
{
    struct Case
    {
        const char *name;
        QList<SightMarkEntry> entries;
        double rms;
        QList<qint64> flagged;
        QStringList notes;
    };
    // In "parabola" the fitted quadratic gives 4.22 at 40 yd, so the mark of 4.6 is 0.38 off. In
    // "moved" a straight line gives 4.075 at 30 yd; the residuals are three of -0.075 and one of
    // 0.225, so rms is sqrt(0.0675 / 4) = 0.130, and the move of 0.30 exceeds that scatter.
    const Case cases[] = {
        {"line",
         {mark(1, 20, 3.0), mark(2, 30, 4.0), mark(3, 40, 5.0)},
         0.0,
         {},
         {QStringLiteral("Your marks track a smooth curve -- nothing looks off.")}},
        {"parabola",
         {mark(1, 20, 2.0), mark(2, 30, 3.0), mark(3, 40, 4.6), mark(4, 50, 5.0), mark(5, 60, 6.0), mark(6, 70, 7.0)},
         0.194,
         {3},
         {QStringLiteral("40 yd (Mar 5, 2026) sits 0.38 off the trend from your other marks -- worth reconfirming.")}},
        {"moved",
         {mark(1, 20, 3.0), mark(2, 30, 4.0, -3), mark(3, 30, 4.3), mark(4, 40, 5.0)},
         0.130,
         {},
         {QStringLiteral("Your 30 yd mark moved by +0.30 since it was last logged on Mar 2, 2026 -- bigger than the "
                         "scatter across your other marks.")}},
        {"two",
         {mark(1, 20, 3.0), mark(2, 40, 5.0)},
         0.0,
         {},
         {QStringLiteral("Two marks fit any straight line, so there is nothing to check yet. Log a third distance and "
                         "this will start flagging marks that do not fit.")}},
    };
    for (const Case &c : cases) {
        const MarkCurveAnalysis a = MarkCurveAnalysis::compute(c.entries);
        EXPECT_TRUE(a.hasFit()) << c.name;
        // The expected values are rounded to three decimals, hence the wide tolerance.
        EXPECT_NEAR(a.rms(), c.rms, 0.0015) << c.name;
        EXPECT_EQ(QList<qint64>(a.flagged().begin(), a.flagged().end()), c.flagged) << c.name;
        EXPECT_EQ(textsOf(a), c.notes) << c.name;
    }
}

TEST(QuiverMarkCurve, UnitsAndGroups)
{
    EXPECT_NEAR(MarkCurveAnalysis::yardsOf(mark(1, 20, 0, 0, DistanceUnit::meters)), 21.87, 0.005);
    // 30 yd and 30 m are different distances: no move is reported between them.
    const MarkCurveAnalysis a = MarkCurveAnalysis::compute(
        {mark(1, 30, 4.0, 0), mark(2, 30, 5.0, 1, DistanceUnit::meters), mark(3, 40, 5.0)});
    // Other notes may appear; just a reported move would be wrong, as 30 m is about 32.8 yd.
    for (const AnalysisNote &n : a.notes())
        EXPECT_FALSE(n.text.contains(QStringLiteral("moved by"))) << n.text.toStdString();
}

TEST(QuiverMarkCurve, SolveLinearLeavesSingularColumnsAtZero)
{
    // All marks at one distance: the slope has no pivot, the line sits at the mean.
    const MarkCurveAnalysis a = MarkCurveAnalysis::compute({mark(1, 30, 4.0), mark(2, 30, 4.2, 1)});
    // The slope keeps its place as a zero coefficient, and the constant becomes (4.0 + 4.2) / 2 =
    // 4.1.
    ASSERT_EQ(a.coefficients().size(), 2u);
    EXPECT_NEAR(a.valueAt(30), 4.1, 1e-9);

    // These are the equations 2x + y = 3 and 4x + 3y = 7, solved by x = 1 and y = 1.
    std::vector<std::vector<double>> m = {{2, 1}, {4, 3}};
    std::vector<double> b = {3, 7};
    const std::vector<double> x = MarkCurveAnalysis::solveLinear(m, b);
    EXPECT_NEAR(x[0], 1.0, 1e-12);
    EXPECT_NEAR(x[1], 1.0, 1e-12);
}

TEST(QuiverMarkCurve, MoveOfExactlyTheThresholdIsNotReported)
{
    // Unsaved entries have no residual, so rms stays 0 and the move limit is 0.15;
    // 0.15 - 0.0 is exactly the double 0.15.
    const auto movesOf = [](double newer) {
        const MarkCurveAnalysis a = MarkCurveAnalysis::compute(
            {mark(std::nullopt, 20, 0.0, 0), mark(std::nullopt, 20, newer, 1), mark(std::nullopt, 40, 2.0, 0)});
        // The limit of 0.15 holds just while the scatter is zero, so this is checked before the
        // moves are counted.
        EXPECT_EQ(a.rms(), 0.0);
        return textsOf(a).filter(QStringLiteral("moved by")).size();
    };
    // The limit itself is not yet a move; the difference has to be greater.
    EXPECT_EQ(movesOf(0.15), 0);
    EXPECT_EQ(movesOf(0.16), 1);
}

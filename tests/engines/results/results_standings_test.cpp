/*
 * Checks how finished rounds are gathered into standings tables, one for each kind of round.
 * Fixture archers with chosen totals go into rounds, the table builder merges them by name, and
 * the rows are compared as plain tuples. The cases cover which scores count, how many of the best
 * are kept, how rows and tables are ordered, and the start of the period.
 */
#include "features/scoring/results/standings.h"
#include "engines/results/results_fixtures.h"

#include <gtest/gtest.h>

using namespace results_fixtures;

namespace {

// One complete Vegas score (30 arrows) for `name` worth `total` (total between 0 and 300).
RoundArcher vegasArcher(const QString &name, int total, int arrows = 30)
{
    RoundArcher a;
    a.name = name;
    // Deals out tens until the total is used up: 255 becomes 25 tens, a 5 and four zeros. Thirty
    // arrows fill ten ends of three, and 29 leave the last end one short.
    for (int i = 0; i < arrows; ++i) {
        const int v = std::min(10, std::max(0, total - 10 * i));
        a.ends[i / 3][i % 3] = ArrowShot{v, false, std::nullopt, std::nullopt};
    }
    return a;
}

ShootRound vegas(qint64 id, const QList<RoundArcher> &archers, QDateTime start = QDateTime(QDate(2026, 3, 5), QTime(9, 0)))
{
    ShootRound r = roundEnds(id, QStringLiteral("vegas"), archers);
    r.startedAt = start;
    r.finishedAt = start.addSecs(7200);
    return r;
}

// Turns rows into tuples of name, rounds, total, best and average, so one comparison covers a
// whole table, row order included.
QList<std::tuple<QString, int, int, int, double>> flat(const StandingsTable &t)
{
    QList<std::tuple<QString, int, int, int, double>> out;
    for (const StandingsRow &r : t.rows)
        out.append({r.name, r.rounds, r.total, r.best, r.average});
    return out;
}

TEST(ResultsStandings, NamesMatchIgnoringCaseAndSpacing)
{
    // The three spellings of Sam merge into 780 over 3 rounds, shown as spelled in the first round
    // of the list. A name of spaces alone gets no row, despite its 290.
    const QList<ShootRound> rounds{vegas(3, {vegasArcher("sam", 250), vegasArcher("Ann  Lee", 200)}),
                                   vegas(2, {vegasArcher("Sam", 260), vegasArcher("ann lee", 210)}),
                                   vegas(1, {vegasArcher(" SAM", 270), vegasArcher("   ", 290)})};
    const QList<StandingsTable> tables = buildStandings(rounds, std::nullopt, StandingsOrder::total, std::nullopt);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].title, QStringLiteral("Vegas 3-spot"));
    EXPECT_EQ(flat(tables[0]), (QList<std::tuple<QString, int, int, int, double>>{
                                   {"sam", 3, 780, 270, 260.0}, {"Ann  Lee", 2, 410, 210, 205.0}}));
}

TEST(ResultsStandings, CompletenessBestNAndOrders)
{
    // Bob's 290 lacks an arrow, Cy shot none and round 5 is built with false, so none of these
    // count. Ann's two scores in round 2 count separately, giving five scores and 1250.
    const QList<ShootRound> rounds{
        vegas(1, {vegasArcher("Ann", 250), vegasArcher("Bob", 290, 29), vegasArcher("Cy", 0, 0)}),
        vegas(2, {vegasArcher("Ann", 260), vegasArcher("Ann", 240), vegasArcher("Bob", 255)}),
        vegas(3, {vegasArcher("Ann", 230), vegasArcher("Bob", 255)}),
        vegas(4, {vegasArcher("Ann", 270)}),
        roundEnds(5, QStringLiteral("vegas"), {vegasArcher("Ann", 300)}, false),
    };
    const auto total = buildStandings(rounds, std::nullopt, StandingsOrder::total, std::nullopt);
    ASSERT_EQ(total.size(), 1);
    EXPECT_EQ(flat(total[0]), (QList<std::tuple<QString, int, int, int, double>>{
                                  {"Ann", 5, 1250, 270, 250.0}, {"Bob", 2, 510, 255, 255.0}}));
    // The best three of Ann's scores are 270 + 260 + 250 = 780. Bob has only two and stays listed
    // with both.
    const auto best3 = buildStandings(rounds, 3, StandingsOrder::total, std::nullopt);
    EXPECT_EQ(flat(best3[0]), (QList<std::tuple<QString, int, int, int, double>>{
                                  {"Ann", 3, 780, 270, 260.0}, {"Bob", 2, 510, 255, 255.0}}));
    const auto average = buildStandings(rounds, std::nullopt, StandingsOrder::average, std::nullopt);
    EXPECT_EQ(average[0].rows[0].name, QStringLiteral("Bob"));
    // Equal values fall back to names ignoring case.
    const auto tie = buildStandings({vegas(1, {vegasArcher("bea", 200), vegasArcher("Al", 200)})}, std::nullopt,
                                    StandingsOrder::best, std::nullopt);
    EXPECT_EQ(tie[0].rows[0].name, QStringLiteral("Al"));
}

TEST(ResultsStandings, KindsTitlesAndPeriod)
{
    const QDateTime since(QDate(2026, 1, 1), QTime(0, 0));
    // Starts one second before the period and finishes a day into it, so its two times fall on
    // either side of the limit.
    ShootRound early = vegas(9, {vegasArcher("Old", 100)}, since.addSecs(-1));
    early.finishedAt = since.addDays(1);
    const QList<ShootRound> rounds{
        round3d(1, {archer3dList("Ann", {10, 10})}, 2, "ibo"),
        round3d(2, {archer3dList("Ann", {10, 10}), archer3d("Half", {{0, 10}})}, 2, "asa"),
        vegas(3, {vegasArcher("Ann", 200)}, since),
        round3d(4, {archer3d("Any", {{0, 5}})}, 0, "asa"),
        early,
    };
    const auto tables = buildStandings(rounds, std::nullopt, StandingsOrder::total, since);
    QStringList titles;
    for (const StandingsTable &t : tables)
        titles.append(t.title);
    // The IBO round comes first in the input, yet the ASA table leads.
    EXPECT_EQ(titles, QStringList({"3D \u00b7 ASA", "3D \u00b7 IBO", "Vegas 3-spot"}));
    EXPECT_EQ(tables[0].rows.size(), 2); // Ann, and "Any" from the zero-target round; "Half" left out
    // Without a period the Vegas table, which is last, holds both Ann and Old.
    EXPECT_EQ(buildStandings(rounds, std::nullopt, StandingsOrder::total, std::nullopt).last().rows.size(), 2);
    EXPECT_TRUE(buildStandings({}, std::nullopt, StandingsOrder::total, std::nullopt).isEmpty());
}

} // namespace

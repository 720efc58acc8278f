/*
 * Pins the rules of a two-sided match: how ends close, when a winner is known, how a tie is
 * settled and how the match is stored. MatchPlay works as a value, so a call returns the next
 * state and a refused call returns an equal one, which is why many checks compare a result with
 * its own input. The shoot helper plays whole ends through addArrow, and the tests then read the
 * winner, the status texts and the encoded form.
 */
#include "data/models/match_play.h"

#include <gtest/gtest.h>

namespace {

MatchPlay newMatch(MatchStyle style = MatchStyle::recurveSets)
{
    MatchPlay m;
    m.style = style;
    m.aName = QStringLiteral("Me");
    m.bName = QStringLiteral("Opponent");
    return m;
}

// Shoots whole ends: each pair is (A's three, B's three).
MatchPlay shoot(MatchPlay m, const QList<std::pair<QList<int>, QList<int>>> &ends)
{
    // A shoots first, so an end closes on B's last arrow. The match is reassigned on each step
    // because addArrow leaves the original as it was.
    for (const auto &[a, b] : ends) {
        for (int v : a)
            m = m.addArrow(true, v);
        for (int v : b)
            m = m.addArrow(false, v);
    }
    return m;
}

const QList<int> k30{10, 10, 10};
const QList<int> k27{9, 9, 9};

TEST(ResultsMatchRules, SetsWonSixNilIsDecidedAndRefusesArrows)
{
    // Three sets won at 2 points each give 6, which ends the match before the fifth end.
    const MatchPlay m = shoot(newMatch(), {{k30, k27}, {k30, k27}, {k30, k27}});
    // The winner has three states: true for A, false for B and empty while undecided. A comparison
    // with false therefore means that B won, while EXPECT_FALSE on the result itself means that
    // nobody has yet.
    EXPECT_EQ(m.aWon(), true);
    EXPECT_TRUE(m.endsDone());
    EXPECT_FALSE(m.needsShootOff());
    EXPECT_EQ(m.status(), QStringLiteral("Me wins. Me 6 - 0 Opponent (set points)"));
    EXPECT_EQ(m.addArrow(true, 10), m);
    EXPECT_EQ(m.addArrow(false, 10), m);
}

TEST(ResultsMatchRules, StatusLinesAsTheMatchGoes)
{
    struct Case
    {
        MatchStyle style;
        QList<std::pair<QList<int>, QList<int>>> ends;
        QString status;
        QString score;
    };
    // The rows follow the arithmetic of both styles. Sets give 2 points for a win and 1 each for a
    // tie, so two wins and a tie put the opponent at 5, one short of 6. Cumulative matches add
    // arrows, so 30 + 27 is level at 57. The texts also switch between singular and plural.
    const QList<Case> cases{
        {MatchStyle::recurveSets, {}, "Set 1. First to 6 set points wins.", "Me 0 - 0 Opponent (set points)"},
        {MatchStyle::recurveSets, {{k27, k30}, {k30, k27}, {k27, k30}},
         "Opponent leads 2-4 and needs 2 more set points.", "Me 2 - 4 Opponent (set points)"},
        {MatchStyle::recurveSets, {{k27, k30}, {k27, k30}, {k30, k30}},
         "Opponent leads 1-5 and needs 1 more set point.", "Me 1 - 5 Opponent (set points)"},
        {MatchStyle::recurveSets, {{k30, k30}}, "Level at 1-1. Set 2 next.", "Me 1 - 1 Opponent (set points)"},
        {MatchStyle::compoundCumulative, {}, "End 1 of 5. The higher total after 5 ends wins.",
         "Me 0 - 0 Opponent after 0 ends"},
        {MatchStyle::compoundCumulative, {{k30, k27}}, "Me leads by 3 after 1 of 5 ends.",
         "Me 30 - 27 Opponent after 1 end"},
        {MatchStyle::compoundCumulative, {{k30, k27}, {k27, k30}}, "Level at 57 after 2 of 5 ends.",
         "Me 57 - 57 Opponent after 2 ends"},
    };
    for (const Case &c : cases) {
        const MatchPlay m = shoot(newMatch(c.style), c.ends);
        EXPECT_EQ(m.status(), c.status);
        EXPECT_EQ(m.scoreLine(), c.score);
    }
}

TEST(ResultsMatchRules, SetsLevelAfterFiveEndsGoesToShootOffAndCloser)
{
    // Two sets each and one tie: 2 + 2 + 1 = 5 points on both sides.
    MatchPlay m = shoot(newMatch(), {{k30, k27}, {k27, k30}, {k30, k27}, {k27, k30}, {k30, k30}});
    EXPECT_EQ(m.setPoints(), std::make_pair(5, 5));
    EXPECT_TRUE(m.needsShootOff());
    EXPECT_FALSE(m.aWon());
    EXPECT_EQ(m.status(), QStringLiteral("Level after 5 ends. One arrow each to decide it."));
    EXPECT_EQ(m.withCloser(true), m); // no arrows yet

    m = m.addArrow(true, 9);
    EXPECT_EQ(m.addArrow(true, 8), m); // second shoot-off arrow for the same side
    EXPECT_EQ(m.undo(false), m);       // B has not shot
    m = m.addArrow(false, 9);
    // Equal shoot-off arrows settle nothing by themselves. The status text does not change either,
    // so awaitingCloser is what tells this state from one with arrows still to come.
    EXPECT_TRUE(m.awaitingCloser());
    EXPECT_FALSE(m.aWon());
    EXPECT_EQ(m.status(), QStringLiteral("Level after 5 ends. One arrow each to decide it."));

    const MatchPlay bCloser = m.withCloser(false);
    EXPECT_EQ(bCloser.aWon(), false);
    EXPECT_EQ(bCloser.scoreLine(), QStringLiteral("Me 5 - 5 Opponent (set points) (shoot-off: 9-9, closer: Opponent)"));
    EXPECT_EQ(m.withCloser(true).scoreLine(), QStringLiteral("Me 5 - 5 Opponent (set points) (shoot-off: 9-9, closer: Me)"));

    // Undo of a shot side clears its arrow and the closer choice.
    const MatchPlay undone = bCloser.undo(true);
    EXPECT_FALSE(undone.shootOff->a);
    // The other side keeps its arrow, so only A has to shoot again before a closer can be chosen.
    EXPECT_EQ(undone.shootOff->b, 9);
    EXPECT_FALSE(undone.shootOff->aCloser);
    EXPECT_FALSE(undone.aWon());
}

TEST(ResultsMatchRules, ShootOffDecidedByHigherArrowIgnoresCloser)
{
    // Both sides reach 147, with one end of 27 and four of 30.
    MatchPlay m = shoot(newMatch(MatchStyle::compoundCumulative),
                        {{k30, k27}, {k27, k30}, {k30, k30}, {k30, k30}, {k30, k30}});
    ASSERT_TRUE(m.needsShootOff());
    m = m.addArrow(true, 10).addArrow(false, 8);
    EXPECT_EQ(m.aWon(), true);
    // The closer can be set only when the arrows are equal; after 10-8 the choice is refused.
    EXPECT_EQ(m.withCloser(false), m);
    EXPECT_EQ(m.status(), QStringLiteral("Me wins. Me 147 - 147 Opponent after 5 ends (shoot-off: 10-8)"));
}

TEST(ResultsMatchRules, CumulativeDecidedOnlyAfterTheFifthEnd)
{
    MatchPlay m = shoot(newMatch(MatchStyle::compoundCumulative),
                        {{k30, k27}, {k30, k30}, {k30, k30}, {k30, k30}});
    // A leads 120-117 here, but a cumulative match has no winner before its last end.
    EXPECT_FALSE(m.aWon());
    m = shoot(m, {{QList<int>{10, 10, 9}, QList<int>{10, 10, 10}}});
    // 120 + 29 = 149 against 117 + 30 = 147: A wins the match although B takes the last end.
    EXPECT_EQ(m.totals(), std::make_pair(149, 147));
    EXPECT_EQ(m.aWon(), true);
}

TEST(ResultsMatchRules, RefusedInputsLeaveTheMatchUnchanged)
{
    const MatchPlay fresh = newMatch();
    // Arrow values run from 0 to 10, so there is no 11 for an X here.
    EXPECT_EQ(fresh.addArrow(true, 11), fresh);
    EXPECT_EQ(fresh.addArrow(true, -1), fresh);
    EXPECT_EQ(fresh.undo(true), fresh);
    EXPECT_EQ(fresh.reopenLastEnd(), fresh);
    // A's three arrows are in and B has none, so the end stays open and a fourth arrow is refused.
    const MatchPlay full = fresh.addArrow(true, 9).addArrow(true, 9).addArrow(true, 9);
    EXPECT_EQ(full.addArrow(true, 9), full);
    // B entered first closes the end after A's third arrow.
    const MatchPlay bFirst = shoot(fresh, {{{}, k27}}).addArrow(true, 10).addArrow(true, 10);
    EXPECT_TRUE(bFirst.ends.isEmpty());
    EXPECT_EQ(bFirst.addArrow(true, 10).ends.size(), 1);
    // Reopen with a draft value entered is refused; without, the end comes back.
    const MatchPlay oneEnd = shoot(fresh, {{k30, k27}});
    EXPECT_EQ(oneEnd.addArrow(true, 5).reopenLastEnd(), oneEnd.addArrow(true, 5));
    const MatchPlay reopened = oneEnd.reopenLastEnd();
    EXPECT_TRUE(reopened.ends.isEmpty());
    EXPECT_EQ(reopened.draftA, k30);
    EXPECT_EQ(reopened.draftB, k27);
    // Both drafts come back full, so an arrow has to be undone before another is accepted.
    // Replacing B's last 9 with an 8 closes the end again.
    EXPECT_EQ(reopened.addArrow(true, 1), reopened);
    EXPECT_EQ(reopened.undo(false).addArrow(false, 8).ends.size(), 1);
}

TEST(ResultsMatchRules, ShareTextAndGoldenEncode)
{
    // 10 + 9 + 8 ties with 27, so the set is shared, and A's next arrow is still a draft. The
    // shared text leaves that draft out, while the encoded form keeps it.
    const MatchPlay m = shoot(newMatch(), {{QList<int>{10, 9, 8}, k27}}).addArrow(true, 10);
    EXPECT_EQ(m.shareText(), QStringLiteral("Match: Me v Opponent (Recurve: sets)\n"
                                            "End 1: Me 10 9 8 = 27   Opponent 9 9 9 = 27   set 1-1\n"
                                            "Level at 1-1. Set 2 next.\n"
                                            "Scored with Quivora"));
    const QString golden = QStringLiteral("{\"style\":\"recurveSets\",\"aName\":\"Me\",\"bName\":\"Opponent\","
                                          "\"arrowsPerEnd\":3,\"ends\":[{\"a\":[10,9,8],\"b\":[9,9,9]}],"
                                          "\"draftA\":[10],\"draftB\":[],\"shootOff\":null}");
    EXPECT_EQ(m.encode(), golden);
    EXPECT_EQ(MatchPlay::decode(golden), m);

    MatchPlay so = shoot(newMatch(MatchStyle::compoundCumulative), {{k30, k30}, {k30, k30}, {k30, k30}, {k30, k30}, {k30, k30}});
    // B may shoot first in a shoot-off; A's arrow and the closer are then stored as null.
    so = so.addArrow(false, 7);
    EXPECT_EQ(MatchPlay::decode(so.encode()), so);
    EXPECT_TRUE(so.encode().endsWith(QStringLiteral("\"shootOff\":{\"a\":null,\"b\":7,\"aCloser\":null}}")));

    // These variants are cut from the golden text by exact match, so a change to it must be
    // carried into the replace calls, or they would alter nothing. A missing shootOff key reads as
    // no shoot-off.
    QString noShootOff = golden;
    noShootOff.replace(QStringLiteral(",\"shootOff\":null"), QString());
    EXPECT_FALSE(MatchPlay::decode(noShootOff).shootOff);
    QString noDraft = golden;
    noDraft.replace(QStringLiteral("\"draftA\":[10],"), QString());
    // Unlike shootOff, the draft lists are required, and decoding throws without them.
    EXPECT_THROW(MatchPlay::decode(noDraft), MatchFormatError);
    QString realArrows = golden;
    // A whole number written as 3.0 is accepted as the integer 3.
    realArrows.replace(QStringLiteral("\"arrowsPerEnd\":3"), QStringLiteral("\"arrowsPerEnd\":3.0"));
    EXPECT_EQ(MatchPlay::decode(realArrows).arrowsPerEnd, 3);
}

} // namespace

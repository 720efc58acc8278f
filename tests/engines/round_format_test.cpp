/*
 * Checks the table of round formats and the questions a format answers: its ring values and radii,
 * the score of a point on the face, its legs at different distances and its labels. One expected
 * table pins the built-in rows, and loops over RoundFormat::all() then test rules that a new row
 * must also obey. Points are given as fractions of the face radius, so 1.0 is the outer line
 * whatever the size of the face. End and leg numbers count from 0. The last test builds formats
 * without ends or rings by hand, to reach cases the table doesn't hold.
 */
#include "features/scoring/round_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One expected row of the table. The values are written out by hand and not computed from each
// other, so a wrong derivation in RoundFormat can't also make the expectation wrong.
struct FormatRow
{
    const char *id;
    const char *name;
    int ends;
    int arrowsPerEnd;
    std::vector<int> ringValues;
    double outerOfTop; // radius of the innermost ring
    double distanceYd;
    // 0 for a format laid out in yards. A metric format fills both fields: wa18 has 18 here and
    // 19.7 in distanceYd.
    int metres;
    double faceRadiusIn;
    // Half the face's width in inches: a 40 cm face is 15.75 in across, so 7.87.
    bool hasX;
    // Ends times arrows per end times the top ring value: york gives 24 * 6 * 9 = 1296. The 3D
    // format has 0 ends and so 0 here.
    int perfect;
    const char *distanceLabel;
    const char *description;
};

// Ring values run from the innermost ring outwards, the order that ringValues() is compared in.
const std::vector<int> tenZone{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
const std::vector<int> fiveZone{9, 7, 5, 3, 1};

// The built-in table, in its order.
const std::vector<FormatRow> &expectedFormats()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<FormatRow> rows{
        {"3d", "3D", 0, 1, {}, 0.0, 0.0, 0, 0.0, false, 0, "", "One arrow per animal target"},
        {"vegas", "Vegas 3-spot", 10, 3, {10, 9, 8, 7, 6}, 0.2, 20.0, 0, 3.94, true, 300, "20 yd",
         "30 arrows at 20 yd, 300 possible"},
        {"nfaa5", "NFAA 5-spot", 12, 5, {5, 4}, 0.5, 20.0, 0, 1.57, true, 300, "20 yd",
         "60 arrows at 20 yd, 300 possible; the most Xs breaks a tie"},
        {"wa18", "WA 18 m (40 cm)", 20, 3, tenZone, 0.1, 19.7, 18, 7.87, true, 600, "18 m",
         "60 arrows at 18 m, 600 possible"},
        {"wa25", "WA 25 m (60 cm)", 20, 3, tenZone, 0.1, 27.3, 25, 11.81, true, 600, "25 m",
         "60 arrows at 25 m, 600 possible"},
        {"wa70", "WA 70 m (122 cm)", 12, 6, tenZone, 0.1, 76.6, 70, 24.0, true, 720, "70 m",
         "72 arrows at 70 m, 720 possible"},
        {"wa50", "WA 50 m (Barebow, 122 cm)", 12, 6, tenZone, 0.1, 54.7, 50, 24.0, true, 720, "50 m",
         "72 arrows at 50 m, 720 possible"},
        {"portsmouth", "Portsmouth (60 cm)", 20, 3, tenZone, 0.1, 20.0, 0, 11.81, false, 600, "20 yd",
         "60 arrows at 20 yd, 600 possible"},
        {"bray1", "Bray I (40 cm)", 10, 3, tenZone, 0.1, 20.0, 0, 7.87, false, 300, "20 yd",
         "30 arrows at 20 yd, 300 possible"},
        {"bray2", "Bray II (60 cm)", 10, 3, tenZone, 0.1, 25.0, 0, 11.81, false, 300, "25 yd",
         "30 arrows at 25 yd, 300 possible"},
        {"worcester", "Worcester (16 in)", 12, 5, {5, 4, 3, 2, 1}, 0.2, 20.0, 0, 8.0, false, 300, "20 yd",
         "60 arrows at 20 yd, 300 possible"},
        {"stafford", "Stafford (80 cm)", 12, 6, tenZone, 0.1, 32.8, 30, 15.75, false, 720, "30 m",
         "72 arrows at 30 m, 720 possible"},
        {"york", "York", 24, 6, fiveZone, 0.2, 100.0, 0, 24.0, false, 1296, "100/80/60 yd",
         "144 arrows: 6 dozen at 100 yd, 4 at 80, 2 at 60; 1296 possible"},
        {"hereford", "Hereford", 24, 6, fiveZone, 0.2, 80.0, 0, 24.0, false, 1296, "80/60/50 yd",
         "144 arrows: 6 dozen at 80 yd, 4 at 60, 2 at 50; 1296 possible"},
        {"st_george", "St George", 18, 6, fiveZone, 0.2, 100.0, 0, 24.0, false, 972, "100/80/60 yd",
         "108 arrows: 3 dozen at 100, 80 and 60 yd; 972 possible"},
        {"albion", "Albion", 18, 6, fiveZone, 0.2, 80.0, 0, 24.0, false, 972, "80/60/50 yd",
         "108 arrows: 3 dozen at 80, 60 and 50 yd; 972 possible"},
        {"windsor", "Windsor", 18, 6, fiveZone, 0.2, 60.0, 0, 24.0, false, 972, "60/50/40 yd",
         "108 arrows: 3 dozen at 60, 50 and 40 yd; 972 possible"},
        {"national", "National", 12, 6, fiveZone, 0.2, 60.0, 0, 24.0, false, 648, "60/50 yd",
         "72 arrows: 4 dozen at 60 yd, 2 at 50; 648 possible"},
        {"western", "Western", 16, 6, fiveZone, 0.2, 60.0, 0, 24.0, false, 864, "60/50 yd",
         "96 arrows: 4 dozen at 60 yd, 4 at 50; 864 possible"},
        {"wa900", "WA 900", 15, 6, tenZone, 0.1, 65.6, 60, 24.0, true, 900, "60/50/40 m",
         "90 arrows: 30 each at 60, 50 and 40 m; 900 possible"},
        {"wa1440_men", "WA 1440 (90/70/50/30 m)", 24, 6, tenZone, 0.1, 98.4, 90, 24.0, true, 1440, "90/70/50/30 m",
         "144 arrows: 36 each at 90, 70, 50 and 30 m; 1440 possible"},
        {"wa1440_women", "WA 1440 (70/60/50/30 m)", 24, 6, tenZone, 0.1, 76.6, 70, 24.0, true, 1440,
         "70/60/50/30 m", "144 arrows: 36 each at 70, 60, 50 and 30 m; 1440 possible"},
        {"field", "NFAA Field (14 targets)", 14, 4, {5, 4, 3}, 0.2, 0.0, 0, 10.0, true, 280, "",
         "56 arrows over 14 targets, marked yardages, 280 possible"},
        {"ifaa_field", "IFAA Field (28 targets)", 28, 4, {5, 4, 3}, 0.2, 0.0, 0, 10.0, true, 560, "",
         "112 arrows over 28 targets, marked yardages 20 ft-80 yd, 560 possible"},
    };
    return rows;
}

// The order counts as well as the content: row i is compared with format i, so a format inserted
// in the middle of the table needs its row at the same place here.
TEST(RoundFormat, BuiltInTableMatchesRowByRowInOrder)
{
    const QList<RoundFormat> &all = RoundFormat::all();
    const auto &rows = expectedFormats();
    // A fatal check, because the loop below indexes both lists with the same i.
    ASSERT_EQ(all.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const FormatRow &row = rows[i];
        const RoundFormat &f = all[qsizetype(i)];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(f.id(), row.id);
        EXPECT_EQ(f.name(), row.name);
        EXPECT_EQ(f.ends(), row.ends);
        EXPECT_EQ(f.arrowsPerEnd(), row.arrowsPerEnd);
        EXPECT_EQ(std::vector<int>(f.ringValues().begin(), f.ringValues().end()), row.ringValues);
        // The 3D format has no rings, and front() on an empty list is undefined.
        if (!row.ringValues.empty()) {
            EXPECT_DOUBLE_EQ(f.rings().front().radius, row.outerOfTop);
        }
        EXPECT_DOUBLE_EQ(f.distanceYd(), row.distanceYd);
        EXPECT_EQ(f.metres(), row.metres);
        EXPECT_DOUBLE_EQ(f.faceRadiusIn(), row.faceRadiusIn);
        EXPECT_EQ(f.hasX(), row.hasX);
        EXPECT_EQ(f.perfect(), row.perfect);
        EXPECT_EQ(f.distanceLabel(), row.distanceLabel);
        EXPECT_EQ(f.description(), row.description);
        // Compares addresses: byId() must hand out the table's own entry and not a copy. It also
        // catches a repeated id, since one lookup can't return two entries.
        EXPECT_EQ(&RoundFormat::byId(f.id()), &f);
    }
}

// Rules that hold for each format whatever its figures. They give a row added later a basic check
// of its rings and legs.
TEST(RoundFormat, TableInvariantsHold)
{
    for (const RoundFormat &f : RoundFormat::all()) {
        SCOPED_TRACE(f.id().toStdString());
        const auto &rings = f.rings();
        ASSERT_EQ(qsizetype(rings.size()), f.ringValues().size());
        for (size_t i = 0; i < rings.size(); ++i) {
            EXPECT_EQ(rings[i].value, f.ringValues()[qsizetype(i)]);
            if (i > 0) {
                // Values fall strictly and radii grow strictly from the centre outwards, so no two
                // rings share a line and a point belongs to the first ring that reaches it.
                EXPECT_LT(rings[i].value, rings[i - 1].value);
                EXPECT_GT(rings[i].radius, rings[i - 1].radius);
            }
        }
        if (!rings.empty()) {
            // Radii are fractions of the face, so the outermost ring must end exactly at 1.0; a
            // point beyond it is a miss.
            EXPECT_DOUBLE_EQ(rings.back().radius, 1.0);
        }
        // A format shot at one distance keeps legs() empty, and one with several has at least two.
        // A single stored leg would be a second way to say the same thing.
        EXPECT_NE(f.legs().size(), 1);
        if (f.multiDistance()) {
            int sum = 0;
            for (const RoundLeg &leg : f.legs())
                sum += leg.ends();
            EXPECT_EQ(sum, f.ends());
            // The format's own distance and face repeat those of its first leg, so a caller that
            // ignores legs still gets the figures the round starts with.
            const RoundLeg &first = f.legs().front();
            EXPECT_DOUBLE_EQ(first.distanceYd(), f.distanceYd());
            EXPECT_EQ(first.metres(), f.metres());
            EXPECT_DOUBLE_EQ(first.faceRadiusIn(), f.faceRadiusIn());
        }
    }
}

TEST(RoundFormat, LegsOfMultiDistanceFormats)
{
    using Legs = QList<RoundLeg>;
    // Builds legs of (ends, yards) with metres 0, which makes their labels read in yards, all on
    // the face of 24 in radius.
    auto imperial = [](std::initializer_list<std::pair<int, double>> l) {
        Legs out;
        for (auto [e, y] : l)
            out.append(RoundLeg(e, y, 0, 24.0));
        return out;
    };
    const std::vector<std::pair<const char *, Legs>> cases{
        {"york", imperial({{12, 100}, {8, 80}, {4, 60}})},
        {"hereford", imperial({{12, 80}, {8, 60}, {4, 50}})},
        {"st_george", imperial({{6, 100}, {6, 80}, {6, 60}})},
        {"albion", imperial({{6, 80}, {6, 60}, {6, 50}})},
        {"windsor", imperial({{6, 60}, {6, 50}, {6, 40}})},
        {"national", imperial({{8, 60}, {4, 50}})},
        {"western", imperial({{8, 60}, {8, 50}})},
        {"wa900", {RoundLeg(5, 65.6, 60, 24.0), RoundLeg(5, 54.7, 50, 24.0), RoundLeg(5, 43.7, 40, 24.0)}},
        {"wa1440_men", {RoundLeg(6, 98.4, 90, 24.0), RoundLeg(6, 76.6, 70, 24.0), RoundLeg(6, 54.7, 50, 15.75),
                        RoundLeg(6, 32.8, 30, 15.75)}},
        {"wa1440_women", {RoundLeg(6, 76.6, 70, 24.0), RoundLeg(6, 65.6, 60, 24.0), RoundLeg(6, 54.7, 50, 15.75),
                          RoundLeg(6, 32.8, 30, 15.75)}},
    };
    // Counting the multi-distance formats makes the test fail when one is added to the table
    // without its legs being listed above.
    int multi = 0;
    for (const RoundFormat &f : RoundFormat::all())
        multi += f.multiDistance() ? 1 : 0;
    EXPECT_EQ(multi, int(cases.size()));
    for (const auto &[id, legs] : cases) {
        SCOPED_TRACE(id);
        const RoundFormat &f = RoundFormat::byId(QString::fromLatin1(id));
        EXPECT_TRUE(f.multiDistance());
        EXPECT_EQ(f.legs(), legs);
        EXPECT_EQ(f.legList(), legs);
    }
}

// An id that isn't in the table, the empty one included, gives the 3D format and no error, so
// callers always get a usable reference.
TEST(RoundFormat, ByIdAndFaces)
{
    EXPECT_EQ(RoundFormat::byId(u"wa70").name(), "WA 70 m (122 cm)");
    EXPECT_EQ(RoundFormat::byId(u"ifaa_field").name(), "IFAA Field (28 targets)");
    EXPECT_EQ(RoundFormat::byId(u"wa99").id(), "3d");
    EXPECT_EQ(RoundFormat::byId(u"").id(), "3d");
    EXPECT_EQ(RoundFormat::byId(u"WA70").id(), "3d"); // ids are exact

    QStringList faceIds;
    for (const RoundFormat &f : RoundFormat::faces())
        faceIds.append(f.id());
    // The formats shot at one distance, in table order. The ten with several legs, york to
    // wa1440_women, are left out.
    EXPECT_EQ(faceIds, QStringList({"3d", "vegas", "nfaa5", "wa18", "wa25", "wa70", "wa50", "portsmouth", "bray1",
                                    "bray2", "worcester", "stafford", "field", "ifaa_field"}));
}

// A point as fractions of the face radius from the centre, with the expected score; nullopt stands
// for a miss.
struct ScoreCase
{
    const char *id;
    double dx;
    double dy;
    std::optional<RingScore> expected;
};

// A point scores by its straight distance from the centre, and a line belongs to the ring inside
// it. For example (0.6, 0.8) lies at exactly 1.0 and scores 1, while (0.8, 0.61) lies at about
// 1.006 and misses. A NaN or infinite coordinate must come out as a miss, never as a ring.
TEST(RoundFormat, ScoresKnownPoints)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::vector<ScoreCase> cases{
        {"wa18", 0.0, 0.05, RingScore{10, true}},     // on the X line
        {"wa18", 0.0, 0.0501, RingScore{10, false}},  // just outside the X
        {"wa18", 0.1, 0.0, RingScore{10, false}},     // on the 10 line
        {"wa18", 0.0, -0.1001, RingScore{9, false}},  // just outside the 10
        {"wa18", 0.6, 0.8, RingScore{1, false}},      // on the outer line
        {"wa18", 0.8, 0.61, std::nullopt},            // just outside the face
        {"wa18", -0.03, 0.04, RingScore{10, true}},   // diagonal onto the X line
        {"portsmouth", 0.0, 0.0, RingScore{10, false}},
        {"portsmouth", 0.05, 0.0, RingScore{10, false}},
        {"york", 0.5, 0.0, RingScore{5, false}},
        {"york", 0.0, 0.2, RingScore{9, false}},
        {"york", 0.0, 0.2001, RingScore{7, false}},
        {"field", 0.05, 0.05, RingScore{5, true}},
        {"field", 0.1, 0.1, RingScore{5, false}},
        {"field", 0.0, 0.5, RingScore{4, false}},
        {"field", 0.0, 1.0, RingScore{3, false}},
        {"field", 0.0, 1.0001, std::nullopt},
        {"vegas", 0.0, 0.1, RingScore{10, true}},
        {"vegas", 0.0, 0.1001, RingScore{10, false}},
        {"vegas", 0.0, 1.0, RingScore{6, false}},
        {"nfaa5", 0.25, 0.0, RingScore{5, true}},
        {"nfaa5", 0.2501, 0.0, RingScore{5, false}},
        {"nfaa5", 0.5001, 0.0, RingScore{4, false}},
        {"worcester", 0.0, -0.8, RingScore{2, false}},
        {"3d", 0.0, 0.0, std::nullopt},
        {"wa18", nan, 0.0, std::nullopt},
        {"wa18", 0.0, nan, std::nullopt},
        {"wa18", inf, 0.0, std::nullopt},
    };
    for (const ScoreCase &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        const std::optional<RingScore> got = RoundFormat::byId(QString::fromLatin1(c.id)).score(c.dx, c.dy);
        // Stops here when one side is a miss and the other isn't, so that the dereferences below
        // have a value on both sides.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected);
        }
    }
}

// Every line of every face, from four directions: on the line it scores that ring
// (the inner one), a hair outside it scores the next ring out, or misses.
TEST(RoundFormat, EveryRingEdgeOfEveryFormat)
{
    // Far larger than the rounding error of a double near 1.0 and far smaller than the gap between
    // rings, so it moves a point just over a line. Any tolerance in score() has to stay below it.
    constexpr double hair = 1e-9;
    // Along an axis the other coordinate is zero, so the distance is r itself, without rounding
    // from a diagonal.
    const std::vector<std::pair<double, double>> directions{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const RoundFormat &f : RoundFormat::all()) {
        const auto &rings = f.rings();
        for (size_t i = 0; i < rings.size(); ++i) {
            for (auto [ux, uy] : directions) {
                SCOPED_TRACE(f.id().toStdString() + " ring " + std::to_string(rings[i].value));
                const double r = rings[i].radius;
                // The X flag is false even on the innermost ring's line, because the X ring is
                // smaller than that ring.
                EXPECT_EQ(f.score(ux * r, uy * r), (RingScore{rings[i].value, false}));
                const auto outside = f.score(ux * (r + hair), uy * (r + hair));
                if (i + 1 < rings.size())
                    EXPECT_EQ(outside, (RingScore{rings[i + 1].value, false}));
                else
                    EXPECT_FALSE(outside.has_value());
            }
        }
        // Leaving the X ring changes only the flag: the point still scores the top value.
        if (f.hasX()) {
            const double xr = f.xRadius();
            EXPECT_EQ(f.score(0.0, xr), (RingScore{f.max(), true})) << f.id().toStdString();
            EXPECT_EQ(f.score(-xr - hair, 0.0), (RingScore{f.max(), false})) << f.id().toStdString();
        } else {
            EXPECT_EQ(f.xRadius(), 0.0);
            if (!rings.empty()) {
                // Without an X ring even the exact centre must not be flagged. The 3D format is
                // kept out because its score is a miss, with nothing to dereference.
                EXPECT_FALSE(f.score(0.0, 0.0)->x);
            }
        }
    }
}

TEST(RoundFormat, XRadiusMaxAndPlainWords)
{
    EXPECT_DOUBLE_EQ(RoundFormat::byId(u"wa18").xRadius(), 0.05);
    EXPECT_DOUBLE_EQ(RoundFormat::byId(u"vegas").xRadius(), 0.1);
    EXPECT_DOUBLE_EQ(RoundFormat::byId(u"field").xRadius(), 0.1);
    EXPECT_DOUBLE_EQ(RoundFormat::byId(u"nfaa5").xRadius(), 0.25);
    EXPECT_EQ(RoundFormat::byId(u"york").max(), 9);

    const QString end6 = "An end is one set of arrows (6 here) shot before you walk to the target to score and pull them.";
    const QString end3 = "An end is one set of arrows (3 here) shot before you walk to the target to score and pull them.";
    const QString x10 = " X is the tiny centre ring: it scores the top value (10) and is counted separately, to break ties.";
    EXPECT_EQ(RoundFormat::byId(u"wa70").plainWords(), end6 + x10);
    // No X ring and a single face, so only the sentence about the end remains.
    EXPECT_EQ(RoundFormat::byId(u"portsmouth").plainWords(), end3);
    EXPECT_EQ(RoundFormat::byId(u"vegas").plainWords(),
              end3 + " The sheet has three small faces: one arrow in each per end." + x10);
    EXPECT_EQ(RoundFormat::byId(u"nfaa5").plainWords(),
              "An end is one set of arrows (5 here) shot before you walk to the target to score and pull them."
              " The sheet has five small faces: one arrow in each per end."
              " X is the tiny centre ring: it scores the top value (5) and is counted separately, to break ties.");
}

// Covers the way from an end's number to its leg and back, then forEnd(), which narrows a format
// to the leg being shot.
TEST(RoundFormat, EndsMapToLegs)
{
    const RoundFormat &york = RoundFormat::byId(u"york");
    // York has legs of 12, 8 and 4 ends, so they cover ends 0 to 11, 12 to 19 and 20 to 23. A
    // number before the first end gives the first leg, and one past the last end gives the last
    // leg.
    const std::vector<std::pair<int, int>> yorkEnds{{-5, 0}, {0, 0}, {11, 0}, {12, 1}, {19, 1},
                                                    {20, 2}, {23, 2}, {24, 2}, {99, 2}};
    for (auto [end, leg] : yorkEnds) {
        EXPECT_EQ(york.legIndexForEnd(end), leg) << end;
        EXPECT_EQ(york.legForEnd(end), york.legs()[leg]) << end;
    }
    // A leg number past the last gives the total of 24 ends. That makes firstEndOfLeg(k + 1) a
    // valid upper bound for the last leg too.
    const std::vector<std::pair<int, int>> firstEnds{{-1, 0}, {0, 0}, {1, 12}, {2, 20}, {3, 24}, {9, 24}};
    for (auto [leg, first] : firstEnds)
        EXPECT_EQ(york.firstEndOfLeg(leg), first) << leg;

    const RoundFormat &hereford = RoundFormat::byId(u"hereford");
    EXPECT_DOUBLE_EQ(hereford.legForEnd(11).distanceYd(), 80.0);
    EXPECT_DOUBLE_EQ(hereford.legForEnd(12).distanceYd(), 60.0);
    EXPECT_EQ(hereford.legIndexForEnd(99), 2);
    EXPECT_EQ(hereford.firstEndOfLeg(2), 20);
    // End 21 lies in the third leg, which starts at 20. The narrowed format takes over that leg's
    // ends and distance and drops the legs, but keeps the id and the rings, so scoring doesn't
    // change.
    const RoundFormat last = hereford.forEnd(21);
    EXPECT_EQ(last.ends(), 4);
    EXPECT_DOUBLE_EQ(last.distanceYd(), 50.0);
    EXPECT_TRUE(last.legs().isEmpty());
    EXPECT_EQ(last.distanceLabel(), "50 yd");
    EXPECT_EQ(last.id(), "hereford");
    EXPECT_EQ(last.ringValues(), hereford.ringValues());

    const RoundFormat &men = RoundFormat::byId(u"wa1440_men");
    const RoundFormat thirdLeg = men.forEnd(13);
    EXPECT_EQ(thirdLeg.ends(), 6);
    EXPECT_EQ(thirdLeg.metres(), 50);
    EXPECT_DOUBLE_EQ(thirdLeg.faceRadiusIn(), 15.75);
    EXPECT_EQ(thirdLeg.distanceLabel(), "50 m");
    // The perfect score is that of the leg alone: 6 ends * 6 arrows * 10 = 360, not the round's
    // 1440.
    EXPECT_EQ(thirdLeg.perfect(), 360);
    EXPECT_EQ(men.legForEnd(13).label(), "50 m");
    EXPECT_EQ(men.legForEnd(13).faceLabel(), "80 cm face");
    EXPECT_EQ(men.legForEnd(0).faceLabel(), "122 cm face");

    // Every end of every multi-distance format: forEnd follows the leg the end lies in.
    for (const RoundFormat &f : RoundFormat::all()) {
        // Doesn't run for the 3D format, which has 0 ends. For a format with one distance k is 0,
        // and the upper bound is its number of ends.
        for (int end = 0; end < f.ends(); ++end) {
            const int k = f.legIndexForEnd(end);
            EXPECT_GE(end, f.firstEndOfLeg(k));
            EXPECT_LT(end, f.firstEndOfLeg(k + 1));
            EXPECT_EQ(f.forEnd(end).distanceLabel(), f.multiDistance() ? f.legList()[k].label()
                                                                       : f.distanceLabel());
        }
    }

    const RoundFormat &wa18 = RoundFormat::byId(u"wa18");
    // With no stored legs, legList() makes one from the format's own figures, so callers can loop
    // over it without a special case. forEnd() then leaves the format as it is.
    EXPECT_EQ(wa18.legList(), QList<RoundLeg>({RoundLeg(20, 19.7, 18, 7.87)}));
    EXPECT_EQ(wa18.forEnd(7).legs(), wa18.legs());
    EXPECT_EQ(wa18.forEnd(7).ends(), 20);
    EXPECT_EQ(RoundFormat::byId(u"3d").legList(), QList<RoundLeg>({RoundLeg(0, 0.0, 0, 0.0)}));
}

// A leg is labelled in metres when it has them, otherwise in whole yards. The face label is the
// diameter in whole centimetres: 24.0 in * 2 * 2.54 = 121.92, so 122 cm.
TEST(RoundLeg, Labels)
{
    struct Case
    {
        RoundLeg leg;
        const char *label;
        const char *faceLabel;
    };
    const std::vector<Case> cases{
        {RoundLeg(6, 98.4, 90, 24.0), "90 m", "122 cm face"},
        {RoundLeg(6, 32.8, 30, 15.75), "30 m", "80 cm face"},
        {RoundLeg(8, 60.0, 0, 24.0), "60 yd", "122 cm face"},
        {RoundLeg(20, 19.7, 0, 7.87), "20 yd", "40 cm face"},
        {RoundLeg(1, 20.5, 0, 0.0984252), "21 yd", "1 cm face"}, // halves away from zero
        {RoundLeg(0, 0.0, 0, 0.0), "0 yd", "0 cm face"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.leg.label(), c.label);
        EXPECT_EQ(c.leg.faceLabel(), c.faceLabel);
    }
}

// Formats with no ends or rings (the "3d" fallback of an unknown id, or a damaged
// or future format) must answer every question without dividing by zero or
// indexing before the first leg.
TEST(RoundFormat, EmptyFormatsAnswerEveryQuestion)
{
    const RoundFormat threeD = RoundFormat::byId(u"from-a-newer-version");
    const RoundFormat noEnds("x", "X", 0, 0, {}, 0.0, 0.0, true, "", 0);
    // Two legs without ends: the format counts as multi-distance, yet no end number falls inside
    // either leg.
    const RoundFormat emptyLegs("y", "Y", 0, 3, {{10, 0.5}, {9, 1.0}}, 20.0, 8.0, true, "", 0,
                                {RoundLeg(0, 20.0, 0, 8.0), RoundLeg(0, 10.0, 0, 8.0)});
    for (const RoundFormat &f : {threeD, noEnds, emptyLegs}) {
        SCOPED_TRACE(f.id().toStdString());
        EXPECT_FALSE(f.legList().isEmpty());
        EXPECT_EQ(f.perfect(), 0);
        // The same numbers serve as end numbers and as leg numbers, far outside the range on both
        // sides.
        for (int i : {-1000, -1, 0, 1, 1000}) {
            const int k = f.legIndexForEnd(i);
            EXPECT_GE(k, 0);
            // The index must be valid in legList(), not in legs(), which may be empty.
            EXPECT_LT(k, f.legList().size());
            EXPECT_EQ(f.legForEnd(i), f.legList()[k]);
            EXPECT_EQ(f.firstEndOfLeg(i), 0);
            EXPECT_EQ(f.forEnd(i).ends(), 0);
        }
        EXPECT_FALSE(f.plainWords().isEmpty());
    }
    EXPECT_EQ(threeD.max(), 0);
    EXPECT_FALSE(threeD.isEnds());
    EXPECT_FALSE(threeD.score(0.0, 0.0).has_value());
    EXPECT_EQ(noEnds.xRadius(), 0.0); // an X flag without rings has no X ring
    EXPECT_FALSE(noEnds.score(0.0, 0.0).has_value());
    // End 0 isn't below the end of either empty leg, so the search runs through both and stops at
    // the last one.
    EXPECT_EQ(emptyLegs.legIndexForEnd(0), 1);
    // The distances of the legs are joined by slashes, with the unit written once.
    EXPECT_EQ(emptyLegs.distanceLabel(), "20/10 yd");
}

} // namespace

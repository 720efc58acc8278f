/*
 * Pins the built-in 3D scoring systems: their order, texts, zones and the points given for a hit.
 * Positions are in units of the vitals radius, with the origin at the vitals centre and positive y
 * upwards. A score comes from the first zone in the list that contains the point; only when none
 * does is the on-animal flag used, giving 5 for the body or 0 for a miss. The last test sweeps a
 * grid to show that the bonus switch affects nothing but one spot of one system.
 */
#include "features/scoring/scoring_system.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ScoringSystem, BuiltInSystemsInOrder)
{
    struct Row
    {
        const char *id;
        const char *name;
        QList<int> values;
        std::vector<int> zoneValues;
        std::vector<double> zoneRadii;
        bool hasBonus;
    };
    const std::vector<Row> rows{
        {"asa", "ASA", {14, 12, 10, 8, 5, 0}, {14, 12, 10, 8}, {0.12, 0.16, 0.55, 1.0}, true},
        {"ibo", "IBO", {11, 10, 8, 5, 0}, {11, 10, 8}, {0.2, 0.55, 1.0}, false},
        {"wa3d", "WA 3D", {11, 10, 8, 5, 0}, {11, 10, 8}, {0.17, 0.5, 1.0}, false},
        {"nfaa", "NFAA 3D", {11, 10, 8, 5, 0}, {11, 10, 8}, {0.2, 0.55, 1.0}, false},
    };
    const QList<ScoringSystem> &all = ScoringSystem::all();
    // Stops the test on a different count, since the loop indexes both lists by the same i; the
    // zone count below is asserted for the same reason.
    ASSERT_EQ(all.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ScoringSystem &s = all[qsizetype(i)];
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(s.id(), rows[i].id);
        EXPECT_EQ(s.name(), rows[i].name);
        EXPECT_EQ(s.values(), rows[i].values);
        ASSERT_EQ(s.zones().size(), rows[i].zoneValues.size());
        for (size_t z = 0; z < s.zones().size(); ++z) {
            EXPECT_EQ(s.zones()[z].value, rows[i].zoneValues[z]);
            EXPECT_DOUBLE_EQ(s.zones()[z].radius, rows[i].zoneRadii[z]);
            // Only the first zone of a system with a bonus may carry the flag.
            EXPECT_EQ(s.zones()[z].isBonus, rows[i].hasBonus && z == 0);
        }
        EXPECT_DOUBLE_EQ(s.zones().back().radius, 1.0); // the vitals ring is tested last
        EXPECT_EQ(s.bonusLabel().has_value(), rows[i].hasBonus);
        EXPECT_EQ(s.bonusHelp().isEmpty(), !rows[i].hasBonus);
        // Compares addresses: the lookup must return the entry of the shared list itself, not an
        // equal copy.
        EXPECT_EQ(&ScoringSystem::byId(s.id()), &s);
    }

    const ScoringSystem &asa = ScoringSystem::byId(u"asa");
    EXPECT_EQ(asa.zones()[0].offValue, 12);
    // With the bonus off the upper spot is worth its offValue of 12, while the ordinary zone below
    // it keeps its 12 either way.
    EXPECT_EQ(asa.zones()[0].points(false), 12); // what the spot's label reads with the bonus off
    EXPECT_EQ(asa.zones()[1].points(false), 12);
    EXPECT_DOUBLE_EQ(asa.zones()[0].centreY, 0.42);
    EXPECT_DOUBLE_EQ(asa.zones()[1].centreY, -0.15);
    EXPECT_EQ(*asa.bonusLabel(), "Shooting 14s (upper 12 scores 14)");
    EXPECT_EQ(asa.bonusHelp(),
              "The small spot high in the vitals scores 14 instead of 12. Switch off for events that score it 12.");
    EXPECT_EQ(asa.summary(), QString::fromUtf8("14 upper bonus · 12 lower · 10 · 8 · 5 body · 0 miss"));
    EXPECT_EQ(ScoringSystem::byId(u"ibo").summary(), QString::fromUtf8("11 centre X · 10 · 8 · 5 body · 0 miss"));
    EXPECT_EQ(ScoringSystem::byId(u"wa3d").summary(),
              QString::fromUtf8("World Archery: 11 small centre · 10 inner · 8 vitals · 5 body · 0 miss"));
    EXPECT_EQ(ScoringSystem::byId(u"nfaa").summary(),
              QString::fromUtf8("NFAA marked 3D: 11 X · 10 · 8 · 5 body · 0 miss"));
    EXPECT_TRUE(ScoringSystem::byId(u"wa3d").description().startsWith("World Archery 3D scoring. A small centre"));
    EXPECT_TRUE(asa.description().endsWith("Anywhere else on the animal is 5, a miss is 0."));
}

// An empty or unknown id gives ASA instead of failing, so a caller cannot tell a fallback from a
// real match without comparing the id.
TEST(ScoringSystem, ByIdFallsBackToAsa)
{
    EXPECT_EQ(ScoringSystem::byId(u"wa3d").name(), "WA 3D");
    EXPECT_EQ(ScoringSystem::byId(u"").id(), "asa");
    EXPECT_EQ(ScoringSystem::byId(u"ifaa3d").id(), "asa");
}

struct ZoneCase
{
    const char *id;
    double x;
    double y;
    bool onAnimal;
    bool bonusOn;
    int expected;
};

TEST(ScoringSystem, ScoresZonesEdgesBonusAndBody)
{
    // Comparisons with NaN are false, so such a point lies in no zone and the on-animal flag alone
    // decides between 5 and 0.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Edges belong to the inner zone, so each limit is tried on the line and just beyond it. Order
    // matters where zones overlap: the ASA centre is 0.15 from the lower spot's middle at y =
    // -0.15, within its 0.16, and scores 12 before the 10 ring is reached. The NFAA hit at y =
    // -1.0 scores 8 although it is flagged as off the animal, because zones are tried before that
    // flag.
    const std::vector<ZoneCase> cases{
        {"asa", 0.0, 0.42, true, true, 14},
        {"asa", 0.0, 0.42, true, false, 12},
        {"asa", 0.0, 0.5, true, true, 14},
        {"asa", 0.12, 0.42, true, true, 14},   // on the upper spot's edge
        {"asa", 0.1201, 0.42, true, true, 10}, // just outside it
        {"asa", 0.0, -0.25, true, true, 12},
        {"asa", -0.16, -0.15, true, true, 12}, // on the lower spot's edge
        {"asa", -0.1601, -0.15, true, true, 10},
        {"asa", 0.0, 0.0, true, true, 12},     // the lower spot covers the centre
        {"asa", 0.0, 0.2, true, true, 10},
        {"asa", 0.55, 0.0, true, true, 10},
        {"asa", 0.5501, 0.0, true, true, 8},
        {"asa", 0.6, 0.0, true, true, 8},
        {"asa", 1.0, 0.0, true, true, 8},      // on the vitals line
        {"asa", 1.0001, 0.0, true, true, 5},
        {"asa", 1.2, 0.0, true, true, 5},
        {"asa", 1.2, 0.0, false, true, 0},
        {"asa", nan, 0.0, true, true, 5},
        {"asa", nan, nan, false, true, 0},
        {"ibo", 0.0, 0.2, true, true, 11},     // on the line
        {"ibo", 0.0, 0.21, true, true, 10},
        {"ibo", 0.56, 0.0, true, true, 8},
        {"ibo", 0.0, 0.42, true, false, 10},
        {"nfaa", 0.0, 0.2, true, true, 11},
        {"nfaa", 0.0, 0.21, true, true, 10},
        {"nfaa", 0.56, 0.0, true, true, 8},
        {"nfaa", 0.0, -1.0, false, true, 8},
        {"wa3d", 0.17, 0.0, true, true, 11},
        {"wa3d", 0.18, 0.0, true, true, 10},
        {"wa3d", 0.5, 0.0, true, true, 10},
        {"wa3d", 0.51, 0.0, true, true, 8},
        {"wa3d", 0.0, 1.5, false, true, 0},
    };
    for (const ZoneCase &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(ScoringSystem::byId(QString::fromLatin1(c.id)).score(c.x, c.y, c.onAnimal, c.bonusOn), c.expected);
    }
    EXPECT_EQ(ScoringSystem::byId(u"asa").score(0.0, 0.42, true), 14); // the bonus is on unless switched off

    // Without zones only the body and miss values can come out, even at the very centre.
    const ScoringSystem noZones("none", "None", {5, 0}, "", "", {}, std::nullopt, "");
    EXPECT_EQ(noZones.score(0.0, 0.0, true), 5);
    EXPECT_EQ(noZones.score(0.0, 0.0, false), 0);
}

// Across a grid over the whole animal: the bonus switch matters only in the ASA
// upper spot, and every score is one of the system's listed values.
TEST(ScoringSystem, BonusSwitchOnlyChangesTheAsaUpperSpot)
{
    for (const ScoringSystem &s : ScoringSystem::all()) {
        // The grid reaches past the vitals on all sides, so zone scores and plain body hits are
        // both covered.
        for (double x = -2.0; x <= 2.0; x += 0.02) {
            for (double y = -1.5; y <= 1.5; y += 0.02) {
                const int on = s.score(x, y, true, true);
                const int off = s.score(x, y, true, false);
                EXPECT_TRUE(s.values().contains(on));
                EXPECT_TRUE(s.values().contains(off));
                // Works out the spot's circle independently of the zone list, edge included, using
                // squared distances.
                const bool inUpperSpot = x * x + (y - 0.42) * (y - 0.42) <= 0.12 * 0.12;
                if (s.id() == "asa" && inUpperSpot) {
                    EXPECT_EQ(on, 14);
                    EXPECT_EQ(off, 12);
                } else {
                    // An assertion that ends the test, so a broken rule reports one point and not
                    // thousands.
                    ASSERT_EQ(on, off) << s.id().toStdString() << " " << x << "," << y;
                }
            }
        }
    }
}

} // namespace

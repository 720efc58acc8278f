/*
 * Checks the traced riser tables and the values a BowSpec derives from them. A make and model lead
 * to the first matching traced entry or to none, and that entry then supplies axle depth and cam
 * radius, scaled to the bow's length. Where nothing was traced, the maker's design and the speed
 * fill in. The last tests use small hand-made risers and paths to pin the edge queries and the
 * extrusion into triangles.
 */
#include "bow3d/bow_colors.h"
#include "bow3d/riser/riser_design.h"
#include "bow3d/riser/traced_riser.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace bow3d;

namespace {

// A null pointer leaves the field untouched, while an empty string is assigned as such. Decoding
// as UTF-8 matters for model names with a superscript two.
BowSpec specFor(const char *make, const char *model = nullptr)
{
    BowSpec spec;
    if (make)
        spec.make = QString::fromUtf8(make);
    if (model)
        spec.model = QString::fromUtf8(model);
    return spec;
}

// Turns a lookup result into a table position counted from 1, with 0 for no match. The subtraction
// is valid only for pointers into tracedRisers().
int entryOf(const TracedRiser *riser)
{
    return riser ? int(riser - tracedRisers().data()) + 1 : 0;
}

} // namespace

TEST(Bow3dRiser, TablesHoldEveryEntryInOrder)
{
    const auto &risers = tracedRisers();
    ASSERT_EQ(risers.size(), 155u);
    QHash<QString, int> brands;
    for (const TracedRiser &r : risers) {
        ++brands[r.brand];
        EXPECT_GE(r.rows.size(), 122u) << r.camKey.toStdString();
        EXPECT_LE(r.rows.size(), 264u) << r.camKey.toStdString();
    }
    // The brand counts add up to the 155 entries above, so a new entry has to be reflected in
    // both.
    const QHash<QString, int> expected{{"Hoyt", 29},    {"Elite", 20},   {"Mathews", 18},  {"Prime", 18},
                                       {"Bowtech", 17}, {"PSE", 15},     {"Darton", 13},   {"Bear", 13},
                                       {"Xpedition", 5}, {"Mission", 3}, {"Diamond", 2},   {"Quest", 2}};
    EXPECT_EQ(brands, expected);
    // Indices here start at 0, whereas the entry numbers in the other tests start at 1: this is
    // entry 107. Positions matter because the lookup takes the first match.
    EXPECT_EQ(risers[106].camKey, QStringLiteral("hoyt_alpha"));
    EXPECT_EQ(risers[106].aliases, QStringList({"alpha", "ax-", "ax "}));
    EXPECT_EQ(risers[17].aliases, QStringList({QStringLiteral("sequel 33 st\u00B2")}));
    EXPECT_EQ(risers[154].camKey, QStringLiteral("elite_ember"));
    EXPECT_EQ(camProfileCount(), 74);
    EXPECT_NE(camProfileFor(QStringLiteral("auto_pse_levitate")), nullptr);
    // A cam key need not have a profile, so callers have to handle null.
    EXPECT_EQ(camProfileFor(QStringLiteral("hoyt_alpha")), nullptr);
    EXPECT_EQ(photoLookKeys().size(), 165);
    EXPECT_EQ(photoLookKeys().first(), QStringLiteral("bear|alaskan pro"));
    EXPECT_EQ(photoLookKeys().last(), QStringLiteral("xpedition|xlite 32"));
}

TEST(Bow3dRiser, GivenTracedValuesAreKept)
{
    const auto &r = tracedRisers();
    // The optional columns are expected to stay empty where nothing was traced, not to be filled
    // with a default.
    const struct
    {
        int entry;
        double ata;
        std::optional<double> axleZ, camRadius;
        size_t top, bottom, rows;
    } cases[] = {
        {1, 33.0, 3.01, 1.26, 0, 0, 174},      {4, 35.0, 2.16, std::nullopt, 42, 44, 217},
        {71, 27.75, std::nullopt, std::nullopt, 1, 2, 175}, {108, 30.5, 3.45, 1.26, 0, 0, 139},
        {109, 33.0, 4.47, 1.45, 31, 30, 205},
    };
    for (const auto &c : cases) {
        const TracedRiser &t = r[c.entry - 1];
        EXPECT_EQ(t.tracedAta, c.ata) << c.entry;
        EXPECT_EQ(t.tracedAxleZ, c.axleZ) << c.entry;
        EXPECT_EQ(t.tracedCamRadius, c.camRadius) << c.entry;
        EXPECT_EQ(t.topLimb.size(), c.top) << c.entry;
        EXPECT_EQ(t.bottomLimb.size(), c.bottom) << c.entry;
        EXPECT_EQ(t.rows.size(), c.rows) << c.entry;
    }
    const TracedRiser &first = r[0];
    EXPECT_EQ(first.rows.front().y, -12.75);
    EXPECT_EQ(first.rows.back().y, 14.02);
    // The double keys work only because they are the very literals of the table: a row is found by
    // exact equality, not by nearness.
    const QHash<double, std::vector<std::pair<double, double>>> given{
        {-12.75, {{-3.17, -2.37}}}, {-12.6, {{-3.26, -2.47}}}, {-10.74, {{-5.45, -1.83}}},
        {-10.59, {{-5.54, -3.43}, {-2.63, -1.75}}}, {0.4, {{-1.62, 0.0}}}, {14.02, {{-3.08, -2.26}}}};
    int found = 0;
    for (const ProfileRow &row : first.rows) {
        if (given.contains(row.y)) {
            EXPECT_EQ(row.spans, given[row.y]) << row.y;
            ++found;
        }
    }
    // Without this count, a row whose y had changed would be skipped and the test would still
    // pass.
    EXPECT_EQ(found, 6);
    const std::array<double, 3> top0{-2.43, 15.11, 15.69}, bottom1{-2.35, -15.88, -15.19};
    EXPECT_EQ(r[3].topLimb[0], top0);
    EXPECT_EQ(r[3].bottomLimb[1], bottom1);
    // Sizes are compared first, so the index stays in range for both risers.
    auto sameRows = [](const TracedRiser &a, const TracedRiser &b) {
        if (a.rows.size() != b.rows.size())
            return false;
        for (size_t i = 0; i < a.rows.size(); ++i) {
            if (a.rows[i].y != b.rows[i].y || a.rows[i].spans != b.rows[i].spans)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(sameRows(r[0], r[64]));
    EXPECT_TRUE(sameRows(r[1], r[4]));
    EXPECT_EQ(r[1].bottomLimb, r[4].bottomLimb);
}

TEST(Bow3dRiser, TracedLookupTakesTheFirstMatch)
{
    // With make Hoyt, an empty and an absent model both give entry 3. The name ending in Ultra LD
    // also stops at 3, ahead of entry 6, which serves plain Ultra, so reordering the table can
    // change results. An empty, absent or unknown make matches nothing, whatever the model.
    const struct
    {
        const char *make, *model;
        int entry;
    } cases[] = {
        {"Hoyt", "", 3},
        {"Hoyt", nullptr, 3},
        {"Hoyt", "Carbon RX-10 Ultra LD", 3},
        {"Hoyt", "Carbon RX-10 Ultra", 6},
        {"Hoyt", "Alpha AX-2 33", 107},
        {"Hoyt", "Carbon RX-7 Ultra", 10},
        {"PSE", "Stinger ATK", 1},
        {"Quest", "Centec", 97},
        {"Big Prime", "Form 32", 75},
        {"Mathews", "Image", 109},
        {"Darton", "Sequel 33 ST\u00B2", 18},
        {"", "Carbon RX-7", 0},
        {nullptr, "Carbon RX-7", 0},
        {"Acme", "Carbon", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(entryOf(specFor(c.make, c.model).traced()), c.entry) << c.make << " " << (c.model ? c.model : "-");
}

TEST(Bow3dRiser, DesignByMaker)
{
    const RiserDesign &hoyt = riserDesignNamed(QStringLiteral("Hoyt"));
    const RiserDesign &mathews = riserDesignNamed(QStringLiteral("Mathews"));
    EXPECT_FALSE(specFor("Hoyt", "").design().round);
    EXPECT_EQ(specFor("Hoyt", "").design().cam, CamStyle::hybrid);
    // Carbon or RX in the model name makes the section round, while the same makers' other models
    // keep the flat one.
    EXPECT_TRUE(specFor("Hoyt", "Carbon RX-9").design().round);
    EXPECT_TRUE(specFor("Elite", "Carbon Axys").design().round);
    EXPECT_TRUE(specFor("Elite", "RX something").design().round);
    EXPECT_FALSE(specFor("Elite", "Ember").design().round);
    // Mission reuses the Mathews spine and depth but has its own cam style.
    const RiserDesign mission = specFor("Mission", "Switch").design();
    EXPECT_EQ(mission.cam, CamStyle::twin);
    EXPECT_EQ(mission.spine.size(), mathews.spine.size());
    EXPECT_EQ(mission.depth, mathews.depth);
    EXPECT_EQ(specFor("Diamond").design().cam, CamStyle::twin);
    EXPECT_EQ(specFor("Diamond").design().badge, true);
    EXPECT_EQ(specFor("Big Prime").design().width, 1.3);
    EXPECT_EQ(specFor("Quest", "Centec").design().depth, 1.3); // the default design
    EXPECT_EQ(specFor(nullptr).design().depth, 1.3);
    EXPECT_EQ(specFor("Bear").design().pocket, PocketStyle::rocker);
    EXPECT_EQ(specFor("Darton").design().guard, GuardStyle::roller);
    EXPECT_EQ(specFor("PSE").design().guard, GuardStyle::riserMount);
    EXPECT_EQ(hoyt.bars.size(), 3u);
    EXPECT_EQ(riserDesignNamed(QStringLiteral("Prime")).bars.size(), 6u);
}

TEST(Bow3dRiser, CamRadiusAndAxleDepth)
{
    // Between the limits the radius grows by 0.006 per fps: 1.45 at 300 and 2.05 at 400. At 450
    // that would be 2.35, capped at 2.2, and at 200 it would be 0.85, raised to 1.3. An unset
    // speed gives 1.66, the value at 335.
    const struct
    {
        std::optional<double> speed;
        double radius;
    } speeds[] = {{std::nullopt, 1.66}, {300, 1.45}, {400, 2.05}, {450, 2.2}, {200, 1.3}};
    for (const auto &c : speeds) {
        BowSpec spec;
        spec.speedFps = c.speed;
        EXPECT_NEAR(spec.camRadius(), c.radius, 1e-12) << c.speed.value_or(0);
    }
    BowSpec worked;
    worked.ataIn = 31;
    worked.braceIn = 6.5;
    EXPECT_NEAR(worked.camRadius(), 1.66, 1e-12);
    // Without a traced entry the axle depth is brace height minus cam radius: 6.5 − 1.66 = 4.84.
    EXPECT_NEAR(worked.axleZ(), 4.84, 1e-12);

    BowSpec entry1 = specFor("PSE", "Nock On Carbon Levitate");
    entry1.ataIn = 33;
    EXPECT_DOUBLE_EQ(entry1.camRadius(), 1.3); // 1.26 clamped up
    EXPECT_DOUBLE_EQ(entry1.axleZ(), 3.01);
    // Twice the traced length of 33 doubles both values: 3.01 becomes 6.02, and 1.26 becomes 2.52,
    // which no longer needs the clamp.
    entry1.ataIn = 66;
    EXPECT_DOUBLE_EQ(entry1.axleZ(), 6.02);
    EXPECT_DOUBLE_EQ(entry1.camRadius(), 2.52);

    BowSpec entry4 = specFor("PSE", "Dominator Duo 35 (M2)"); // axle depth without a cam radius
    entry4.ataIn = 35;
    // Needed because the entry has no cam radius: the speed supplies 1.45, while the axle depth
    // still comes from the trace.
    entry4.speedFps = 300;
    EXPECT_DOUBLE_EQ(entry4.axleZ(), 2.16);
    EXPECT_DOUBLE_EQ(entry4.camRadius(), 1.45);
    // A cam radius without an axle depth: brace height minus the traced radius.
    const auto &risers = tracedRisers();
    const auto it = std::find_if(risers.begin(), risers.end(),
                                 [](const TracedRiser &r) { return r.tracedCamRadius && !r.tracedAxleZ; });
    ASSERT_NE(it, risers.end());
    BowSpec camOnly = specFor(it->brand.toUtf8().constData(), it->aliases.first().toUtf8().constData());
    // Guards against an earlier entry claiming the same alias, which would make the comparison
    // below meaningless.
    ASSERT_EQ(camOnly.traced(), &*it);
    // Using the traced length makes the scale 1, so the traced radius enters the formula unscaled.
    camOnly.ataIn = it->tracedAta;
    EXPECT_DOUBLE_EQ(camOnly.axleZ(), camOnly.braceIn - std::clamp(*it->tracedCamRadius, 1.3, 3.2));
}

TEST(Bow3dRiser, EdgeAndPathQueries)
{
    TracedRiser riser;
    // Rows at heights 0, 1 and 2: one with a gap, one with a single span, and one empty.
    riser.rows = {{0, {{-2, -1}, {0, 1}}}, {1, {{-3, 2}}}, {2, {}}};
    // False asks for the lowest edge of the row and true for the highest, ignoring gaps between
    // spans.
    EXPECT_EQ(tracedEdge(riser, false, 1, 0.4), -2);
    EXPECT_EQ(tracedEdge(riser, true, 1, 0.4), 1);
    EXPECT_EQ(tracedEdge(riser, true, 1, 0.5), 1); // half-way: the earlier row
    EXPECT_EQ(tracedEdge(riser, true, 1, 0.6), 2);
    // The height is divided by the scale before the nearest row is chosen: 0.9 / 2 = 0.45 picks
    // row 0, and its edge −2 is scaled to −4. Likewise 1.2 / 2 = 0.6 picks row 1 and gives −6.
    EXPECT_EQ(tracedEdge(riser, false, 2, 0.9), -4); // scaled rows and edges
    EXPECT_EQ(tracedEdge(riser, false, 2, 1.2), -6);
    EXPECT_EQ(tracedEdge(riser, true, 1, 5), 0);     // a row without spans
    EXPECT_EQ(tracedEdge(TracedRiser{}, true, 1, 0), 0);

    const std::vector<PathPoint> path{{-1, 2}, {0, 4}, {2, 0}};
    // Beyond either end the path holds its end value. In between it is linear: at −0.5, half-way
    // from 2 to 4, it gives 3.
    EXPECT_EQ(zAt(path, -5), 2);
    EXPECT_EQ(zAt(path, -0.5), 3);
    EXPECT_EQ(zAt(path, 1), 2);
    EXPECT_EQ(zAt(path, 9), 0);

    const std::vector<Section> three{{1, 1, 0, 0}, {1, 1, 1, 0.5}, {1, 1, 2, 0}};
    const std::vector<Section> smooth = smoothPath(three);
    // Each of the two gaps is cut into five steps, plus the final point, making 11. The given
    // middle section sits unchanged at index 5.
    ASSERT_EQ(smooth.size(), 11u);
    EXPECT_EQ(smooth[5].y, 1);
    EXPECT_EQ(smooth[5].z, 0.5);
    EXPECT_EQ(smooth.back().y, 2);
    TriList two, threeTris;
    // Two sections are swept as they are: one gap with 8 sides and two end caps. Three are
    // smoothed first, so the round sweep below has 10 gaps with 12 sides.
    sweep(two, {three[0], three[2]}, Part::riser, false);
    EXPECT_EQ(two.size(), 2u * 8 + 2 * 8);
    sweep(threeTris, three, Part::riser, true);
    EXPECT_EQ(threeTris.size(), 2u * 12 * 10 + 2 * 12);
}

TEST(Bow3dRiser, TracedExtrusionSplitsAndMerges)
{
    TracedRiser riser;
    // The middle row splits the riser and the last one joins it again, so a single mesh covers
    // both changes.
    riser.rows = {{0, {{0, 3}}}, {1, {{0, 1}, {1.5, 3}}}, {2, {{0, 3}}}};
    TriList tris;
    buildTracedRiser(tris, riser, 1, 1.0);
    // Row 0 to 1: two slabs and the new span's downward cap; row 1 to 2: two slabs
    // and the ended span's upward cap; plus the end caps.
    EXPECT_EQ(tris.size(), 4u * 16 + 2 * 2 + 2 * 2);
    for (const Tri &t : tris)
        EXPECT_EQ(t.part, Part::riser);
    TriList entry1;
    buildTracedRiser(entry1, tracedRisers()[0], 1, 1.0);
    // The entry has 174 rows and so 173 gaps, each with at least one slab of 16 triangles. Split
    // rows and caps push the total above that.
    EXPECT_GT(entry1.size(), 173u * 16);
}

/*
 * Builds whole bow meshes from specs and checks the parts that come out. Each test varies a few
 * spec fields, calls buildBow, then picks segments or triangles by their part tag and checks
 * counts, end points and lengths. Lengths are in inches, with y running up the bow, 0 midway
 * between the axles, and z growing from the riser towards the string. Several checks index into
 * the filtered lists, so they also depend on the order in which the builder emits its pieces.
 */
#include "bow3d/bow_mesh_builder.h"
#include "bow3d/riser/traced_riser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keeps the mesh's own order, which callers rely on when they index the result.
std::vector<Segment> segmentsOf(const BowMesh &mesh, Part part)
{
    std::vector<Segment> out;
    for (const Segment &s : *mesh.segments) {
        if (s.part == part)
            out.push_back(s);
    }
    return out;
}

size_t trianglesOf(const BowMesh &mesh, Part part)
{
    return size_t(std::count_if(mesh.tris->begin(), mesh.tris->end(), [part](const Tri &t) { return t.part == part; }));
}

// Leaves make and model unset, so no traced riser is found and the computed shape is used. The
// figures in the tests below follow from these two lengths.
BowSpec worked()
{
    BowSpec spec;
    spec.ataIn = 31;
    spec.braceIn = 6.5;
    return spec;
}

} // namespace

TEST(Bow3dAssembly, WorkedCaseWithoutATracedRiser)
{
    const BowMesh mesh = bow3d::buildBow(worked());
    // Half of the 31 in axle-to-axle length is 15.5, and the bottom axle mirrors it.
    EXPECT_EQ(mesh.topAxle(), Vec3(0, 15.5, mesh.spec.axleZ()));
    EXPECT_NEAR(mesh.topAxle().z, 4.84, 1e-12);
    EXPECT_EQ(mesh.bottomAxle().y, -15.5);
    // The string stop rod is the cam-coloured segment of radius 0.2.
    const auto stops = segmentsOf(mesh, Part::cam);
    ASSERT_EQ(stops.size(), 2u); // the cable-guard rod and the string stop
    EXPECT_NEAR(stops[1].from.y, -4.557, 1e-12);
    // The rod ends at z 6.05, which is 0.45 short of the string at the brace height of 6.5.
    EXPECT_NEAR(stops[1].to.z, 6.05, 1e-12);
    for (Part end : {Part::servingTop, Part::servingBottom}) {
        const auto serving = segmentsOf(mesh, end);
        ASSERT_EQ(serving.size(), 1u);
        EXPECT_NEAR(std::abs(serving[0].to.y - serving[0].from.y), 1.494, 1e-9);
        EXPECT_DOUBLE_EQ(serving[0].radius, 0.13);
    }
    // Centre serving around the nocking point and the D-loop.
    const auto serving = segmentsOf(mesh, Part::serving);
    ASSERT_EQ(serving.size(), 5u);
    // The first two pieces meet at y 0.9 on the string line, and the last one returns to the
    // string at y 0.45.
    EXPECT_EQ(serving[0].to, Vec3(0, 0.9, 6.5));
    EXPECT_EQ(serving[1].from, Vec3(0, 0.9, 6.5));
    EXPECT_EQ(serving[4].to, Vec3(0, 0.45, 6.5));
    EXPECT_EQ(segmentsOf(mesh, Part::cable).size(), 4u);
    // No finish and no look: nothing is painted.
    for (const Tri &t : *mesh.tris)
        EXPECT_FALSE(t.colors.has_value());
}

TEST(Bow3dAssembly, StringRunsPerColourCount)
{
    // No colour and one colour both leave the string as two plain runs; stripes start with the
    // second colour.
    for (const QList<Argb> &colours : {QList<Argb>{}, QList<Argb>{0xFFFF0000}}) {
        BowSpec spec = worked();
        spec.stringColors = colours;
        const BowMesh mesh = bow3d::buildBow(spec);
        EXPECT_EQ(segmentsOf(mesh, Part::string).size(), 2u);
    }
    BowSpec striped = worked();
    striped.stringColors = {0xFFFF0000, 0xFF0000FF};
    const BowMesh mesh = bow3d::buildBow(striped);
    std::vector<Segment> pieces; // string pieces lie on x = 0; the cables do not
    for (const Segment &s : *mesh.segments) {
        // The part tag can't single out the string here, because stripes in the second colour are
        // tagged as cable. Radius and x position do.
        if (s.radius == 0.06 && s.from.x == 0)
            pieces.push_back(s);
    }
    ASSERT_GT(pieces.size(), 20u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // A run is cut into equal-looking stripes of at most 0.45, and the lower bound of 0.3
        // rules out slivers at the ends.
        EXPECT_LE(std::abs(pieces[i].to.y - pieces[i].from.y), 0.45 + 1e-9);
        EXPECT_GT(std::abs(pieces[i].to.y - pieces[i].from.y), 0.3);
    }
    EXPECT_EQ(pieces[0].part, Part::string);
    EXPECT_EQ(pieces[1].part, Part::cable);
    EXPECT_EQ(pieces[2].part, Part::string);
    // Stripes must join without a gap, each starting where the one before it ended.
    EXPECT_EQ(pieces[1].from, pieces[0].to);
}

TEST(Bow3dAssembly, AccessoriesAndMarkers)
{
    // Recovers the height of the sight housing from its first pin, since the pins hang at a known
    // offset from it.
    auto housingY = [](std::optional<double> peep) {
        BowSpec spec = worked();
        spec.peepHeightIn = peep;
        spec.accessories = {{AccessoryKind::sight, std::nullopt}};
        const BowMesh mesh = bow3d::buildBow(spec);
        const auto pins = segmentsOf(mesh, Part::pin);
        EXPECT_EQ(pins.size(), 5u);
        return pins[0].from.y + 0.35; // the pins start 0.35 below the housing's centre
    };
    EXPECT_NEAR(housingY(std::nullopt), 3.675, 1e-12);
    // A peep height of 0 is not the same as none here: it puts the housing at 2.1 instead of
    // 3.675.
    EXPECT_NEAR(housingY(0), 2.1, 1e-12);

    const struct
    {
        bool show;
        std::optional<double> peep, radius;
        size_t peeps, pins;
    } cases[] = {{true, 4.5, 7, 8, 8},       {true, 4.5, std::nullopt, 8, 0}, {true, 0, 7, 0, 0},
                 {true, std::nullopt, 7, 0, 0}, {false, 4.5, 7, 0, 0}};
    // The peep marker needs measurements switched on and a peep height above 0. The pin marker and
    // its dimension line need a sight radius as well, so the second case shows a peep alone.
    // Unlike the housing above, the markers treat a height of 0 as missing.
    for (const auto &c : cases) {
        BowSpec spec = worked();
        spec.showMeasurements = c.show;
        spec.peepHeightIn = c.peep;
        spec.sightRadiusIn = c.radius;
        const BowMesh mesh = bow3d::buildBow(spec);
        EXPECT_EQ(trianglesOf(mesh, Part::peep), c.peeps);
        EXPECT_EQ(trianglesOf(mesh, Part::pin), c.pins);
        EXPECT_EQ(segmentsOf(mesh, Part::dimension).size(), c.pins ? 1u : 0u);
    }

    BowSpec stabilized = worked();
    stabilized.accessories = {{AccessoryKind::frontStabilizer, 12.75}};
    const BowMesh mesh = bow3d::buildBow(stabilized);
    const auto rods = segmentsOf(mesh, Part::accessory);
    ASSERT_EQ(rods.size(), 1u);
    // The front rod runs towards smaller z, away from the string, and its length is exactly the
    // size given.
    EXPECT_NEAR(rods[0].from.z - rods[0].to.z, 12.75, 1e-12);
}

TEST(Bow3dAssembly, CamsByStyleAndSilhouette)
{
    // Counts the triangles of one cam, with sigma 1 for the top and -1 for the bottom. Position
    // limits are needed because other pieces share the cam and accent parts: the first corner must
    // lie within 3.5 of the axle height and 1.2 of the centre plane.
    auto camTris = [](const char *make, const char *model, double sigma) {
        BowSpec spec;
        spec.make = QString::fromLatin1(make);
        spec.model = QString::fromLatin1(model);
        const BowMesh mesh = bow3d::buildBow(spec);
        size_t n = 0;
        for (const Tri &t : *mesh.tris) {
            if ((t.part == Part::cam || t.part == Part::accent) && std::abs(t.a.y - sigma * spec.ataIn / 2) < 3.5
                && std::abs(t.a.x) < 1.2)
                ++n;
        }
        return n;
    };
    // Hybrid: 5 spokes on top, 6 below (plus the pocket insert near each end).
    EXPECT_EQ(camTris("Hoyt", "Alpha AX-2 33", 1) + 12, camTris("Hoyt", "Alpha AX-2 33", -1));
    // A traced riser with a cam silhouette gets plates and no accent fan.
    BowSpec traced;
    traced.make = QStringLiteral("PSE");
    traced.model = QStringLiteral("Levitate");
    // Guards the check below: without a traced riser the mesh would take another path and prove
    // nothing about plates.
    ASSERT_NE(traced.traced(), nullptr);
    const BowMesh plate = bow3d::buildBow(traced);
    EXPECT_EQ(trianglesOf(plate, Part::accent), 0u);
    BowSpec family;
    family.make = QStringLiteral("Hoyt");
    family.model = QStringLiteral("Alpha AX-2 33");
    // This model does have a traced riser but no cam silhouette, so round wheels with accent fans
    // are expected, 16 triangles per wheel.
    ASSERT_EQ(camProfileFor(family.traced()->camKey), nullptr);
    EXPECT_EQ(trianglesOf(bow3d::buildBow(family), Part::accent), 2u * 16); // two cam wheels' fans
}

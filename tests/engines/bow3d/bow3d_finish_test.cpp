/*
 * Checks how a bow's finish turns into colours, from the noise functions up to whole meshes. The
 * first tests pin the noise values and the colour picked at a single point, and the next ones
 * follow that colour onto triangle corners through applyFinish and buildBow. Painted triangles
 * carry their colours in Tri::colors, while bowColors gives one colour per part, so the two
 * results are tested separately. The later tests settle precedence: which of the finish, the
 * colours set on the spec, the photo look and the maker wins for a part.
 */
#include "bow3d/bow_colors.h"
#include "bow3d/bow_mesh_builder.h"
#include "bow3d/surface.h"
#include "theme/app_theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

// The arguments are in a different order from the BowFinish fields, where scale comes before
// pattern. The default scale of 0 is not usable for a pattern, so a patterned finish must pass its
// own.
BowFinish finish(const QString &name, QList<Argb> colours, FinishPattern pattern = FinishPattern::solid,
                 double scale = 0)
{
    return BowFinish{name, std::move(colours), scale, pattern};
}

// Four distinct colours, so a test can tell which entry was picked, and finding more than four
// colours on a mesh proves that brightness was varied too.
const QList<Argb> camo{0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};

// A null pointer leaves the field exactly as BowSpec initialises it, which is not the same as
// assigning an empty string.
BowSpec bow(const char *make = nullptr, const char *model = nullptr)
{
    BowSpec spec;
    if (make)
        spec.make = QString::fromLatin1(make);
    if (model)
        spec.model = QString::fromLatin1(model);
    return spec;
}

// Every corner colour of the triangles of `part`.
std::set<Argb> cornerColours(const TriList &tris, Part part)
{
    // Duplicates collapse and unpainted triangles are skipped. An empty result therefore means
    // either that the part has no triangles or that none of them carries colours.
    std::set<Argb> out;
    for (const Tri &t : tris) {
        if (t.part == part && t.colors)
            out.insert(t.colors->begin(), t.colors->end());
    }
    return out;
}

} // namespace

TEST(Bow3dFinish, NoiseReferenceValues)
{
    // These figures fix the hash behind the patterns: a change to it would move every blotch on
    // every painted bow. The negative coordinate has its own value, so cells are not mirrored
    // around zero.
    EXPECT_EQ(Surface::cellValue(0, 0, 0), 0);
    EXPECT_NEAR(Surface::cellValue(1, 0, 0), 0.0320570, 1e-7);
    EXPECT_NEAR(Surface::cellValue(0, 1, 0), 0.9532666, 1e-7);
    EXPECT_NEAR(Surface::cellValue(0, 0, 1), 0.2311404, 1e-7);
    EXPECT_NEAR(Surface::cellValue(-1, 0, 0), 0.5627552, 1e-7);
    EXPECT_EQ(Surface::noise(0, 0, 0), 0);
    EXPECT_NEAR(Surface::noise(0.5, 0.5, 0.5), 0.4123609, 1e-7);
    // Points with mixed signs and fractions, since the sum of octaves has to stay within 0 to 1 on
    // both sides of the origin.
    for (double x : {-3.7, 0.2, 12.9}) {
        const double f = Surface::fbm(x, x * 0.5, -x);
        EXPECT_GE(f, 0);
        EXPECT_LE(f, 1);
    }
    // The input alpha of 0x80 comes out as 0xFF, so scaling yields an opaque colour.
    EXPECT_EQ(Surface::scale(0x80C86432, 0.92), 0xFFB85C2Eu); // 200, 100, 50 -> 184, 92, 46
    // 128 × 3 = 384 is capped at 255 instead of wrapping round.
    EXPECT_EQ(Surface::scale(0xFF808080, 3), 0xFFFFFFFFu);
}

TEST(Bow3dFinish, PatternsPickFromTheColourList)
{
    const Vec3 p{0.3, 4.2, -1.1};
    for (FinishPattern pattern : {FinishPattern::blotch, FinishPattern::cloud, FinishPattern::angular, FinishPattern::bark}) {
        const Argb c = Surface::finishColor(finish("Camo", camo, pattern, 1.5), p);
        bool fromList = false;
        // The picked colour has been brightened or darkened, so it is searched for among scaled
        // copies of each list entry, with factors from 0.92 to 1.08. A step of 0.0005 moves a
        // channel by at most 0.13, well under one level. The 1e-9 keeps the last factor in the
        // loop despite accumulated rounding.
        for (Argb base : camo) {
            for (double f = 0.92; f <= 1.08 + 1e-9; f += 0.0005)
                fromList |= Surface::scale(base, f) == c;
        }
        EXPECT_TRUE(fromList) << int(pattern);
    }
    // The same point always gets the same colour.
    EXPECT_EQ(Surface::finishColor(finish("Camo", camo, FinishPattern::bark, 1.5), p),
              Surface::finishColor(finish("Camo", camo, FinishPattern::bark, 1.5), p));
    // A solid finish returns its first colour unshaded, and the second entry plays no part.
    EXPECT_EQ(Surface::finishColor(finish("Solid", {0xFF123456, 0xFF000000}), p), 0xFF123456u);
    // A pattern without a usable scale is painted solid in its first colour.
    for (double scale : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(Surface::finishColor(finish("Camo", camo, FinishPattern::blotch, scale), p), camo.first()) << scale;
}

TEST(Bow3dFinish, SubdivisionAndPainting)
{
    // Legs of length 2 put the edge midpoints on whole numbers: (1,0,0), (1,1,0) and (0,1,0). The
    // smooth flag is false so that the loop below can show it is inherited by the pieces.
    const TriList one{Tri{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, Part::riser, std::nullopt, false}};
    const TriList four = Surface::subdivide(one);
    ASSERT_EQ(four.size(), 4u);
    // The first piece keeps corner a and ends at the midpoint of ab. The last piece is the middle
    // triangle, which starts at the midpoints of ab and bc. Exact comparison works because halving
    // these coordinates loses nothing.
    EXPECT_EQ(four[0].b, Vec3(1, 0, 0));
    EXPECT_EQ(four[3].a, Vec3(1, 0, 0));
    EXPECT_EQ(four[3].b, Vec3(1, 1, 0));
    for (const Tri &t : four)
        EXPECT_FALSE(t.smooth);

    // An unpainted bow, kept as the reference for triangle counts below.
    const BowMesh plain = bow3d::buildBow(bow());

    // The black second colour must not show up anywhere, because a solid finish uses only the
    // first.
    BowSpec solid = bow();
    solid.finish = finish("Olive", {0xFF556B2F, 0xFF000000});
    const BowMesh solidMesh = bow3d::buildBow(solid);
    EXPECT_EQ(solidMesh.tris->size(), plain.tris->size());
    EXPECT_EQ(cornerColours(*solidMesh.tris, Part::riser), std::set<Argb>{0xFF556B2F});
    EXPECT_EQ(cornerColours(*solidMesh.tris, Part::limb), std::set<Argb>{0xFF556B2F});
    // Painting reaches the riser and limbs and nothing else, so the other parts must come out with
    // no corner colours at all.
    for (const Tri &t : *solidMesh.tris)
        EXPECT_EQ(t.colors.has_value(), t.part == Part::riser || t.part == Part::limb);

    // The parametric bow already has 4000 triangles or more: painted unrefined.
    ASSERT_GE(plain.tris->size(), 4000u);
    // Only the limb finish is set here. The same spec is reused further down for the small mesh,
    // where the riser again falls back to its plain colour.
    BowSpec patterned = bow();
    patterned.limbFinish = finish("Camo", camo, FinishPattern::blotch, 1.5);
    const BowMesh camoMesh = bow3d::buildBow(patterned);
    EXPECT_EQ(camoMesh.tris->size(), plain.tris->size());
    // A limb finish alone: the riser keeps the plain colour, no look is consulted.
    EXPECT_EQ(cornerColours(*camoMesh.tris, Part::riser), std::set<Argb>{0xFF3A3D42});
    // More than the four list colours can only appear if the brightness varies from corner to
    // corner.
    EXPECT_GT(cornerColours(*camoMesh.tris, Part::limb).size(), 4u);

    // A small mesh: only riser and limb triangles are refined, in place order.
    const TriList small{Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Part::cam, std::nullopt, true},
                        Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Part::limb, std::nullopt, true},
                        Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Part::riser, std::nullopt, true}};
    // The cam triangle passes through whole and the other two become four each: 1 + 4 + 4 = 9.
    // Indices 1 to 4 are therefore limb and 5 to 8 riser.
    const TriList refined = applyFinish(small, patterned);
    ASSERT_EQ(refined.size(), 9u);
    EXPECT_EQ(refined[0].part, Part::cam);
    EXPECT_FALSE(refined[0].colors.has_value());
    EXPECT_EQ(refined[1].part, Part::limb);
    EXPECT_EQ(refined[8].part, Part::riser);
    EXPECT_EQ(refined[8].colors, (std::array<Argb, 3>{0xFF3A3D42, 0xFF3A3D42, 0xFF3A3D42}));

    // Large meshes are painted at their own resolution.
    TriList big(4000, Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Part::riser, std::nullopt, true});
    BowSpec bigSpec = bow();
    bigSpec.finish = patterned.limbFinish;
    EXPECT_EQ(applyFinish(big, bigSpec).size(), 4000u);
    // One triangle below the limit of 4000 switches refinement on, so 3999 riser triangles become
    // 15996.
    big.pop_back();
    EXPECT_EQ(applyFinish(big, bigSpec).size(), 4 * 3999u);

    // A finish without colours counts as none.
    BowSpec empty = bow();
    empty.finish = finish("Empty", {});
    // The mesh is held: its triangles live only as long as it does.
    const BowMesh emptyMesh = bow3d::buildBow(empty);
    for (const Tri &t : *emptyMesh.tris)
        EXPECT_FALSE(t.colors.has_value());
}

TEST(Bow3dFinish, PhotoLooks)
{
    // "same": the limbs wear the riser's finish (Bear's solid Stone).
    const BowMesh alaskan = bow3d::buildBow(bow("Bear", "Alaskan Pro"));
    // Asserted first, because two empty sets would also compare equal in the next check.
    ASSERT_EQ(cornerColours(*alaskan.tris, Part::riser).size(), 1u);
    EXPECT_EQ(cornerColours(*alaskan.tris, Part::limb), cornerColours(*alaskan.tris, Part::riser));
    // "black": plain black limbs under a patterned riser.
    const BowMesh legend = bow3d::buildBow(bow("Bear", "Legend 30"));
    EXPECT_EQ(cornerColours(*legend.tris, Part::limb), std::set<Argb>{0xFF1E1F22});
    EXPECT_GT(cornerColours(*legend.tris, Part::riser).size(), 1u);
    // A look without finish names paints its own colours; the archer's limb colour wins.
    BowSpec neutral = bow("Hoyt", "Carbon RX-9");
    // The unnamed mesh lives until the end of this full expression and cornerColours returns its
    // own set, so no variable is needed here, unlike in the loops that walk the triangles.
    EXPECT_EQ(cornerColours(*bow3d::buildBow(neutral).tris, Part::riser), std::set<Argb>{0xFF26282B});
    neutral.limbColor = 0xFF00AA00;
    EXPECT_EQ(cornerColours(*bow3d::buildBow(neutral).tris, Part::limb), std::set<Argb>{0xFF00AA00});
    // No look and no finish: nothing painted.
    const BowMesh plain = bow3d::buildBow(bow("Acme", "One"));
    for (const Tri &t : *plain.tris)
        EXPECT_FALSE(t.colors.has_value());
}

TEST(Bow3dFinish, PartColours)
{
    const ColorScheme scheme = AppTheme::light().scheme();
    // The table is indexed by the numeric value of Part, and the entry is dereferenced, so this
    // may only be asked for parts that have a colour.
    auto colour = [&](const BowSpec &spec, Part part) { return *bowColors(scheme, spec)[size_t(part)]; };

    const BowSpec none = bow();
    EXPECT_EQ(colour(none, Part::riser), 0xFF3A3D42u);
    EXPECT_EQ(colour(none, Part::accent), 0xFF6B6F74u);
    EXPECT_EQ(colour(none, Part::limb), 0xFF1E1F22u);
    EXPECT_EQ(colour(none, Part::cam), 0xFFB8BCC2u);
    EXPECT_EQ(colour(none, Part::string), 0xFFE8E4DAu);
    EXPECT_EQ(colour(none, Part::cable), 0xFFC9C4B8u);
    EXPECT_EQ(colour(none, Part::accessory), 0xFF2B2D31u);
    // Peep, pin and dimension follow the theme's scheme, whereas the bow's own parts above have
    // fixed colours.
    EXPECT_EQ(colour(none, Part::peep), scheme.secondary);
    EXPECT_EQ(colour(none, Part::pin), scheme.primary);
    EXPECT_EQ(colour(none, Part::dimension), scheme.tertiary);
    EXPECT_EQ(colour(bow("Hoyt", "Carbon RX-9"), Part::riser), 0xFF26282Bu);

    BowSpec looked = bow("Bear", "Cruzer G4");
    EXPECT_EQ(colour(looked, Part::string), 0xFF111111u);
    // With two string colours the first goes to the string and the second to the cable, both ahead
    // of the look. The cam keeps the look's colour.
    looked.stringColors = {0xFFFF0000, 0xFF0000FF};
    EXPECT_EQ(colour(looked, Part::string), 0xFFFF0000u);
    EXPECT_EQ(colour(looked, Part::cable), 0xFF0000FFu);
    EXPECT_EQ(colour(looked, Part::cam), 0xFF111111u);
    // A single string colour serves the cable as well, until cableColor is set explicitly.
    looked.stringColors = {0xFF00FF00};
    EXPECT_EQ(colour(looked, Part::cable), 0xFF00FF00u);
    looked.cableColor = 0xFF123456;
    EXPECT_EQ(colour(looked, Part::cable), 0xFF123456u);

    BowSpec serving = bow();
    serving.servingColor = 0xFFABCDEF;
    for (Part p : {Part::serving, Part::servingTop, Part::servingBottom})
        EXPECT_EQ(colour(serving, p), 0xFFABCDEFu);
    // The bottom serving's own colour overrides the shared servingColor.
    serving.servingColorBottom = 0xFF000001;
    EXPECT_EQ(colour(serving, Part::servingBottom), 0xFF000001u);

    // Three sources meet in one spec: the riser shows the finish's first colour, the limb's
    // explicit colour beats the finish, and the accent comes from the maker even without a model.
    BowSpec finished = bow("Hoyt");
    finished.finish = finish("Duck", camo, FinishPattern::blotch, 1.8);
    finished.limbColor = 0xFF010203;
    EXPECT_EQ(colour(finished, Part::riser), camo.first());
    EXPECT_EQ(colour(finished, Part::limb), 0xFF010203u);
    EXPECT_EQ(colour(finished, Part::accent), 0xFFB3261Eu);

    // Quest has the same accent as a bow with no maker at all, 0xFF6B6F74.
    const struct
    {
        const char *make;
        Argb accent;
    } accents[] = {{"Mathews", 0xFF3E7D4A}, {"PSE", 0xFF1F4E9C},      {"Bowtech", 0xFFE8621A},
                   {"Elite", 0xFF7A7F87},   {"Big Prime", 0xFF2AA5A0}, {"Bear", 0xFFC1272D},
                   {"Darton", 0xFFD9B024},  {"Xpedition", 0xFF2F6FB5}, {"Diamond", 0xFF6C7A89},
                   {"Mission", 0xFF5C6B5C}, {"Quest", 0xFF6B6F74}};
    for (const auto &c : accents)
        EXPECT_EQ(bow(c.make).accentColor(), c.accent) << c.make;

    // Punctuation is part of the lookup: the same name without its brackets finds no look.
    EXPECT_TRUE(photoLookFor(QStringLiteral("Bowtech"), QStringLiteral("Proven 34 (Long Cam)")));
    EXPECT_FALSE(photoLookFor(QStringLiteral("Bowtech"), QStringLiteral("Proven 34 Long Cam")));
    EXPECT_TRUE(photoLookFor(QStringLiteral("Darton"), QStringLiteral("Sequel 33 ST\u00B2")));
    EXPECT_FALSE(photoLookFor(std::nullopt, std::nullopt));
}
